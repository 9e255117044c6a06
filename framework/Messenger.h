// The current game's bus of named events (each game has its own): listeners are methods bound to objects, one
// listener type per name.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace CallBackDelegate {

// One call target: a method bound to an object, or a free (static) function. Two targets are equal
// when they call the same method on the same object, so a listener built anew removes an earlier one.
// Arguments are passed as const references; methods may take them by value or by const reference.
template <class... Args>
class Callback {
    static_assert(((std::is_same_v<Args, std::remove_cvref_t<Args>> && !std::is_array_v<Args>) && ...),
                  "listener argument types are plain value types; methods may take them by const reference");

public:
    Callback() = default;  // empty: no target

    // Implicit, so that a function name can stand for a listener.
    template <class... P>
        requires(sizeof...(P) == sizeof...(Args) && std::is_invocable_v<void (*)(P...), const Args&...>)
    Callback(void (*function)(P...)) {  // NOLINT(google-explicit-constructor)
        if (function) m_Target = std::make_shared<const FreeTarget<P...>>(function);
    }

    template <class C, class Method>
        requires(std::is_member_function_pointer_v<Method> && std::is_invocable_v<Method, C*, const Args&...>)
    Callback(C* object, Method method) {
        if (object && method) m_Target = std::make_shared<const MemberTarget<C, Method>>(object, method);
    }

    explicit operator bool() const { return m_Target != nullptr; }

    void operator()(const Args&... args) const {
        if (m_Target) m_Target->Invoke(args...);
    }

    friend bool operator==(const Callback& a, const Callback& b) {
        if (!a.m_Target || !b.m_Target) return a.m_Target == b.m_Target;
        return a.m_Target->Equals(*b.m_Target);
    }

private:
    struct Target {
        virtual ~Target() = default;
        virtual void Invoke(const Args&... args) const = 0;
        virtual bool Equals(const Target& other) const = 0;
    };

    template <class... P>
    struct FreeTarget final : Target {
        explicit FreeTarget(void (*f)(P...)) : function(f) {}
        void Invoke(const Args&... args) const override { function(args...); }
        bool Equals(const Target& other) const override {
            auto* o = dynamic_cast<const FreeTarget*>(&other);
            return o && o->function == function;
        }
        void (*function)(P...);
    };

    template <class C, class Method>
    struct MemberTarget final : Target {
        MemberTarget(C* o, Method m) : object(o), method(m) {}
        void Invoke(const Args&... args) const override { (object->*method)(args...); }
        bool Equals(const Target& other) const override {
            auto* o = dynamic_cast<const MemberTarget*>(&other);
            return o && o->object == object && o->method == method;
        }
        C* object;
        Method method;
    };

    std::shared_ptr<const Target> m_Target;
};

namespace detail {
template <class P>
concept ListenerParameter = std::is_same_v<P, std::remove_cvref_t<P>> ||
                            std::is_same_v<P, const std::remove_cvref_t<P>&>;
}  // namespace detail

// Binds a method to its object: `CallBackDelegate::Bind(this, &MainPanel::OnGold)`.
template <class C, class... P>
    requires(detail::ListenerParameter<P> && ...)
Callback<std::remove_cvref_t<P>...> Bind(C* object, void (C::*method)(P...)) {
    return Callback<std::remove_cvref_t<P>...>(object, method);
}

template <class C, class... P>
    requires(detail::ListenerParameter<P> && ...)
Callback<std::remove_cvref_t<P>...> Bind(const C* object, void (C::*method)(P...) const) {
    return Callback<std::remove_cvref_t<P>...>(object, method);
}

template <class... P>
    requires(detail::ListenerParameter<P> && ...)
Callback<std::remove_cvref_t<P>...> Bind(void (*function)(P...)) {
    return Callback<std::remove_cvref_t<P>...>(function);
}

}  // namespace CallBackDelegate

// Adding or removing a listener whose type differs from the listeners already under the name.
class ListenerTypeMismatch : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace Framework {
struct MessengerState;
}

