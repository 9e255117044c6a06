// A pool of reusable objects of one kind, told apart by handle, with callbacks on make, take, give back and destroy.
#pragma once

#include <algorithm>
#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace Framework {

// T is a pointer-like handle; T{} stands for "no object".
template <class T>
    requires std::copyable<T> && std::default_initializable<T> && std::equality_comparable<T>
class ObjectPool {
public:
    using ConstructCallback = std::function<T(const std::any& o)>;
    using ObjectCallback = std::function<void(T obj, const std::any& o)>;

    static constexpr const char* LOG_NULL = "Construct callback is null.";

    explicit ObjectPool(ConstructCallback onConstruct, ObjectCallback onDestroy = {}, ObjectCallback onEnabled = {},
                        ObjectCallback onDisabled = {})
        : m_OnConstruct(std::move(onConstruct)),
          m_OnDestroy(std::move(onDestroy)),
          m_OnEnabled(std::move(onEnabled)),
          m_OnDisabled(std::move(onDisabled)) {
        if (!m_OnConstruct) platform::Log::Error(LOG_NULL);
    }

    // The object idle longest, or a new one; T{} when none can be made (then nothing is recorded).
    T Get(const std::any& o = {}) {
        T obj{};
        if (!m_DisabledPool.empty()) {
            obj = m_DisabledPool.pop_front();
        } else {
            obj = Add(o);
            if (obj == T{}) return obj;
        }
        m_EnabledList.push_back(obj);
        if (m_OnEnabled) m_OnEnabled(obj, o);
        return obj;
    }

    // Puts an object in use back; anything else is ignored.
    void Remove(T obj, const std::any& o = {}) {
        auto it = std::find(m_EnabledList.begin(), m_EnabledList.end(), obj);
        if (it == m_EnabledList.end()) return;
        m_EnabledList.erase(it);
        m_DisabledPool.push_back(obj);
        if (m_OnDisabled) m_OnDisabled(obj, o);
    }

    // The objects in use, in the order taken.
    std::vector<T> GetAll() const { return m_EnabledList; }

    // destroy: every object goes (in use first, then idle oldest first), and the pool is already empty when
    // the destroy callbacks run; otherwise every object in use turns idle, one after the other.
    void Clear(bool destroy, const std::any& o = {}) {
        std::vector<T> inUse = std::exchange(m_EnabledList, {});
        if (destroy) {
            std::vector<T> idle = m_DisabledPool.TakeAll();
            if (!m_OnDestroy) return;
            for (const T& obj : inUse) m_OnDestroy(obj, o);
            for (const T& obj : idle) m_OnDestroy(obj, o);
            return;
        }
        for (const T& obj : inUse) {
            m_DisabledPool.push_back(obj);
            if (m_OnDisabled) m_OnDisabled(obj, o);
        }
    }

    std::uint16_t constructStep() const { return m_ConstructStep; }
    std::size_t enabledCount() const { return m_EnabledList.size(); }
    std::size_t idleCount() const { return m_DisabledPool.size(); }

private:
    // One construction batch: all but the last object made go idle, the last is handed back.
    T Add(const std::any& o) {
        if (!m_OnConstruct) return T{};
        T last{};
        for (std::uint16_t i = 0; i < m_ConstructStep; ++i) {
            if (last != T{}) m_DisabledPool.push_back(last);
            last = m_OnConstruct(o);
        }
        return last;
    }

    const std::uint16_t m_ConstructStep = 1;
    ConstructCallback m_OnConstruct;
    ObjectCallback m_OnDestroy;
    ObjectCallback m_OnEnabled;
    ObjectCallback m_OnDisabled;
    std::vector<T> m_EnabledList;
    // Idle objects, oldest first, in one buffer that keeps its room: objects go round a pool all through play,
    // and a deque would allocate a block every few dozen of them.
    class IdleQueue {
    public:
        bool empty() const { return head_ == items_.size(); }
        std::size_t size() const { return items_.size() - head_; }
        void push_back(const T& obj) {
            // The taken front is dropped once it is half the buffer: moves stay amortized, the room stays bounded.
            if (head_ > 0 && head_ * 2 >= items_.size()) {
                items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
                head_ = 0;
            }
            items_.push_back(obj);
        }
        T pop_front() {
            T obj = items_[head_++];
            if (head_ == items_.size()) {
                items_.clear();
                head_ = 0;
            }
            return obj;
        }
        std::vector<T> TakeAll() {
            std::vector<T> all(items_.begin() + static_cast<std::ptrdiff_t>(head_), items_.end());
            items_.clear();
            head_ = 0;
            return all;
        }

    private:
        std::vector<T> items_;
        std::size_t head_ = 0;
    };
    IdleQueue m_DisabledPool;
};

}  // namespace Framework
