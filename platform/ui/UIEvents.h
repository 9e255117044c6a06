// Pointer events of the UI: what a handler is told, the handler interfaces widgets implement, and the listener
// lists (onClick, onValueChanged) the game subscribes to.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/core/Math.h"

namespace platform {

class Graphic;

// One pointer's state as the UI step sees it; positions are screen pixels, origin at the lower left.
struct PointerEventData {
    Vector2 position{};
    Vector2 delta{};          // movement since the last frame
    Vector2 pressPosition{};  // where the current press began
    Graphic* hitGraphic = nullptr;        // topmost raycast target under the pointer now
    GameObject* pointerEnter = nullptr;   // the object of hitGraphic
    GameObject* pointerPress = nullptr;   // the press handler's object while pressed
    GameObject* rawPointerPress = nullptr;  // the object first hit by the press, handler or not
    GameObject* pointerDrag = nullptr;    // the drag handler's object while pressed
    bool pressed = false;
    bool dragging = false;          // the press moved past the drag threshold and a drag handler took it
    bool eligibleForClick = false;  // a release on the press handler clicks
    bool used = false;              // a handler may mark the event as consumed
};

// Handlers are found on the hit object or its nearest ancestor with an active, enabled component implementing
// the interface.
class IPointerEnterHandler {
public:
    virtual void OnPointerEnter(PointerEventData& event) = 0;

protected:
    ~IPointerEnterHandler() = default;
};
class IPointerExitHandler {
public:
    virtual void OnPointerExit(PointerEventData& event) = 0;

protected:
    ~IPointerExitHandler() = default;
};
class IPointerDownHandler {
public:
    virtual void OnPointerDown(PointerEventData& event) = 0;

protected:
    ~IPointerDownHandler() = default;
};
class IPointerUpHandler {
public:
    virtual void OnPointerUp(PointerEventData& event) = 0;

protected:
    ~IPointerUpHandler() = default;
};
class IPointerClickHandler {
public:
    virtual void OnPointerClick(PointerEventData& event) = 0;

protected:
    ~IPointerClickHandler() = default;
};
// Right after the press, on the drag handler (a scroll list stops its inertia here).
class IInitializePotentialDragHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;

protected:
    ~IInitializePotentialDragHandler() = default;
};
class IBeginDragHandler {
public:
    virtual void OnBeginDrag(PointerEventData& event) = 0;

protected:
    ~IBeginDragHandler() = default;
};
class IDragHandler {
public:
    virtual void OnDrag(PointerEventData& event) = 0;

protected:
    ~IDragHandler() = default;
};
class IEndDragHandler {
public:
    virtual void OnEndDrag(PointerEventData& event) = 0;

protected:
    ~IEndDragHandler() = default;
};

// A handler that takes no pointer events for now (a slider that is not interactable) is passed over, so the
// press or drag goes on to the objects above it.
class IPointerEventGate {
public:
    virtual bool AcceptsPointerEvents() const = 0;

protected:
    ~IPointerEventGate() = default;
};

inline bool HandlerAcceptsPointer(const Component& component) {
    const auto* gate = dynamic_cast<const IPointerEventGate*>(&component);
    return gate == nullptr || gate->AcceptsPointerEvents();
}

// The first active, enabled component implementing H on the object or above it, or nullptr.
template <typename H>
H* FindEventHandler(GameObject* object) {
    for (Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr; t = t->parent()) {
        const GameObject& g = t->gameObject();
        for (std::size_t i = 1; i < g.componentCount(); ++i) {
            Component& c = g.componentAt(i);
            if (c.destroyed() || !c.isActiveAndEnabled()) continue;
            auto* h = dynamic_cast<H*>(&c);
            if (h != nullptr && HandlerAcceptsPointer(c)) return h;
        }
    }
    return nullptr;
}
// The object of that handler (a Component), or nullptr.
template <typename H>
GameObject* FindEventHandlerObject(GameObject* object) {
    H* h = FindEventHandler<H>(object);
    return h != nullptr ? &dynamic_cast<Component*>(h)->gameObject() : nullptr;
}

// Listeners called in the order added. Adding or removing while it fires is fine: one added then is first called
// by the next Invoke, one removed then is not called any more.
template <typename... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    ListenerId AddListener(Listener listener) {
        const ListenerId id = nextId_++;
        if (listener) entries_.push_back({id, std::move(listener)});
        return id;
    }
    bool RemoveListener(ListenerId id) {
        for (Entry& e : entries_) {
            if (e.id == id && e.listener) {
                e.listener = nullptr;
                Compact();
                return true;
            }
        }
        return false;
    }
    void RemoveAllListeners() {
        for (Entry& e : entries_) e.listener = nullptr;
        Compact();
    }
    void Invoke(Args... args) {
        ++firing_;
        // Indexing: a listener may add others, which may move the entries.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].listener) {
                Listener call = entries_[i].listener;  // kept alive while it runs, even if it removes itself
                call(args...);
            }
        }
        --firing_;
        Compact();
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    void Compact() {
        if (firing_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.listener; });
    }

    std::vector<Entry> entries_;
    ListenerId nextId_ = 1;
    int firing_ = 0;
};

}  // namespace platform
