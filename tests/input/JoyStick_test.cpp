// Tests of the floating joystick: layout from the screen width, press / hold / release with the drag data, the
// rim clamp, presses on the UI, the OpenTouch switch, release on a paused game, and the events' listener lists.
#include "input/JoyStick.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"
#include "shell/GameManager.h"
#include "support/TestWorld.h"

namespace joysticktest {

using platform::Input;
using platform::Vector2;
using platform::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// What the three events delivered.
struct JoyStickRecord {
    int downs = 0;
    int ups = 0;
    std::vector<JoyStickInfo> holds;
};

class JoyStickTest : public testing::Test {
protected:
    void SetUp() override {
        JoyStickInPutManager::ResetShared();
        GameManager::instance().gameState = GameState::Play;
        JoyStickInPutManager::MouseButtonDownEvent.Add(&record, [this] { ++record.downs; });
        JoyStickInPutManager::MouseButtonEvent.Add(&record, [this](JoyStickInfo info) { record.holds.push_back(info); });
        JoyStickInPutManager::MouseButtonUpEvent.Add(&record, [this] { ++record.ups; });
    }
    void TearDown() override {
        JoyStickInPutManager::ResetShared();
        platform::Screen::SetSize(1080, 1920);
    }

    // The joystick object as a scene would have it: a full-screen rectangle, the base "BG" and its knob "circle".
    JoyStickInPutManager& MakeJoyStick(bool openTouch = true) {
        platform::GameObject& root = w.world().CreateGameObject("JoyStick");
        root.AddComponent<platform::RectTransform>().sizeDelta = {1080, 1920};
        platform::GameObject& bg = w.world().CreateGameObject("BG", &root.transform());
        bg.AddComponent<platform::RectTransform>();
        bg.AddComponent<platform::Image>();
        platform::GameObject& knob = w.world().CreateGameObject("circle", &bg.transform());
        knob.AddComponent<platform::RectTransform>();
        knob.AddComponent<platform::Image>();
        JoyStickInPutManager& stick = root.AddComponent<JoyStickInPutManager>();
        stick.OpenTouch = openTouch;
        w.Step();  // Start
        return stick;
    }
    // A UI image of the given screen rectangle, e.g. a button.
    platform::Image& MakeButton(Vector2 lowerLeft, Vector2 size) {
        platform::GameObject& object = w.world().CreateGameObject("Button");
        object.transform().SetPosition({lowerLeft.x, lowerLeft.y, 0});
        object.AddComponent<platform::RectTransform>().sizeDelta = size;
        return object.AddComponent<platform::Image>();
    }

    // One frame with the pointer fed as a backend would, after the frame's input reset.
    void StepWith(std::function<void()> feed) {
        w.world().RunOnce(platform::FramePhase::PollInput, std::move(feed));
        w.Step();
    }
    void Press(float x, float y) { StepWith([x, y] { Input::PointerDown({x, y}); }); }
    void Drag(float x, float y) { StepWith([x, y] { Input::PointerMove({x, y}); }); }
    void Release() { StepWith([] { Input::PointerUp(); }); }

    static bool BaseShown(const JoyStick& stick) { return stick.BG->gameObject().activeSelf(); }
    static Vector2 SizeOf(const platform::Image* image) {
        return image->gameObject().GetComponent<platform::RectTransform>()->sizeDelta;
    }

