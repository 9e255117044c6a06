// The joystick follows the screen: a drag walks the player along it on the main camera's picture, whatever the
// camera's yaw; a camera at 180 degrees (or none) keeps the plain mapping, screen x -> x and screen y -> z.
#include "input/JoyStick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"
#include "shell/GameManager.h"
#include "support/TestWorld.h"

namespace joystickviewtest {

using platform::Input;
using platform::Vector2;
using platform::Vector3;

constexpr float kBarPitch = 38.378f;  // the shipped bar's camera looks down this much
constexpr float kBarYaw = 212.939f;

const std::vector<float> kYaws{180, kBarYaw, 0, 90, 270, 33.5f, -45, 359, 135};
const std::vector<Vector2> kDrags{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-0.3f, 0.8f}, {0.9f, -0.2f}, {-5, -7}};

// Degrees between two screen directions.
float ScreenAngle(Vector2 a, Vector2 b) {
    const float cross = a.x * b.y - a.y * b.x;
    const float dot = a.x * b.x + a.y * b.y;
    return std::fabs(std::atan2(cross, dot)) * 180.0f / 3.14159265f;
}

class JoyStickViewTest : public testing::Test {
protected:
    void SetUp() override {
        JoyStickInPutManager::ResetShared();
        GameManager::instance().gameState = GameState::Play;
        JoyStickInPutManager::MouseButtonEvent.Add(this, [this](JoyStickInfo info) { holds.push_back(info); });
    }
    void TearDown() override { JoyStickInPutManager::ResetShared(); }

    JoyStickInPutManager& MakeJoyStick() {
        platform::GameObject& root = w.world().CreateGameObject("JoyStick");
        root.AddComponent<platform::RectTransform>().sizeDelta = {1080, 1920};
        platform::GameObject& bg = w.world().CreateGameObject("BG", &root.transform());
        bg.AddComponent<platform::RectTransform>();
        bg.AddComponent<platform::Image>();
        platform::GameObject& knob = w.world().CreateGameObject("circle", &bg.transform());
        knob.AddComponent<platform::RectTransform>();
        knob.AddComponent<platform::Image>();
        JoyStickInPutManager& stick = root.AddComponent<JoyStickInPutManager>();
        w.Step();
        return stick;
    }
    // The scene's main camera, pitched down like the bar's, turned to `yaw`.
    platform::Camera& MakeCamera(float yaw, const char* name = "Main Camera") {
        platform::GameObject& object = w.world().CreateGameObject(name);
        object.transform().SetPosition({6.6f, 6.7f, 7.6f});
        object.transform().SetRotation(platform::Quaternion::Euler(kBarPitch, yaw, 0));
        return object.AddComponent<platform::Camera>();
    }
    // Press, then drag by `drag` pixels; the hold of the drag's frame.
    JoyStickInfo DragBy(Vector2 drag) {
        holds.clear();
        const Vector2 from{540, 960};
        StepWith([from] { Input::PointerDown(from); });
        StepWith([from, drag] { Input::PointerMove({from.x + drag.x, from.y + drag.y}); });
        StepWith([] { Input::PointerUp(); });
        return holds.size() >= 2 ? holds[1] : JoyStickInfo{};
    }
    void StepWith(std::function<void()> feed) {
        w.world().RunOnce(platform::FramePhase::PollInput, std::move(feed));
        w.Step();
    }

    test::TestWorld w;
    std::vector<JoyStickInfo> holds;
};

TEST_F(JoyStickViewTest, TheViewYawIsTheMainCameras) {
    EXPECT_FLOAT_EQ(JoyStickInPutManager::ViewYaw(), JoyStickInPutManager::kViewYaw);  // no camera
    MakeCamera(100, "Side Camera");
    EXPECT_FLOAT_EQ(JoyStickInPutManager::ViewYaw(), JoyStickInPutManager::kViewYaw);  // not the main one
    platform::Camera& camera = MakeCamera(kBarYaw);
    EXPECT_NEAR(JoyStickInPutManager::ViewYaw(), kBarYaw, 1e-3f);
    camera.transform().SetRotation(platform::Quaternion::Euler(90, 30, 0));  // straight down: the picture's up
    EXPECT_NEAR(JoyStickInPutManager::ViewYaw(), 30, 1e-3f);
    camera.transform().SetRotation(platform::Quaternion::Euler(-20, -90, 0));
    EXPECT_NEAR(JoyStickInPutManager::ViewYaw(), 270, 1e-3f);
    // Exactly 180 however the rotation rounds, so that view keeps the plain mapping.
    for (float pitch : {0.0f, kBarPitch, 60.0f}) {
        camera.transform().SetRotation(platform::Quaternion::Euler(pitch, 180, 0));
        EXPECT_EQ(JoyStickInPutManager::ViewYaw(), 180.0f) << pitch;
    }
}

