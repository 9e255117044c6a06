// A small UI scene for widget tests: a root canvas on the reference screen, rectangles placed by their lower-left
// corner in canvas units, and the primary pointer fed one frame at a time as a backend would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/ui/Canvas.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace uitest {

using platform::GameObject;
using platform::Rect;
using platform::RectTransform;
using platform::Vector2;

class UIScene {
public:
    UIScene() {
        platform::Screen::SetSize(1080, 1920);
        canvasObject = &w.world().CreateGameObject("Canvas");
        canvas = &canvasObject->AddComponent<platform::Canvas>();
    }

    platform::World& world() { return w.world(); }

    // A rectangle with its lower-left corner at `at` in its parent's rectangle (default anchors and pivot).
    RectTransform& Box(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr) {
        GameObject& g = w.world().CreateGameObject(name, &(parent != nullptr ? *parent : *canvasObject).transform());
        g.transform().SetLocalPosition({at.x, at.y, 0});
        RectTransform& rect = g.AddComponent<RectTransform>();
        rect.sizeDelta = size;
        return rect;
    }
    // The same with an Image that takes hits.
    platform::Image& ImageBox(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr) {
        return Box(name, at, size, parent).gameObject().AddComponent<platform::Image>();
    }

    void Step() { w.Step(); }
    void Frames(int n) { w.StepFrames(n); }
    void StepWith(std::function<void()> feed) {
        w.world().RunOnce(platform::FramePhase::PollInput, std::move(feed));
        w.Step();
    }
    void Press(Vector2 p) { StepWith([p] { platform::Input::PointerDown(p); }); }
    void Move(Vector2 p) { StepWith([p] { platform::Input::PointerMove(p); }); }
    void Release() { StepWith([] { platform::Input::PointerUp(); }); }
    void Tap(Vector2 p) {
        Press(p);
        Release();
    }

    test::TestWorld w;
    GameObject* canvasObject = nullptr;
    platform::Canvas* canvas = nullptr;
};

inline void ExpectRectNear(const Rect& actual, const Rect& expected, const std::string& what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.min.x, expected.min.x, tolerance) << what;
    EXPECT_NEAR(actual.min.y, expected.min.y, tolerance) << what;
    EXPECT_NEAR(actual.max.x, expected.max.x, tolerance) << what;
    EXPECT_NEAR(actual.max.y, expected.max.y, tolerance) << what;
}

}  // namespace uitest