    test::TestWorld w;
    JoyStickRecord record;
};

TEST_F(JoyStickTest, StartLaysOutBaseAndKnobFromTheScreenWidth) {
    struct WidthCase {
        int width;
        float widthScale;
    };
    for (WidthCase c : {WidthCase{1080, 360}, WidthCase{1081, 360}, WidthCase{1082, 360}, WidthCase{1083, 361}}) {
        platform::Screen::SetSize(c.width, 1920);
        JoyStickInPutManager& stick = MakeJoyStick();
        EXPECT_TRUE(stick.isinit);
        EXPECT_FLOAT_EQ(JoyStick::widthScale, c.widthScale) << c.width;
        ASSERT_NE(stick.BG, nullptr);
        ASSERT_NE(stick.circle, nullptr);
        EXPECT_EQ(stick.BG->gameObject().name(), "BG");
        EXPECT_EQ(stick.circle->gameObject().name(), "circle");
        EXPECT_FLOAT_EQ(SizeOf(stick.BG).x, c.widthScale);
        EXPECT_FLOAT_EQ(SizeOf(stick.BG).y, c.widthScale);
        EXPECT_FLOAT_EQ(SizeOf(stick.circle).x, c.widthScale / 1.5f);
        // The first frame without a touch hides the base.
        EXPECT_FALSE(BaseShown(stick));
        platform::GameObject::Destroy(stick.gameObject());
        w.Step();
    }
}

TEST_F(JoyStickTest, AResizedScreenLaysTheStickOutAgainWhenItShows) {
    platform::Screen::SetSize(1080, 1920);
    JoyStickInPutManager& stick = MakeJoyStick();
    platform::Screen::SetSize(540, 960);
    EXPECT_FLOAT_EQ(SizeOf(stick.BG).x, 360);  // nothing changes while the stick is away
    stick.Show();
    EXPECT_FLOAT_EQ(JoyStick::widthScale, 180);
    EXPECT_FLOAT_EQ(SizeOf(stick.BG).x, 180);
    EXPECT_FLOAT_EQ(SizeOf(stick.circle).x, 120);
}

TEST_F(JoyStickTest, ShowHideAndSetPositionWaitForStart) {
    platform::GameObject& root = w.world().CreateGameObject("JoyStick");
    platform::GameObject& bg = w.world().CreateGameObject("BG", &root.transform());
    bg.AddComponent<platform::Image>();
    JoyStickInPutManager& stick = root.AddComponent<JoyStickInPutManager>();
    JoyStick::IsTouch = true;
    stick.Hide();
    stick.SetPosition({100, 100, 0});
    EXPECT_TRUE(JoyStick::IsTouch);
    EXPECT_EQ(stick.BG, nullptr);
    EXPECT_TRUE(bg.activeSelf());
}

TEST_F(JoyStickTest, PressHoldAndReleaseReportTheDrag) {
    JoyStickInPutManager& stick = MakeJoyStick();
    Press(500, 800);
    EXPECT_EQ(record.downs, 1);
    EXPECT_TRUE(JoyStick::IsTouch);
    ExpectNear(stick.beginPos, {500, 800, 0});
    ASSERT_EQ(record.holds.size(), 1u);
    ExpectNear(record.holds[0].dir, {0, 0, 0});
    EXPECT_FLOAT_EQ(record.holds[0].disProp, 0);
    EXPECT_TRUE(BaseShown(stick));
    // The base's centre sits on the touch point, the knob in its middle.
    ExpectNear(stick.BG->transform().localPosition(), {320, 620, 0});
    ExpectNear(stick.circle->transform().localPosition(), {60, 60, 0});

    Drag(600, 800);
    ASSERT_EQ(record.holds.size(), 2u);
    ExpectNear(record.holds[1].dir, {1, 0, 0});
    EXPECT_NEAR(record.holds[1].disProp, 100.0f / 180.0f, 1e-5f);
    ExpectNear(stick.circle->transform().localPosition(), {160, 60, 0});
    ExpectNear(stick.BG->transform().localPosition(), {320, 620, 0});  // the base stays where the touch began

    // No main camera: the view is taken at yaw 180, where screen y is the ground's z.
    Drag(500, 890);
    ExpectNear(record.holds[2].dir, {0, 0, 1});
    EXPECT_NEAR(record.holds[2].disProp, 0.5f, 1e-5f);

    Release();
    EXPECT_EQ(record.ups, 1);
    EXPECT_FALSE(JoyStick::IsTouch);
    EXPECT_EQ(record.holds.size(), 4u);  // the release frame still holds before it lets go
    w.StepFrames(3);
    EXPECT_FALSE(BaseShown(stick));
    EXPECT_EQ(record.holds.size(), 4u);
    EXPECT_EQ(record.downs, 1);
    EXPECT_EQ(record.ups, 1);
}

TEST_F(JoyStickTest, PressAndReleaseInOneFrame) {
    JoyStickInPutManager& stick = MakeJoyStick();
    StepWith([] {
        Input::PointerDown({300, 300});
        Input::PointerUp();
    });
    EXPECT_EQ(record.downs, 1);
    ASSERT_EQ(record.holds.size(), 1u);
    EXPECT_FLOAT_EQ(record.holds[0].disProp, 0);
    ExpectNear(record.holds[0].dir, {0, 0, 0});
    EXPECT_EQ(record.ups, 1);
    EXPECT_TRUE(BaseShown(stick));
    w.Step();
    EXPECT_FALSE(BaseShown(stick));
    EXPECT_EQ(record.holds.size(), 1u);
}

TEST_F(JoyStickTest, ADragBeyondTheRimStopsTheKnobThere) {
    JoyStickInPutManager& stick = MakeJoyStick();
    Press(400, 400);
    Drag(700, 800);  // 500 px away, at (0.6, 0.8)
    const JoyStickInfo& info = record.holds.back();
    EXPECT_FLOAT_EQ(info.disProp, 1);
    ExpectNear(info.dir, {0.6f, 0, 0.8f});
    // Knob offset 180 px along the drag: (108, 144) from the base's centre.
    ExpectNear(stick.circle->transform().localPosition(), {108 + 60, 144 + 60, 0});
}

TEST_F(JoyStickTest, GetJoyStickInfoIsEmptyWithoutATouch) {
    JoyStickInPutManager& stick = MakeJoyStick();
    StepWith([] { Input::PointerMove({900, 900}); });
    const JoyStickInfo info = stick.GetJoyStickInfo();
    ExpectNear(info.dir, {0, 0, 0});
    EXPECT_FLOAT_EQ(info.disProp, 0);
    EXPECT_TRUE(record.holds.empty());
}

TEST_F(JoyStickTest, APressOnTheUiIsNoTouchButItsReleaseIsReported) {
    JoyStickInPutManager& stick = MakeJoyStick();
    MakeButton({100, 100}, {200, 100});
    Press(150, 150);
    EXPECT_EQ(record.downs, 0);
    EXPECT_FALSE(JoyStick::IsTouch);
    EXPECT_FALSE(BaseShown(stick));
    EXPECT_TRUE(record.holds.empty());
    Drag(600, 600);
    EXPECT_TRUE(record.holds.empty());
    Release();
    EXPECT_EQ(record.ups, 1);
}

TEST_F(JoyStickTest, OnlyActiveHitTestableImagesCountAsUi) {
    MakeJoyStick();
    platform::Image& button = MakeButton({100, 100}, {200, 100});
    struct UICase {
        const char* what;
        Vector2 point;
        std::function<void()> change;
        bool overUi;
    };
    const UICase cases[] = {
        {"inside", {150, 150}, [] {}, true},
        {"on the edge", {300, 200}, [] {}, true},
        {"beside", {301, 150}, [] {}, false},
        {"not a raycast target", {150, 150}, [&] { button.raycastTarget = false; }, false},
        {"inactive", {150, 150}, [&] { button.raycastTarget = true; button.gameObject().SetActive(false); }, false},
        {"disabled", {150, 150}, [&] { button.gameObject().SetActive(true); button.SetEnabled(false); }, false},
        {"enabled again", {150, 150}, [&] { button.SetEnabled(true); }, true},
    };
    for (const UICase& c : cases) {
        c.change();
        EXPECT_EQ(JoyStickInPutManager::IsPointerOverUIObject(c.point), c.overUi) << c.what;
    }
}

TEST_F(JoyStickTest, TheJoystickOwnImagesAreNotUiUnderTheFinger) {
    JoyStickInPutManager& stick = MakeJoyStick();
    Press(500, 800);
    ASSERT_TRUE(BaseShown(stick));
    EXPECT_FALSE(JoyStickInPutManager::IsPointerOverUIObject({500, 800}));
    Release();
    Press(510, 790);  // a new press right over where the base was
    EXPECT_EQ(record.downs, 2);
}

TEST_F(JoyStickTest, ARectangleScaledLikeACanvasConvertsTheTouchPoint) {
    platform::GameObject& canvas = w.world().CreateGameObject("Canvas");
    canvas.transform().SetLocalScale({0.5f, 0.5f, 1});
    JoyStickInPutManager& stick = MakeJoyStick();
    stick.transform().SetParent(&canvas.transform(), false);
    Press(500, 800);
    // The touch at (500, 800) pixels is (1000, 1600) in the half-scale canvas's units.
    ExpectNear(stick.BG->transform().localPosition(), {1000 - 180, 1600 - 180, 0});
}

TEST_F(JoyStickTest, WithOpenTouchOffPressAndReleaseFireButNoHoldAndNoBase) {
    JoyStickInPutManager& stick = MakeJoyStick(false);
    Press(500, 800);
    Drag(600, 900);
    Release();
    EXPECT_EQ(record.downs, 1);
    EXPECT_EQ(record.ups, 1);
    EXPECT_TRUE(record.holds.empty());
    EXPECT_FALSE(BaseShown(stick));
}

TEST_F(JoyStickTest, APauseReleasesTheTouchOnceAndANewPressIsNeededAfterwards) {
    JoyStickInPutManager& stick = MakeJoyStick();
    Press(500, 800);
    ASSERT_EQ(record.downs, 1);
    GameManager::instance().gameState = GameState::Pause;
    Drag(550, 800);
    EXPECT_EQ(record.ups, 1);
    EXPECT_FALSE(JoyStick::IsTouch);
    EXPECT_FALSE(BaseShown(stick));
    const std::size_t holds = record.holds.size();
    w.StepFrames(5);
    EXPECT_EQ(record.ups, 1);

    GameManager::instance().gameState = GameState::Play;
    Drag(600, 800);  // the finger is still down, but that touch is over
    w.StepFrames(3);
    EXPECT_EQ(record.holds.size(), holds);
    EXPECT_FALSE(BaseShown(stick));
    EXPECT_EQ(record.downs, 1);

    Release();
    Press(200, 200);
    EXPECT_EQ(record.downs, 2);
    EXPECT_TRUE(BaseShown(stick));
}

TEST_F(JoyStickTest, NothingHappensOutsidePlay) {
    for (GameState state : {GameState::None, GameState::Pause}) {
        JoyStickInPutManager& stick = MakeJoyStick();
        GameManager::instance().gameState = state;
        Press(500, 800);
        Release();
        EXPECT_EQ(record.downs, 0);
        EXPECT_EQ(record.ups, 0);
        EXPECT_FALSE(BaseShown(stick));
        platform::GameObject::Destroy(stick.gameObject());
        GameManager::instance().gameState = GameState::Play;
        w.Step();
    }
}

// ---- The events' listener lists.

TEST(JoyStickEventTest, FiresEveryListenerInOrderAndNothingWithoutListeners) {
    JoyStickEvent<int> event;
    event.Fire(1);
    std::vector<int> calls;
    int a = 0;
    int b = 0;
    event.Add(&a, [&](int v) { calls.push_back(v); });
    event.Add(&b, [&](int v) { calls.push_back(v * 10); });
    event.Add(&a, {});  // an empty handler is not kept
    EXPECT_EQ(event.Count(), 2u);
    event.Fire(2);
    EXPECT_EQ(calls, (std::vector<int>{2, 20}));
    event.Remove(&a);
    event.Fire(3);
    EXPECT_EQ(calls, (std::vector<int>{2, 20, 30}));
    event.Clear();
    event.Fire(4);
    EXPECT_EQ(event.Count(), 0u);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(JoyStickEventTest, ListenersMayChangeTheListWhileItFires) {
    JoyStickEvent<> event;
    int a = 0;
    int b = 0;
    int c = 0;
    std::vector<char> calls;
    event.Add(&a, [&] {
        calls.push_back('a');
        event.Remove(&a);  // itself
        event.Remove(&b);  // one not yet called
        event.Add(&c, [&] { calls.push_back('c'); });
    });
    event.Add(&b, [&] { calls.push_back('b'); });
    event.Fire();
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    EXPECT_EQ(event.Count(), 1u);
    event.Fire();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'c'}));
}

TEST(JoyStickEventTest, AListenerAddedAndRemovedWhileFiringIsNeverCalled) {
    JoyStickEvent<> event;
    int a = 0;
    int b = 0;
    int bCalls = 0;
    event.Add(&a, [&] {
        event.Add(&b, [&] { ++bCalls; });
        event.Remove(&b);
    });
    event.Fire();
    event.Fire();
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(event.Count(), 1u);
}

}  // namespace joysticktest