TEST_F(JoyStickViewTest, AtYaw180TheMappingIsThePlainOneBitForBit) {
    for (Vector2 drag : kDrags) {
        const Vector3 plain{drag.x, 0, drag.y};
        const Vector3 turned = JoyStickInPutManager::DragToGround(drag, 180);
        EXPECT_EQ(turned.x, plain.x);
        EXPECT_EQ(turned.y, 0.0f);
        EXPECT_EQ(turned.z, plain.z);
        const Vector2 back = JoyStickInPutManager::GroundToDrag(plain, 180);
        EXPECT_EQ(back.x, drag.x);
        EXPECT_EQ(back.y, drag.y);
    }
    // Through the joystick, with a camera at 180 and with none.
    MakeJoyStick();
    for (bool withCamera : {false, true}) {
        if (withCamera) MakeCamera(180);
        const JoyStickInfo info = DragBy({60, 80});
        const Vector3 plain = Vector3{60, 0, 80}.Normalized();
        EXPECT_EQ(info.dir.x, plain.x) << withCamera;
        EXPECT_EQ(info.dir.y, 0.0f) << withCamera;
        EXPECT_EQ(info.dir.z, plain.z) << withCamera;
        EXPECT_NEAR(info.disProp, 100.0f / 180.0f, 1e-6f);
    }
}

TEST_F(JoyStickViewTest, GroundToDragUndoesDragToGround) {
    for (float yaw : kYaws) {
        for (Vector2 drag : kDrags) {
            const Vector2 back = JoyStickInPutManager::GroundToDrag(JoyStickInPutManager::DragToGround(drag, yaw), yaw);
            EXPECT_NEAR(back.x, drag.x, 1e-4f) << yaw;
            EXPECT_NEAR(back.y, drag.y, 1e-4f) << yaw;
        }
    }
}

// The player walks opposite to the joystick's direction (it faces -dir and steps forward). Seen through the
// camera from the middle of the picture, a sideways drag walks it sideways, an upward drag walks it up the picture,
// and any drag walks it (dx * across, dy * along) with one pair of picture scales per view: no drag is skewed.
// (The scales differ: the floor is foreshortened along the view, as it always was at 180.)
TEST_F(JoyStickViewTest, ThePlayersWalkOnTheScreenGoesAlongTheDrag) {
    platform::Screen::SetSize(1080, 1920);
    MakeJoyStick();
    platform::Camera& camera = MakeCamera(180);
    for (float yaw : kYaws) {
        camera.transform().SetRotation(platform::Quaternion::Euler(kBarPitch, yaw, 0));
        // Where the middle of the picture meets the floor.
        const Vector3 eye = camera.transform().position();
        const Vector3 look = camera.transform().forward();
        const Vector3 ground = eye + look * (-eye.y / look.y);
        const Vector3 centre = camera.WorldToScreenPoint(ground);
        ASSERT_NEAR(centre.x, 540, 0.5f) << yaw;
        const auto seenFor = [&](Vector2 drag) {
            const JoyStickInfo info = DragBy(drag);
            EXPECT_NEAR(info.dir.Magnitude(), 1, 1e-4f) << yaw;
            const Vector3 seen = camera.WorldToScreenPoint(ground + info.dir * -0.05f) - centre;
            return Vector2{seen.x, seen.y};
        };
        const Vector2 right = seenFor({1, 0});
        const Vector2 up = seenFor({0, 1});
        EXPECT_LT(ScreenAngle(right, {1, 0}), 0.5f) << "yaw " << yaw;
        EXPECT_LT(ScreenAngle(up, {0, 1}), 0.5f) << "yaw " << yaw;
        const float across = right.x;
        const float along = up.y;
        for (Vector2 drag : kDrags) {
            const Vector2 seen = seenFor(drag);
            const float length = std::hypot(drag.x, drag.y);
            const float tolerance = 0.02f * std::max(across, along) * std::max(length, 1.0f);
            EXPECT_NEAR(seen.x * length, across * drag.x, tolerance) << "yaw " << yaw << " drag " << drag.x << "," << drag.y;
            EXPECT_NEAR(seen.y * length, along * drag.y, tolerance) << "yaw " << yaw << " drag " << drag.x << "," << drag.y;
        }
    }
}

// Before the view was taken into account the bar's camera turned every walk by its yaw's 33 degrees from 180.
TEST_F(JoyStickViewTest, TheBarsCameraNoLongerSkewsTheWalk) {
    platform::Camera& camera = MakeCamera(kBarYaw);
    MakeJoyStick();
    const Vector3 eye = camera.transform().position();
    const Vector3 look = camera.transform().forward();
    const Vector3 ground = eye + look * (-eye.y / look.y);
    const JoyStickInfo right = DragBy({100, 0});
    const Vector3 seen = camera.WorldToScreenPoint(ground - right.dir * 0.05f) - camera.WorldToScreenPoint(ground);
    EXPECT_LT(ScreenAngle({seen.x, seen.y}, {1, 0}), 0.5f);
    // The plain mapping seen through the same camera is off by the turn.
    const Vector3 plainSeen =
        camera.WorldToScreenPoint(ground - Vector3{1, 0, 0} * 0.05f) - camera.WorldToScreenPoint(ground);
    EXPECT_GT(ScreenAngle({plainSeen.x, plainSeen.y}, {1, 0}), 20.0f);
}

}  // namespace joystickviewtest
