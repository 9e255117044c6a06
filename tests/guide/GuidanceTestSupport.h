// Test helpers for the tutorial's highlights: the UI below "Main" as the game has it (a root canvas with the
// panel layer Middle_0 and, drawn after it, the front layer holding the veil and the hand), buttons that count
// their clicks, and the pointer fed one frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "guide/CircleGuidance.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/Material.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace guidancetest {

using platform::GameObject;
using platform::Vector2;

struct CountedButton {
    platform::Button* button = nullptr;
    int clicks = 0;
};

class GuidanceScene {
public:
    explicit GuidanceScene(Vector2 screen = {1080, 1920}) {
        platform::Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        main = &world().CreateGameObject("Main");
        GameObject& panel = world().CreateGameObject("UIPanel", &main->transform());
        canvasObject = &world().CreateGameObject("Canvas", &panel.transform());
        canvas = &canvasObject->AddComponent<platform::Canvas>();
        middle = &Layer("Middle_0");
        front = &Layer("Front");

        GameObject& veil = world().CreateGameObject("circleGuidanceImg", &front->transform());
        veil.AddComponent<platform::RectTransform>().Stretch();
        veilImage = &veil.AddComponent<platform::Image>();
        veilImage->sprite = "ui/white";
        veil.SetActive(false);
        overlay = &veil.AddComponent<CircleGuidance>();
        overlay->canvas = canvas;

        hand = &world().CreateGameObject("hand", &front->transform());
        auto& handRect = hand->AddComponent<platform::RectTransform>();
        handRect.sizeDelta = {128, 128};
        handRect.pivot = {0.22f, 0.884f};
        hand->AddComponent<platform::Image>().raycastTarget = false;
        hand->SetActive(false);
    }

    platform::World& world() { return test_.world(); }
    test::TestWorld& test() { return test_; }
    platform::Material& veilMaterial() { return veilImage->material; }

    // A layer node stretched over the canvas.
    GameObject& Layer(const std::string& name) {
        GameObject& layer = world().CreateGameObject(name, &canvasObject->transform());
        layer.AddComponent<platform::RectTransform>().Stretch();
        return layer;
    }
    // A rectangle centred at `center` of its parent (a layer: canvas units), pivot in the middle.
    platform::RectTransform& Box(const std::string& name, Vector2 center, Vector2 size, GameObject* parent) {
        GameObject& g = world().CreateGameObject(name, &parent->transform());
        auto& rect = g.AddComponent<platform::RectTransform>();
        rect.sizeDelta = size;
        rect.pivot = {0.5f, 0.5f};
        g.transform().SetLocalPosition({center.x, center.y, 0});
        return rect;
    }
    // An image with a button on it, counting its clicks.
    CountedButton& ButtonBox(const std::string& name, Vector2 center, Vector2 size, GameObject* parent) {
        GameObject& g = Box(name, center, size, parent).gameObject();
        g.AddComponent<platform::Image>();
        auto counted = std::make_unique<CountedButton>();
        counted->button = &g.AddComponent<platform::Button>();
        counted->button->onClick.AddListener([c = counted.get()] { ++c->clicks; });
        buttons_.push_back(std::move(counted));
        return *buttons_.back();
    }

    void Step(int frames = 1) { test_.StepFrames(frames); }
    void StepWith(std::function<void()> feed) {
        world().RunOnce(platform::FramePhase::PollInput, std::move(feed));
        test_.Step();
    }
    void Tap(Vector2 p) {
        StepWith([p] { platform::Input::PointerDown(p); });
        StepWith([] { platform::Input::PointerUp(); });
    }

    GameObject* main = nullptr;
    GameObject* canvasObject = nullptr;
    platform::Canvas* canvas = nullptr;
    GameObject* middle = nullptr;
    GameObject* front = nullptr;
    platform::Image* veilImage = nullptr;
    CircleGuidance* overlay = nullptr;
    GameObject* hand = nullptr;

private:
    test::TestWorld test_;
    std::vector<std::unique_ptr<CountedButton>> buttons_;
};

}  // namespace guidancetest
