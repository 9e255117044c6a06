// Tests of the in-place callable wrapper: calls, where captures live, moves, and what counts as empty.
#include "platform/core/InlineFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace platform {
namespace {

// Whether the object at p lies inside the wrapper itself (kept in place) rather than on the heap.
template <typename W>
bool InlineFunctionHolds(const W& wrapper, const void* p) {
    const auto* begin = reinterpret_cast<const unsigned char*>(&wrapper);
    const auto* at = static_cast<const unsigned char*>(p);
    return at >= begin && at < begin + sizeof(W);
}

TEST(InlineFunction, CallsTheTargetWithItsArgumentsAndConvertsTheResult) {
    InlineFunction<double(int, const std::string&)> f = [](int a, const std::string& s) {
        return a + static_cast<int>(s.size());
    };
    EXPECT_EQ(f(2, "abc"), 5.0);

    // A result is dropped when the signature returns nothing.
    int calls = 0;
    InlineFunction<void()> g = [&calls] { return ++calls; };
    g();
    g();
    EXPECT_EQ(calls, 2);

    // The target is called as a non-const lvalue: a mutable lambda keeps its state between calls.
    InlineFunction<int()> counter = [n = 0]() mutable { return ++n; };
    counter();
    EXPECT_EQ(counter(), 2);
}

TEST(InlineFunction, CapturesOfAFewHandlesStayInPlaceAndBigOnesGoToTheHeap) {
    // What tween callbacks capture: a Ref (pointer and weak life token), or a pointer, a pointer and a flag.
    auto refCapture = [self = Ref<GameObject>()] { return self.get() == nullptr; };
    static_assert(InlineFunction<void()>::kFitsInline<decltype(refCapture)>);
    static_assert(sizeof(refCapture) > 16, "more than std::function keeps in place");

    struct Probe {
        std::array<void*, 5> words{};
    };
    InlineFunction<const void*()> small = [probe = Probe{}] { return static_cast<const void*>(&probe); };
    EXPECT_TRUE(InlineFunctionHolds(small, small()));

    struct Big {
        std::array<std::uint64_t, 32> words{};
    };
    InlineFunction<const void*()> big = [probe = Big{}] { return static_cast<const void*>(&probe); };
    static_assert(!InlineFunction<void()>::kFitsInline<Big>);
    EXPECT_FALSE(InlineFunctionHolds(big, big()));

    // Moving the wrapper moves a big target's owner, not the target.
    const void* before = big();
    InlineFunction<const void*()> moved = std::move(big);
    EXPECT_EQ(moved(), before);
}

TEST(InlineFunction, MovesHandTheTargetOverAndEveryCaptureIsDestroyedOnce) {
    auto life = std::make_shared<int>(7);
    InlineFunction<int()> a = [life] { return *life; };
    EXPECT_EQ(life.use_count(), 2);

    InlineFunction<int()> b = std::move(a);
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from wrapper is empty
    ASSERT_TRUE(b);
    EXPECT_EQ(b(), 7);
    EXPECT_EQ(life.use_count(), 2);

    InlineFunction<int()> c = [] { return 1; };
    c = std::move(b);
    EXPECT_EQ(c(), 7);
    EXPECT_EQ(life.use_count(), 2);

    c = nullptr;
    EXPECT_FALSE(c);
    EXPECT_EQ(life.use_count(), 1);

    {
        InlineFunction<int()> scoped = [life] { return *life; };
        EXPECT_EQ(life.use_count(), 2);
    }
    EXPECT_EQ(life.use_count(), 1);

    // Move-only captures are fine.
    InlineFunction<int()> owner = [p = std::make_unique<int>(3)] { return *p; };
    InlineFunction<int()> next = std::move(owner);
    EXPECT_EQ(next(), 3);
}

int InlineFunctionTwice(int x) { return 2 * x; }

TEST(InlineFunction, NullTargetsMakeAnEmptyWrapperThatThrowsWhenCalled) {
    InlineFunction<int(int)> fromEmptyStd = std::function<int(int)>();
    EXPECT_FALSE(fromEmptyStd);
    int (*nullPointer)(int) = nullptr;
    InlineFunction<int(int)> fromNullPointer = nullPointer;
    EXPECT_FALSE(fromNullPointer);
    InlineFunction<int(int)> fromNullptr = nullptr;
    EXPECT_FALSE(fromNullptr);
    InlineFunction<int(int)> defaulted;
    EXPECT_FALSE(defaulted);
    EXPECT_THROW(defaulted(1), std::bad_function_call);

    // A live std::function and a plain function are wrapped and called.
    InlineFunction<int(int)> fromStd = std::function<int(int)>(&InlineFunctionTwice);
    ASSERT_TRUE(fromStd);
    EXPECT_EQ(fromStd(4), 8);
    InlineFunction<int(int)> fromPointer = &InlineFunctionTwice;
    EXPECT_EQ(fromPointer(5), 10);
}

}  // namespace
}  // namespace platform
