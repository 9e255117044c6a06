// The bot's finger and its play in the shipped bar: drags point away from the wanted walk, the player walks
// where the bot steers, the bot serves guests, and any touch that is not the bot's takes the game over.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>
#include <vector>

#include "autoplay/BotFinger.h"
#include "autoplay/JoystickHand.h"
#include "autoplay/PlayerBot.h"
#include "input/JoyStick.h"
#include "platform/scene/Camera.h"
#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "framework/RunStats.h"
#include "platform/scene/Input.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "service/Player.h"
#include "service/Wine.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"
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

struct Heard {
    BotFinger::Touch touch;
    platform::Vector2 fraction;
};

// A touch is fed as the script player would feed its fraction, and the listener hears that fraction, which a
// recorded line carries exactly.
TEST(BotFinger, FeedsThePixelsOfTheFractionItTellsItsListener) {
    test::TestWorld world;
    platform::Screen::SetSize(1080, 1920);
    std::vector<Heard> heard;
    BotFinger finger;
    finger.SetListener([&](BotFinger::Touch touch, platform::Vector2 at) { heard.push_back({touch, at}); });

    Input::BeginFrame();
    const platform::Vector2 asked{333.3f, 1777.7f};
    const platform::Vector2 fed = finger.Down(asked);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition().x, fed.x);
    EXPECT_EQ(Input::mousePosition().y, fed.y);
    EXPECT_NEAR(fed.x, asked.x, 1e-3f);
    EXPECT_NEAR(fed.y, asked.y, 1e-3f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].touch, BotFinger::Touch::Down);
    const platform::Vector2 again = platform::Screen::PixelsOf(heard[0].fraction);
    EXPECT_EQ(again.x, fed.x);
    EXPECT_EQ(again.y, fed.y);

    // Written as a script line and read back, the fraction is the same float.
    const std::string line =
        InputRecorder::Line({.time = 0.5, .type = InputEventType::Down, .x = heard[0].fraction.x, .y = heard[0].fraction.y});
    auto parsed = InputScript::Parse(line + "\n");
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << line;
    const InputEvent read = std::get<InputScript>(parsed).events().at(0);
    EXPECT_EQ(read.x, heard[0].fraction.x) << line;
    EXPECT_EQ(read.y, heard[0].fraction.y) << line;

    // Off the screen the finger stops at its edge, as a recorded fraction would.
    Input::BeginFrame();
    const platform::Vector2 edge = finger.Move({-40, 5000});
    EXPECT_EQ(edge.x, 0.0f);
    EXPECT_EQ(edge.y, 1920.0f);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].touch, BotFinger::Touch::Move);
    EXPECT_EQ(heard[1].fraction.x, 0.0f);
    EXPECT_EQ(heard[1].fraction.y, 1.0f);

    Input::BeginFrame();
    finger.Up();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2].touch, BotFinger::Touch::Up);
}

