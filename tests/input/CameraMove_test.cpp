// Tests of the following camera: placement on SetPlayer, the eased follow step and its gates, the field-of-view
// factor by screen shape, and forced moves with their pause, including a second move queued behind the first.
#include "input/CameraMove.h"

#include <gtest/gtest.h>

#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Transform.h"
#include "shell/GameManager.h"
#include "shell/Main.h"
#include "support/TestWorld.h"

namespace cameramovetest {

using platform::Vector3;

// The offset from player to camera that applies while the scene has no Main. With a Main present
// its cameraDis is used instead.
constexpr Vector3 kDefaultDis{4.6f, 6.7f, 7.1f};

// Compares the parts one by one. A tolerance of 0 asks for exactly equal values, which the tests
// use to show that the camera did not move at all.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The camera component and the mover share one object, and the player stands away from the origin,
// so an offset applied without the player's position would be noticed.
class CameraMoveTest : public testing::Test {
protected:
    void SetUp() override {
        platform::GameObject& cameraObject = w.world().CreateGameObject("Main Camera");
        camera = &cameraObject.AddComponent<platform::Camera>();
        move = &cameraObject.AddComponent<CameraMove>();
        player = &w.world().CreateGameObject("Player");
        player->transform().SetPosition({1, 0, 2});
        // The follow step runs only in Play, so without this the camera would stand still in most
        // of the tests.
        GameManager::instance().gameState = GameState::Play;
    }
    // The screen size is set on the class and not on the world, so it would carry over into later
    // tests if it were not put back.
    void TearDown() override { platform::Screen::SetSize(1080, 1920); }

    Vector3 CameraPos() const { return move->transform().position(); }
    GameState State() const { return GameManager::instance().gameState; }

