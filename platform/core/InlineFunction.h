// A move-only callable wrapper like std::function, with room inside for captures of a few pointers and handles.
// std::function keeps only 16 trivially copyable bytes in place and allocates for anything else (a lambda that
// captures a Ref, say); callbacks made every frame (tween setters, completion handlers) must not.
//
// A callable too big for the room, or one that may throw while moved, is kept on the heap instead, so anything
// std::function takes works here too. Wrapping a null function pointer or an empty std::function gives an empty
// wrapper, as std::function does; calling an empty one throws std::bad_function_call.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

template <typename Signature, std::size_t Capacity = 48>
class InlineFunction;

namespace detail {

template <typename T>
struct IsStdFunction : std::false_type {};
template <typename S>
struct IsStdFunction<std::function<S>> : std::true_type {};

template <typename T>
struct IsInlineFunction : std::false_type {};
template <typename S, std::size_t N>
struct IsInlineFunction<InlineFunction<S, N>> : std::true_type {};

// The callables that std::function treats as empty.
template <typename F>
bool IsNullCallable(const F& f) {
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) return f == nullptr;
    else if constexpr (IsStdFunction<F>::value || IsInlineFunction<F>::value) return !f;
    else return false;
}

}  // namespace detail

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
    static_assert(Capacity >= sizeof(void*), "room for at least the pointer to a callable kept on the heap");

    template <typename F>
    using Stored = std::decay_t<F>;

public:
    // Whether a callable of type F is kept in place (no allocation).
    template <typename F>
    static constexpr bool kFitsInline = sizeof(F) <= Capacity && alignof(F) <= alignof(std::max_align_t) &&
                                        std::is_nothrow_move_constructible_v<F>;

    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}  // NOLINT: like std::function

    template <typename F>
        requires(!std::is_same_v<Stored<F>, InlineFunction> && std::is_invocable_r_v<R, Stored<F>&, Args...>)
    InlineFunction(F&& f) {  // NOLINT: implicit, like std::function
        if (detail::IsNullCallable(f)) return;
        if constexpr (kFitsInline<Stored<F>>) {
            ::new (static_cast<void*>(storage_)) Stored<F>(std::forward<F>(f));
            ops_ = &kInlineOps<Stored<F>>;
        } else {
            using Owner = std::unique_ptr<Stored<F>>;
            ::new (static_cast<void*>(storage_)) Owner(std::make_unique<Stored<F>>(std::forward<F>(f)));
            ops_ = &kHeapOps<Stored<F>>;
        }
    }

    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    // Like std::function, the target is called as a non-const lvalue.
    R operator()(Args... args) const {
        if (ops_ == nullptr) throw std::bad_function_call();
        return ops_->invoke(storage_, std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*invoke)(void* target, Args&&... args);
        void (*relocate)(void* to, void* from) noexcept;  // move-constructs at `to`, then destroys `from`
        void (*destroy)(void* target) noexcept;
    };

    template <typename F>
    static R InvokeInline(void* target, Args&&... args) {
        if constexpr (std::is_void_v<R>) std::invoke(*static_cast<F*>(target), std::forward<Args>(args)...);
        else return std::invoke(*static_cast<F*>(target), std::forward<Args>(args)...);
    }
    template <typename F>
    static void RelocateInline(void* to, void* from) noexcept {
        F& source = *static_cast<F*>(from);
        ::new (to) F(std::move(source));
        source.~F();
    }
    template <typename F>
    static void DestroyInline(void* target) noexcept {
        static_cast<F*>(target)->~F();
    }

    template <typename F>
    static R InvokeHeap(void* target, Args&&... args) {
        return InvokeInline<F>(static_cast<std::unique_ptr<F>*>(target)->get(), std::forward<Args>(args)...);
    }

    template <typename F>
    static constexpr Ops kInlineOps{&InvokeInline<F>, &RelocateInline<F>, &DestroyInline<F>};
    template <typename F>
    static constexpr Ops kHeapOps{&InvokeHeap<F>, &RelocateInline<std::unique_ptr<F>>,
                                  &DestroyInline<std::unique_ptr<F>>};

    void Reset() noexcept {
        if (ops_ == nullptr) return;
        const Ops* ops = std::exchange(ops_, nullptr);
        ops->destroy(storage_);
    }

    void TakeFrom(InlineFunction& other) noexcept {
        if (other.ops_ == nullptr) return;
        other.ops_->relocate(storage_, other.storage_);
        ops_ = std::exchange(other.ops_, nullptr);
    }

    alignas(std::max_align_t) mutable unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace platform
