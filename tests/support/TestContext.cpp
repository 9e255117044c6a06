// Every test runs in an engine context of its own, made before its fixture and dropped after it, so whatever a
// test sets before it builds a game (a data folder, a resources root) is that test's alone and goes with it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/EngineContext.h"

namespace {

class ContextPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { context_ = std::make_unique<platform::EngineContext>(); }
    void OnTestEnd(const testing::TestInfo&) override { context_.reset(); }

private:
    std::unique_ptr<platform::EngineContext> context_;
};

// Listeners appended before the tests run see every test; the listener list owns it.
const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<ContextPerTest>().release());
    return true;
}();

}  // namespace
