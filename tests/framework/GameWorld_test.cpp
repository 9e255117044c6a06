// Two games in one process share nothing: each has its own managers, messenger, queue, random source, settings,
// colliders and layers, input and tweens, and stepping one leaves the other as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/Core.h"
#include "framework/GameContext.h"
#include "framework/GameWorld.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "framework/RandomUtils.h"
#include "framework/Singleton.h"
#include "platform/io/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/physics/Physics.h"
#include "platform/core/Random.h"
#include "platform/core/Tween.h"

namespace {

using Framework::GameWorld;

struct Tally : Framework::Singleton<Tally> {
    int count = 0;
};

int g_heard = 0;  // which game's listener ran, by its sign
void HeardInA(int) { g_heard += 1; }
void HeardInB(int) { g_heard -= 100; }

// Builds a little of everything in the current game, distinguishable by `tag`.
struct Furnished {
    float tweened = 0;
    int queuedCalls = 0;
};

void Furnish(GameWorld& game, Furnished& out, int tag, void (*listener)(int)) {
    game.MakeCurrent();
    Framework::Core::instance();
    Tally::instance().count = tag;
    platform::Application::SetPersistentDataPath("/tmp/game-" + std::to_string(tag));
    Messenger::AddListener<int>("EVENT", CallBackDelegate::Callback<int>(listener));
    platform::GameObject& body = game.world().CreateGameObject("Body");
    // Layers are numbered per game, in the order the game first names them.
    body.SetLayer(tag == 1 ? "Guest" : "Gold");
    platform::LayerMask::NameToLayer(body.layer());
    body.AddComponent<platform::SphereCollider>();
    platform::Tweens::To([&out] { return out.tweened; }, [&out](float v) { out.tweened = v; }, 10.0f * tag, 1.0f);
    Framework::Core::Invoke([&out](const std::any&) { ++out.queuedCalls; });
}

TEST(TwoGames, BuiltAndSteppedSideBySideShareNothing) {
    auto a = std::make_unique<GameWorld>(Framework::GameWorldOptions{.seed = 1});
    auto b = std::make_unique<GameWorld>(Framework::GameWorldOptions{.seed = 2});
    EXPECT_TRUE(b->isCurrent());
    Furnished inA, inB;
    Furnish(*a, inA, 1, &HeardInA);
    Furnish(*b, inB, 2, &HeardInB);

    // Half a second in A only: B's tween and queue stand still.
    for (int i = 0; i < 30; ++i) a->Step(1.0f / 60);
    EXPECT_EQ(inA.queuedCalls, 1);
    EXPECT_EQ(inB.queuedCalls, 0);
    EXPECT_GT(inA.tweened, 0.0f);
    EXPECT_EQ(inB.tweened, 0.0f);
    for (int i = 0; i < 90; ++i) {
        a->Step(1.0f / 60);
        b->Step(1.0f / 60);
    }
    EXPECT_FLOAT_EQ(inA.tweened, 10.0f);
    EXPECT_FLOAT_EQ(inB.tweened, 20.0f);
    EXPECT_EQ(inB.queuedCalls, 1);

    auto look = [](GameWorld& game) {
        game.MakeCurrent();
        g_heard = 0;
        Messenger::Broadcast<int>("EVENT", 0);
        platform::Input::PressKey(platform::Key::F1);
        return std::make_tuple(Tally::instance().count, platform::Application::persistentDataPath(), g_heard,
                               platform::Physics::AllColliders().size(), platform::LayerMask::NameToLayer("Gold"),
                               platform::Random::Range(0, 1 << 30));
    };
    const auto [countA, pathA, heardA, collidersA, goldA, drawA] = look(*a);
    EXPECT_EQ(countA, 1);
    EXPECT_EQ(pathA, "/tmp/game-1");
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(collidersA, 1u);
    EXPECT_EQ(goldA, 2);  // after Default and Guest
    const auto [countB, pathB, heardB, collidersB, goldB, drawB] = look(*b);
    EXPECT_EQ(countB, 2);
    EXPECT_EQ(pathB, "/tmp/game-2");
    EXPECT_EQ(heardB, -100);
    EXPECT_EQ(collidersB, 1u);
    EXPECT_EQ(goldB, 1);
    EXPECT_NE(drawA, drawB);  // seeds 1 and 2
    // The key pressed in B is not held in A.
    a->MakeCurrent();
    platform::Input::ReleaseKey(platform::Key::F1);
    b->MakeCurrent();
    EXPECT_TRUE(platform::Input::GetKey(platform::Key::F1));

    // A goes; B keeps everything and plays on.
    a.reset();
    EXPECT_TRUE(b->isCurrent());
    EXPECT_EQ(Tally::instance().count, 2);
    EXPECT_EQ(platform::Physics::AllColliders().size(), 1u);
    EXPECT_TRUE(Framework::Core::Invoke([&inB](const std::any&) { ++inB.queuedCalls; }));
    b->Step(1.0f / 60);
    EXPECT_EQ(inB.queuedCalls, 2);
}

TEST(TwoGames, ANewGameStartsWithNothingOfTheLastOne) {
    {
        GameWorld first;
        Tally::instance().count = 7;
        Messenger::AddListener<int>("EVENT", CallBackDelegate::Callback<int>(&HeardInA));
        platform::LayerMask::NameToLayer("Waiter");
        EXPECT_EQ(Framework::GameContext::Current().singletons().size(), 1u);
    }
    GameWorld second;
    EXPECT_FALSE(Tally::HasInstance());
    EXPECT_EQ(Tally::instance().count, 0);
    EXPECT_FALSE(Messenger::HasEvent("EVENT"));
    EXPECT_EQ(platform::LayerMask::NameToLayer("Player"), 1);  // the first layer after Default again
    EXPECT_TRUE(platform::Physics::AllColliders().empty());
}

// The log switch, the circle points' generator and the count of layer changes belong to each game.
TEST(TwoGames, LogSwitchCirclePointsAndLayerChangesAreEachGamesOwn) {
    GameWorld a;
    GameWorld b;
    a.MakeCurrent();
    MyDebuger::SetUseDebuger(false);
    RandomUtils::SeedCircleRandom(5);
    const platform::Vector3 firstInA = RandomUtils::RandomCirclePoint({}, 10.0f);
    RandomUtils::RandomCirclePoint({}, 10.0f);
    platform::GameObject& inA = a.world().CreateGameObject("InA");
    const std::uint64_t changesInB = b.world().layerChanges();
    inA.SetLayer("Guest");
    EXPECT_EQ(a.world().layerChanges(), 1u);
    EXPECT_EQ(b.world().layerChanges(), changesInB);

    b.MakeCurrent();
    EXPECT_TRUE(MyDebuger::UseLog());
    RandomUtils::SeedCircleRandom(5);
    EXPECT_EQ(RandomUtils::RandomCirclePoint({}, 10.0f), firstInA);  // A's draws took nothing from B's
    a.MakeCurrent();
    EXPECT_FALSE(MyDebuger::UseLog());
}

// Settings made before a game is built (a host, a test) are the game's starting settings, and its own after.
TEST(TwoGames, AGameStartsWithTheSettingsOfTheOneCurrentWhenItWasMade) {
    platform::EngineContext& host = platform::EngineContext::Current();
    platform::Application::SetPersistentDataPath("/tmp/host-data");
    GameWorld game;
    EXPECT_EQ(platform::Application::persistentDataPath(), "/tmp/host-data");
    platform::Application::SetPersistentDataPath("/tmp/game-data");
    {
        platform::EngineContext::Scope outer(host);
        EXPECT_EQ(platform::Application::persistentDataPath(), "/tmp/host-data");
    }
    EXPECT_EQ(platform::Application::persistentDataPath(), "/tmp/game-data");
}

}  // namespace