class Messenger {
public:
    template <class... Args>
    static void AddListener(std::string_view eventType, const CallBackDelegate::Callback<Args...>& handler);

    template <class... Args>
    static void RemoveListener(std::string_view eventType, const CallBackDelegate::Callback<Args...>& handler);

    // The argument types pick the listener type; listeners of another type are silently skipped.
    // Write `Broadcast<float>("X", 5)` when a literal would deduce the wrong type.
    template <class... Args>
    static void Broadcast(std::string_view eventType, const Args&... args);

    static void ClearAllDelegate();

    // Inspection, for tests and diagnostics.
    static bool HasEvent(std::string_view eventType);
    static std::size_t ListenerCount(std::string_view eventType);

private:
    friend struct Framework::MessengerState;

    struct Entry {
        // Null while the name holds no listener; then any listener type may be added.
        std::shared_ptr<const void> list;
        std::type_index type = typeid(void);
        std::size_t count = 0;
    };

    template <class... Args>
    using List = std::vector<CallBackDelegate::Callback<Args...>>;
    template <class... Args>
    static std::type_index KeyOf() { return typeid(CallBackDelegate::Callback<Args...>); }

    // Looked up by string_view, so a broadcast with a constant name allocates nothing.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using Table = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

    static Table& EventTable();
    static Entry& OnListenerAdding(std::string_view eventType);
    static void OnListenerRemoved(std::string_view eventType);
    [[noreturn]] static void ThrowMismatch(std::string_view eventType, const char* action,
                                           std::type_index registered, std::type_index given);

    template <class... Args>
    static void Store(Entry& entry, List<Args...> list) {
        entry.count = list.size();
        if (list.empty()) {
            entry.list.reset();
            entry.type = typeid(void);
        } else {
            entry.list = std::make_shared<const List<Args...>>(std::move(list));
            entry.type = KeyOf<Args...>();
        }
    }
};

namespace Framework {
// One game's event table.
struct MessengerState {
    Messenger::Table table;
};
}  // namespace Framework

template <class... Args>
void Messenger::AddListener(std::string_view eventType, const CallBackDelegate::Callback<Args...>& handler) {
    Entry& entry = OnListenerAdding(eventType);
    // Only a name that already holds listeners has a type to clash with, so the table stays as it was.
    if (entry.list && entry.type != KeyOf<Args...>()) ThrowMismatch(eventType, "add", entry.type, KeyOf<Args...>());
    List<Args...> list;
    if (entry.list) list = *std::static_pointer_cast<const List<Args...>>(entry.list);
    if (handler) list.push_back(handler);
    Store<Args...>(entry, std::move(list));
}

template <class... Args>
void Messenger::RemoveListener(std::string_view eventType, const CallBackDelegate::Callback<Args...>& handler) {
    auto& table = EventTable();
    auto it = table.find(eventType);
    if (it == table.end()) return;
    Entry& entry = it->second;
    if (entry.list && entry.type != KeyOf<Args...>()) ThrowMismatch(eventType, "remove", entry.type, KeyOf<Args...>());
    if (entry.list && handler) {
        List<Args...> list = *std::static_pointer_cast<const List<Args...>>(entry.list);
        for (auto last = list.rbegin(); last != list.rend(); ++last) {
            if (*last == handler) {
                list.erase(std::next(last).base());
                Store<Args...>(entry, std::move(list));
                break;
            }
        }
    }
    OnListenerRemoved(eventType);
}

template <class... Args>
void Messenger::Broadcast(std::string_view eventType, const Args&... args) {
    static_assert(!(std::is_array_v<Args> || ...), "broadcast text as std::string");
    auto& table = EventTable();
    auto it = table.find(eventType);
    if (it == table.end() || !it->second.list || it->second.type != KeyOf<Args...>()) return;
    // The list the broadcast started with: targets may add or remove listeners meanwhile.
    const auto list = std::static_pointer_cast<const List<Args...>>(it->second.list);
    for (const auto& target : *list) target(args...);
}
