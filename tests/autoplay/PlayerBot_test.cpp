// The bot's finger and its play in the shipped bar: drags point away from the wanted walk, the player walks
// where the bot steers, the bot serves guests, and any touch that is not the bot's takes the game over.
#include <gtest/gtest.h>

#include <cmath>

#include "autoplay/JoystickHand.h"
#include "autoplay/PlayerBot.h"
#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "framework/RunStats.h"
#include "platform/Input.h"
#include "platform/Navigation.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "service/Player.h"
#include "service/Wine.h"
#include "shell/ShellTestSupport.h"
#include "support/TestWorld.h"

namespace playerbottest {

using platform::Input;
using platform::Vector3;

constexpr const char* kGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

TEST(JoystickHand, PressesFirstThenDragsAwayFromTheWalk) {
    test::TestWorld world;
    JoystickHand hand;
    Input::BeginFrame();
    hand.Steer({1, 0, 0});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    const Vector3 press = Input::mousePosition();

    Input::BeginFrame();
    hand.Steer({1, 0, 0});
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_NEAR(Input::mousePosition().x, press.x - JoystickHand::kDragPixels, 1e-3);
    EXPECT_NEAR(Input::mousePosition().y, press.y, 1e-3);

    Input::BeginFrame();
    hand.Steer({0, 0, 2});
    EXPECT_NEAR(Input::mousePosition().x, press.x, 1e-3);
    EXPECT_NEAR(Input::mousePosition().y, press.y - JoystickHand::kDragPixels, 1e-3);

    Input::BeginFrame();
    hand.Release();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(hand.down());
}

// The shipped bar of a player past the tutorial, in a test world.
class PlayerBotInBar : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        shelltest::StoreGuideRecord(dataDir, kGuideDone);
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        world->StepFrames(30);
        ASSERT_NE(BarManager::instance().bar(), nullptr);
    }
    Bar& TheBar() { return *BarManager::instance().bar(); }
};

TEST_F(PlayerBotInBar, ThePlayerWalksWhereTheHandSteers) {
    JoystickHand hand;
    Vector3 target = TheBar().wines[0]->scangeCenter->position();
    Player& player = *TheBar().player;
    world->world().AddPhaseHook(platform::FramePhase::PollInput, [&] {
        Vector3 dir = target - player.transform().position();
        dir.y = 0;
        hand.Steer(dir);
    });
    const auto flat = [](Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
    const float before = flat(player.transform().position(), target);
    ASSERT_GT(before, 1.0f);
    world->StepFrames(20);
    const float after = flat(player.transform().position(), target);
    EXPECT_LT(after, before - 0.5f) << "before " << before << " after " << after;
}

TEST_F(PlayerBotInBar, ServesTheGuestsWithWineFromTheStation) {
    PlayerBot bot;
    world->world().AddPhaseHook(platform::FramePhase::PollInput, [&] { bot.Poll(platform::Time::unscaledTime()); });
    world->StepFrames(60 * 60);
    EXPECT_TRUE(bot.playing());
    EXPECT_GE(RunStats::instance().guestsServed, 3);
    EXPECT_GE(RunStats::instance().goldCollected, 30);
}

TEST_F(PlayerBotInBar, AnyOtherTouchTakesTheGameOver) {
    PlayerBot bot;
    int frame = 0;
    // Someone else's finger comes down in frame 120; its hook runs before the bot's, as a real touch would.
    world->world().AddPhaseHook(platform::FramePhase::PollInput, [&] {
        if (++frame == 120) Input::PointerDown({100, 100});
    });
    world->world().AddPhaseHook(platform::FramePhase::PollInput, [&] { bot.Poll(platform::Time::unscaledTime()); });
    world->StepFrames(119);
    EXPECT_TRUE(bot.playing());
    EXPECT_NE(bot.aim(), PlayerBot::Aim::None);
    world->StepFrames(1);
    EXPECT_FALSE(bot.playing());
    world->StepFrames(60);
    // The bot no longer drags: the pointer stays where the other finger put it.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_NEAR(Input::mousePosition().x, 100.0f, 1e-3);
    EXPECT_NEAR(Input::mousePosition().y, 100.0f, 1e-3);
}

}  // namespace playerbottest
