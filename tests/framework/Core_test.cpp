// Core's main-thread queue and the scene singletons' lookup.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Core.h"
#include "framework/LogCapture.h"
#include "support/TestWorld.h"

namespace {

using Framework::Core;

class CoreTest : public ::testing::Test {
protected:
    test::TestWorld world;
};

struct Probe : Framework::MonoSingleton<Probe> {};

TEST_F(CoreTest, InvokeIsRefusedUntilCoreExistsAndAfterItIsDestroyed) {
    EXPECT_FALSE(Core::HasQueue());
    EXPECT_FALSE(Core::Invoke([](const std::any&) {}));

    Core& core = Core::instance();
    EXPECT_EQ(core.gameObject().name(), "Core");
    EXPECT_EQ(core.transform().parent(), nullptr);
    EXPECT_TRUE(Core::Invoke([](const std::any&) {}));
    EXPECT_EQ(Core::QueuedCount(), 1u);

    platform::GameObject::Destroy(core.gameObject());
    world.Step();
    EXPECT_FALSE(Core::HasQueue());
    EXPECT_FALSE(Core::Invoke([](const std::any&) {}));
}

TEST_F(CoreTest, DrainRunsInOrderWithArgumentsAndCallsQueuedDuringTheDrain) {
    Core::instance();
    std::vector<std::string> calls;
    Core::Invoke([&](const std::any& arg) { calls.push_back("a" + std::to_string(std::any_cast<int>(arg))); }, 1);
    Core::Invoke([&](const std::any&) {
        calls.push_back("b");
        // Queued from inside the drain: runs in this same drain, after what is already waiting.
        Core::Invoke([&](const std::any&) { calls.push_back("nested"); });
    });
    Core::Invoke([&](const std::any& arg) { calls.push_back(std::any_cast<std::string>(arg)); }, std::string("c"));

    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "c", "nested"}));
    EXPECT_EQ(Core::QueuedCount(), 0u);
}

TEST_F(CoreTest, AThrowingCallIsLoggedWithItsMessageAndTheRestStillRun) {
    Core::instance();
    std::vector<int> calls;
    Core::Invoke([&](const std::any&) { calls.push_back(1); });
    Core::Invoke([&](const std::any&) { throw std::runtime_error("boom"); });
    Core::Invoke([&](const std::any&) { calls.push_back(3); });
    Core::Invoke([&](const std::any&) { throw 42; });
    Core::Invoke([&](const std::any&) { calls.push_back(5); });

    LogCapture log;
    EXPECT_NO_THROW(Core::Drain());
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Core::QueuedCount(), 0u);
    std::vector<std::string> errors;
    for (const LogLine& line : log.lines)
        if (line.level == platform::LogLevel::Error) errors.push_back(line.text);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("unknown"), std::string::npos) << errors[1];

    // The queue still works afterwards.
    EXPECT_TRUE(Core::Invoke([&](const std::any&) { calls.push_back(6); }));
    world.Step();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 5, 6}));
}

TEST_F(CoreTest, SceneSingletonsAreFoundOrCreatedAndHangUnderCore) {
    // One already in the scene is returned and nothing is created.
    platform::GameObject& existing = world.world().CreateGameObject("Placed");
    Probe& placed = existing.AddComponent<Probe>();
    const std::size_t objects = world.world().objectCount();
    EXPECT_EQ(&Probe::instance(), &placed);
    EXPECT_EQ(world.world().objectCount(), objects);
    // Its creation step renamed it and brought Core into existence as its parent.
    EXPECT_EQ(existing.name(), "Probe");
    ASSERT_NE(existing.transform().parent(), nullptr);
    EXPECT_EQ(existing.transform().parent(), &Core::instance().transform());

    // Once destroyed, the next read creates another.
    platform::GameObject::Destroy(existing);
    world.Step();
    Probe& fresh = Probe::instance();
    EXPECT_FALSE(fresh.destroyed());
    EXPECT_EQ(fresh.gameObject().name(), "Probe");
    EXPECT_EQ(fresh.transform().parent(), &Core::instance().transform());
}

}  // namespace