// The drag turns with the view: for any camera yaw the joystick reads the hand's drag back as the walk it wanted.
TEST(JoystickHand, TheDragTurnsWithTheMainCamera) {
    test::TestWorld world;
    platform::GameObject& cameraObject = world.world().CreateGameObject("Main Camera");
    cameraObject.AddComponent<platform::Camera>();
    for (float yaw : {180.0f, 212.939f, 0.0f, 90.0f, 300.0f}) {
        cameraObject.transform().SetRotation(platform::Quaternion::Euler(38.378f, yaw, 0));
        for (Vector3 walk : {Vector3{1, 0, 0}, Vector3{0, 0, -2}, Vector3{-0.5f, 0, 0.5f}, Vector3{3, 0, 4}}) {
            JoystickHand hand;
            Input::BeginFrame();
            hand.Steer(walk);
            const Vector3 press = Input::mousePosition();
            Input::BeginFrame();
            hand.Steer(walk);
            const Vector3 drag = Input::mousePosition() - press;
            EXPECT_NEAR(drag.Magnitude(), JoystickHand::kDragPixels, 1e-2f);
            // The player walks opposite to the joystick's direction.
            const Vector3 walked =
                JoyStickInPutManager::DragToGround({drag.x, drag.y}, JoyStickInPutManager::ViewYaw()).Normalized() * -1.0f;
            const Vector3 wanted = walk.Normalized();
            EXPECT_NEAR(walked.x, wanted.x, 1e-4f) << yaw;
            EXPECT_NEAR(walked.z, wanted.z, 1e-4f) << yaw;
            Input::BeginFrame();
            hand.Release();
        }
    }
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

// A finger dragging right walks the player right on the picture of the bar's own camera (turned some 33 degrees
// from 180), up walks it up the picture, and so on.
TEST_F(PlayerBotInBar, AFingerDragWalksThePlayerThatWayOnTheScreen) {
    const platform::Camera* camera = BarManager::instance().mainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(JoyStickInPutManager::ViewYaw(), 212.939f, 0.01f);
    Player& player = *TheBar().player;
    struct DragCase {
        const char* what;
        float dx, dy;
    };
    for (DragCase c : {DragCase{"right", 120, 0}, DragCase{"left", -120, 0}, DragCase{"up", 0, 120},
                       DragCase{"down", 0, -120}}) {
        const Vector3 from = player.transform().position();
        const platform::Vector2 press{540, 800};
        int frame = 0;
        const auto hook = world->world().AddPhaseHook(platform::FramePhase::PollInput, [&] {
            ++frame;
            if (frame == 1) Input::PointerDown(press);
            if (frame == 2) Input::PointerMove({press.x + c.dx, press.y + c.dy});
            if (frame == 12) Input::PointerUp();
        });
        world->StepFrames(14);
        world->world().RemovePhaseHook(hook);
        const Vector3 to = player.transform().position();
        ASSERT_GT(std::hypot(to.x - from.x, to.z - from.z), 0.2f) << c.what << ": the player did not walk";
        // The walk seen through the camera as it is now (it only follows, it does not turn).
        const Vector3 seen = camera->WorldToScreenPoint(to) - camera->WorldToScreenPoint(from);
        const float angle = std::fabs(std::atan2(seen.x * c.dy - seen.y * c.dx, seen.x * c.dx + seen.y * c.dy)) * 57.2958f;
        EXPECT_LT(angle, 3.0f) << c.what << ": seen " << seen.x << "," << seen.y;
    }
}

TEST_F(PlayerBotInBar, ServesTheGuestsWithWineFromTheStation) {
    PlayerBot bot;
    world->world().AddPhaseHook(platform::FramePhase::PollInput, [&] { bot.Poll(platform::Time::unscaledTime()); });
    world->StepFrames(60 * 60);
    EXPECT_TRUE(bot.playing());
    EXPECT_GE(RunStats::instance().guestsServed, 3);
    EXPECT_GE(RunStats::instance().goldCollected, 30);
}

// Everything the bot does to the pointer, its listener hears in the same frame: what the game sees of the pointer
// at the end of each frame is where the last touch heard left it, and no edge comes without a touch heard.
TEST_F(PlayerBotInBar, ItsListenerHearsEveryTouchItFeeds) {
    PlayerBot bot;
    std::vector<Heard> frameTouches;
    int heardDowns = 0, heardUps = 0, heardMoves = 0, mismatches = 0;
    bool held = false;
    platform::Vector2 at{};
    bot.SetTouchListener([&](BotFinger::Touch touch, platform::Vector2 fraction) { frameTouches.push_back({touch, fraction}); });
    world->world().AddPhaseHook(platform::FramePhase::PollInput, [&] { bot.Poll(platform::Time::unscaledTime()); });
    world->world().AddPhaseHook(platform::FramePhase::LateFrame, [&] {
        bool down = false, up = false;
        for (const Heard& h : frameTouches) {
            if (h.touch == BotFinger::Touch::Up) {
                up = true;
                held = false;
                ++heardUps;
                continue;
            }
            if (h.touch == BotFinger::Touch::Down) {
                down = true;
                held = true;
                ++heardDowns;
            } else {
                ++heardMoves;
            }
            at = platform::Screen::PixelsOf(h.fraction);
        }
        frameTouches.clear();
        if (Input::GetMouseButtonDown(0) != down || Input::GetMouseButtonUp(0) != up || Input::GetMouseButton(0) != held)
            ++mismatches;
        if (held && (Input::mousePosition().x != at.x || Input::mousePosition().y != at.y)) ++mismatches;
    });
    world->StepFrames(60 * 40);
    EXPECT_TRUE(bot.playing());
    EXPECT_GE(RunStats::instance().guestsServed, 1);
    EXPECT_GT(heardDowns, 0);
    EXPECT_GT(heardUps, 0);
    EXPECT_GT(heardMoves, 10);
    EXPECT_EQ(mismatches, 0);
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