    test::TestWorld w;
    platform::Camera* camera = nullptr;
    CameraMove* move = nullptr;
    platform::GameObject* player = nullptr;
};

TEST_F(CameraMoveTest, StartsWithTheDefaults) {
    EXPECT_EQ(move->Player, nullptr);
    EXPECT_FLOAT_EQ(move->smooth, 8.0f);
    EXPECT_EQ(move->ManualWidth, 1080);
    EXPECT_EQ(move->ManualHeight, 1920);
}

TEST_F(CameraMoveTest, SetPlayerPlacesTheCameraAtTheOffsetAtOnce) {
    // Starting far off shows that SetPlayer jumps: the camera must be at (5.6, 6.7, 9.1) without
    // any frame having run.
    move->transform().SetPosition({-50, 3, 9});
    move->SetPlayer(player);
    EXPECT_EQ(move->Player, player);
    ExpectNear(CameraPos(), Vector3{1, 0, 2} + kDefaultDis, 1e-5f);
}

TEST_F(CameraMoveTest, FollowEasesTowardsThePlayerEachFrame) {
    move->SetPlayer(player);
    const Vector3 start = CameraPos();
    // The player moves 3 along x, so the camera's target goes from 5.6 to 8.6. One frame closes
    // 8/60 of that, 0.4, which puts the camera at 6.0.
    player->transform().SetPosition({4, 0, 2});
    w.Step();
    const Vector3 target = Vector3{4, 0, 2} + kDefaultDis;
    ExpectNear(move->targetPosition, target, 1e-5f);
    // One 60 fps frame closes 8/60 of the gap.
    ExpectNear(CameraPos(), Vector3::Lerp(start, target, 8.0f / 60.0f), 1e-4f);
    // Each frame leaves 52/60 of the gap, so after 120 more frames far less than the tolerance
    // remains.
    w.StepFrames(120);
    ExpectNear(CameraPos(), target, 1e-3f);
}

TEST_F(CameraMoveTest, ALongFrameJumpsOntoTheTarget) {
    move->SetPlayer(player);
    player->transform().SetPosition({-7, 0, 5});
    // At a smoothing of 8, a frame of 0.125 s gives a factor of exactly 1, so the camera lands on
    // the target. Other tests use this length to reach the end position in one frame.
    w.Step(0.125f);
    ExpectNear(CameraPos(), Vector3{-7, 0, 5} + kDefaultDis, 1e-5f);
}

TEST_F(CameraMoveTest, FollowStandsStillOutsidePlayOrWithoutAPlayer) {
    for (GameState state : {GameState::None, GameState::Pause, GameState::Stop}) {
        // Placing the camera anew in each round takes up the player's shift from the round before,
        // so every state starts without a gap.
        move->SetPlayer(player);
        const Vector3 placed = CameraPos();
        GameManager::instance().gameState = state;
        player->transform().Translate({3, 0, 0}, false);
        w.StepFrames(10);
        ExpectNear(CameraPos(), placed, 0);
        GameManager::instance().gameState = GameState::Play;
    }
    // The game is back in Play here, so only the missing player can be what holds the camera.
    move->SetPlayer(nullptr);
    const Vector3 placed = CameraPos();
    w.StepFrames(10);
    ExpectNear(CameraPos(), placed, 0);
}

TEST_F(CameraMoveTest, APlayerDestroyedLeavesTheCameraWhereItIs) {
    move->SetPlayer(player);
    const Vector3 placed = CameraPos();
    // The test does not clear the camera's player itself, so the follow step has to cope with one
    // that is gone and leave the position untouched.
    platform::GameObject::Destroy(*player);
    w.StepFrames(3);
    ExpectNear(CameraPos(), placed, 0);
}

TEST_F(CameraMoveTest, TheSceneMainOffsetIsReadAtEveryUse) {
    platform::GameObject& mainObject = w.world().CreateGameObject("Main");
    Main& main = mainObject.AddComponent<Main>();
    ASSERT_EQ(&Main::instance(), &main);
    main.SetEnabled(false);  // only its offset is wanted here, not the game's start-up
    main.cameraDis = {0, 10, -10};
    move->SetPlayer(player);
    ExpectNear(CameraPos(), {1, 10, -8}, 1e-5f);
    main.cameraDis = {0, 5, -5};
    // The long frame closes the whole gap, so the new offset shows up exactly. SetPlayer is not
    // called again, which shows that the follow step reads the offset anew and keeps no copy.
    w.Step(0.125f);
    ExpectNear(CameraPos(), {1, 5, -3}, 1e-5f);
}

// A screen size and the factor it must give. The 540 by 960 case has the same shape as 1080 by
// 1920, so only the proportions count and not the number of pixels.
struct CameraFovCase {
    int width;
    int height;
    float factor;
};

class CameraFovTest : public CameraMoveTest, public testing::WithParamInterface<CameraFovCase> {};

TEST_P(CameraFovTest, ScalesTheFieldOfViewByTheScreenShape) {
    const CameraFovCase c = GetParam();
    platform::Screen::SetSize(c.width, c.height);
    camera->fieldOfView = 40;
    // Works on the current value: for 1080 by 2400, 40 becomes 44.5 and a second call gives about
    // 49.5. A caller must therefore call it once for each camera set-up.
    move->ChangeCamerFOV();
    EXPECT_NEAR(camera->fieldOfView, 40 * c.factor, 1e-4f);
    // Each call multiplies again.
    move->ChangeCamerFOV();
    EXPECT_NEAR(camera->fieldOfView, 40 * c.factor * c.factor, 1e-4f);
}

TEST_F(CameraMoveTest, AScreenThatChangesShapeRefitsTheFieldOfViewOnce) {
    platform::Screen::SetSize(1080, 2400);
    camera->fieldOfView = 40;
    move->ChangeCamerFOV();
    ASSERT_NEAR(camera->fieldOfView, 40 * 1.1125f, 1e-4f);
    platform::Screen::SetSize(1536, 2048);  // the window was resized
    // The refit starts again from the unfitted 40 and gives 32.5. Multiplying the fitted 44.5 by
    // the new factor would give about 36.2, and the view would drift with each resize.
    w.Step(0.125f);
    EXPECT_NEAR(camera->fieldOfView, 40 * 0.8125f, 1e-4f);
    w.StepFrames(3);  // the same shape: nothing more
    EXPECT_NEAR(camera->fieldOfView, 40 * 0.8125f, 1e-4f);
}

// Only a camera that has been fitted before is refitted. One that never was keeps the field of
// view it was given, whatever the screen does.
TEST_F(CameraMoveTest, WithoutAFitAResizeLeavesTheFieldOfViewAlone) {
    camera->fieldOfView = 40;
    platform::Screen::SetSize(1536, 2048);
    w.Step(0.125f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
}

// A screen taller in proportion than 1080 by 1920 widens the field of view, and a squatter one
// narrows it.
INSTANTIATE_TEST_SUITE_P(Screens, CameraFovTest,
                         testing::Values(CameraFovCase{1080, 1920, 1.0f}, CameraFovCase{540, 960, 1.0f},
                                         CameraFovCase{1080, 2400, 1.1125f}, CameraFovCase{1536, 2048, 0.8125f}));

TEST_F(CameraMoveTest, InitPlacesAndAdaptsOnce) {
    platform::Screen::SetSize(1080, 2400);
    camera->fieldOfView = 60;
    // Init does both jobs, placing and fitting. The factor must go in once: 60 becomes 66.75,
    // whereas twice would give about 74.3.
    move->Init(player);
    ExpectNear(CameraPos(), Vector3{1, 0, 2} + kDefaultDis, 1e-5f);
    EXPECT_NEAR(camera->fieldOfView, 60 * 1.1125f, 1e-4f);
}

TEST_F(CameraMoveTest, ForceMovePausesGlidesHoldsReturnsAndResumes) {
    move->SetPlayer(player);
    const Vector3 home = CameraPos();
    const Vector3 place{10, 0, -4};
    move->ForceMove(place);
    // The pause begins inside the call, before any frame, so nothing in the game can move on
    // between asking for the move and its first step.
    EXPECT_EQ(State(), GameState::Pause);
    EXPECT_TRUE(move->IsForceMoving());

    w.StepFrames(30);  // 0.5 s: half way out, eased
    const Vector3 midway = CameraPos();
    EXPECT_GT(midway.x, home.x);
    EXPECT_LT(midway.x, place.x + kDefaultDis.x);
    EXPECT_EQ(State(), GameState::Pause);

    w.StepFrames(45);  // 1.25 s: holding at the place
    ExpectNear(CameraPos(), place + kDefaultDis);
    EXPECT_EQ(State(), GameState::Pause);

    // 145 frames in total, just short of the 2.5 s the move lasts. Play must not come back while
    // the camera is still on its way.
    w.StepFrames(70);  // 2.4166 s: nearly back, still paused
    EXPECT_EQ(State(), GameState::Pause);

    // 151 frames in total, one more than the 150 that make up 2.5 s, which leaves room for
    // rounding in the added frame times.
    w.StepFrames(6);  // past 2.5 s
    ExpectNear(CameraPos(), home);
    EXPECT_EQ(State(), GameState::Play);
    EXPECT_FALSE(move->IsForceMoving());
}

TEST_F(CameraMoveTest, TheReturnGoesWhereThePlayerStoodWhenTheMoveWasAsked) {
    move->SetPlayer(player);
    const Vector3 home = CameraPos();
    move->ForceMove({0, 0, 20});
    // The way back was settled when the move was asked for, so this shift must not change it. The
    // follow step takes up the new position only once Play is back.
    player->transform().SetPosition({30, 0, 30});  // moved during the pause by something else
    int frames = 0;
    // The limit ends the loop if Play never returns, and the check after it then fails instead of
    // the test hanging.
    while (State() != GameState::Play && frames < 200) {
        w.Step();
        ++frames;
    }
    EXPECT_EQ(State(), GameState::Play);
    EXPECT_GE(frames, 150);
    // The glide ended at the old place; the follow step of that same frame then heads for the player.
    ExpectNear(CameraPos(), Vector3::Lerp(home, Vector3{30, 0, 30} + kDefaultDis, 8.0f / 60.0f));
}

TEST_F(CameraMoveTest, AMoveToThePlayerItselfStillPausesForTheWholeMove) {
    move->SetPlayer(player);
    move->ForceMove(player->transform().position());
    // Start and end are the same point, so the length of the pause depends on time and not on
    // distance.
    w.StepFrames(145);  // 2.42 s
    EXPECT_EQ(State(), GameState::Pause);
    w.StepFrames(10);
    EXPECT_EQ(State(), GameState::Play);
}

TEST_F(CameraMoveTest, ASecondMoveWaitsForTheFirstAndPlayReturnsAfterTheLast) {
    move->SetPlayer(player);
    const Vector3 home = CameraPos();
    const Vector3 first{10, 0, 0};
    const Vector3 second{-10, 0, 0};
    move->ForceMove(first);
    w.StepFrames(30);
    move->ForceMove(second);
    // Counts only the moves still waiting; the running one is not included. It is therefore 0
    // further down while the second move is under way and IsForceMoving is still true.
    EXPECT_EQ(move->QueuedForceMoves(), 1u);

    w.StepFrames(45);  // 1.25 s: the first still holds at its place
    ExpectNear(CameraPos(), first + kDefaultDis);

    // 155 frames in total. Between the two moves the state must not return to Play, or the game
    // would run on for a moment.
    w.StepFrames(80);  // 2.58 s: the first is over, the second has begun; the game stays paused
    EXPECT_EQ(State(), GameState::Pause);
    EXPECT_EQ(move->QueuedForceMoves(), 0u);
    EXPECT_TRUE(move->IsForceMoving());

    // 220 frames in total. The second move began about 1.17 s ago and has reached its own place.
    w.StepFrames(65);  // 3.67 s: the second holds at its place
    ExpectNear(CameraPos(), second + kDefaultDis);
    EXPECT_EQ(State(), GameState::Pause);

    // 305 frames in total, just past twice 2.5 s. The player has not moved, so both returns lead
    // to the same place.
    w.StepFrames(85);  // 5.08 s: both done
    ExpectNear(CameraPos(), home);
    EXPECT_EQ(State(), GameState::Play);
}

TEST_F(CameraMoveTest, AQueuedMoveReturnsToWhereThePlayerStoodWhenItWasAsked) {
    move->SetPlayer(player);
    move->ForceMove({10, 0, 0});
    w.StepFrames(20);
    player->transform().SetPosition({-3, 0, 6});  // put elsewhere by the caller before the second move
    move->ForceMove({0, 0, 10});
    int frames = 0;
    while (State() != GameState::Play && frames < 400) {
        w.Step();
        ++frames;
    }
    // Two moves take 300 frames and 20 had already passed, so at least 280 are left. Fewer would
    // mean that the second move was cut short or ran alongside the first.
    EXPECT_GE(frames, 280);
    // The camera ends at (1.6, 6.7, 13.1), the place belonging to the second request. The player
    // stands there too, so the follow step of the last frame adds nothing.
    ExpectNear(CameraPos(), Vector3{-3, 0, 6} + kDefaultDis);
}

TEST_F(CameraMoveTest, ACameraRemovedMidMoveDoesNotLeaveTheGamePaused) {
    move->SetPlayer(player);
    move->ForceMove({5, 0, 5});
    w.StepFrames(10);
    ASSERT_EQ(State(), GameState::Pause);
    // The move depends on the camera's object, so it can no longer reach its own end. The pause
    // must be lifted when the object goes, or the game would stay paused for good.
    platform::GameObject::Destroy(move->gameObject());
    w.Step();
    EXPECT_EQ(State(), GameState::Play);
    // 200 frames are about 3.3 s, longer than a whole move, so anything left running would have
    // shown itself by then.
    w.StepFrames(200);  // nothing of the move is left to run
    EXPECT_EQ(State(), GameState::Play);
}

}  // namespace cameramovetest
