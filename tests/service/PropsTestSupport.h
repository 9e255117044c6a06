// Test helpers for the bar's props: a small bar (checkout box, seats, dance seats, plots, camera) built and started
// as the game does, with the shipped templates, and shortcuts to the gold, the guide and the unlock sound.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/PartsTestSupport.h"
#include "framework/Core.h"
#include "framework/SoundSystem.h"
#include "guide/GuideManager.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/EngineComponents.h"
#include "platform/scene/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/PlotSystem.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/WineSystem.h"
#include "support/Paths.h"

namespace propstest {

// Frames of 1/60 s: a little short of and a little past the half-second tweens and delays.
inline constexpr int kJustBeforeHalf = 27;
inline constexpr int kJustAfterHalf = 33;

inline void ExpectNearVector(platform::Vector3 actual, platform::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PropsTest : public partstest::PartsTest {
protected:
    static constexpr int kWineSeats = 6;  // the fresh game unlocks the first four
    static constexpr int kDanceSeats = 2;
    static constexpr int kPlots = 3;

    void SetUp() override {
        Framework::Core::instance();  // the one-shot delays run through its queue
        LoadTables();
        platform::ComponentRegistry& registry = world_.world().registry();
        platform::RegisterEngineComponents(registry);
        registry.Register<GoldBase>("GoldBase");
        registry.Register<InfiniteGoldBox>("InfiniteGoldBox");
        registry.Register<LimitedGoldBox>("LimitedGoldBox");
        registry.Register<ArrowBase>("ArrowBase");
        registry.Register<WineSeat>("WineSeat");
        registry.Register<DanceSeat>("DanceSeat");
        registry.Register<Plot>("Plot");
    }

    platform::GameObject& Object(const std::string& name, platform::GameObject* parent = nullptr) {
        return world_.world().CreateGameObject(name, parent != nullptr ? &parent->transform() : nullptr);
    }
    template <typename T>
    T& Model(platform::GameObject& parent, const std::string& name, int id) {
        platform::GameObject& object = Object(name, &parent);
        object.SetActive(false);
        T& model = object.AddComponent<T>();
        model.TemplateId = id;
        return model;
    }

    // The bar's objects; the seats and plots stand apart along x, the checkout box at kCheckoutPos.
    void BuildBar() {
        platform::GameObject& root = Object("Bar");
        bar_ = &root.AddComponent<Bar>();
        for (int i = 1; i <= kWineSeats; ++i) {
            WineSeat& seat = Model<WineSeat>(root, "WineSeat" + std::to_string(i), i);
            seat.transform().SetPosition({static_cast<float>(3 * i), 0, 5});
            bar_->wineSeats.push_back(&seat);
        }
        for (int i = 1; i <= kDanceSeats; ++i) {
            DanceSeat& seat = Model<DanceSeat>(root, "DanceSeat" + std::to_string(i), i);
            seat.transform().SetPosition({static_cast<float>(3 * i), 0, -5});
            Object("Spot", &seat.gameObject()).transform().SetLocalPosition({0.5f, 0.2f, 0});
            bar_->danceSeats.push_back(&seat);
        }
        for (int i = 1; i <= kPlots; ++i) {
            Plot& plot = Model<Plot>(root, "Plot" + std::to_string(i), i);
            plot.transform().SetPosition({static_cast<float>(4 * i), 0, 10});
            bar_->plots.push_back(&plot);
        }
        platform::GameObject& box = Object("CheckOutBox", &root);
        box.SetLayer("Gold");
        box.transform().SetPosition(kCheckoutPos);
        box.AddComponent<platform::SphereCollider>().radius = 0.4f;
        bar_->checkOutGoldBox = &box.AddComponent<InfiniteGoldBox>();
        camera_ = &Object("Main Camera").AddComponent<platform::Camera>();
        camera_->transform().SetPosition({0, 8, -6});
        camera_->transform().LookAt({0, 0, 2});
    }

    // The start of play as the game runs it, with the sounds ready so that unlock sounds can be seen.
    void StartBar() {
        Framework::SoundSystem::instance().OnInit(nullptr);
        GuideManager::instance().OnInit();
        BarManager::instance().OnInit();
    }

    void BuildAndStart() {
        BuildBar();
        StartBar();
    }

    // The pieces taken out of a box are credited only once the guide's checkout step is under way.
    void AllowCollecting() { GuideManager::instance().SetGuideState(GuideDefine::CheckOut, GuideState::Underway); }

    PropSystem& props() { return *BarManager::instance().propSystem(); }
    SeatPart& wineSeatPart() { return BarManager::instance().wineSystem()->seatPart(); }
    SeatPart& danceSeatPart() { return BarManager::instance().danceSystem()->seatPart(); }

    static bool IsFree(const SeatPart& part, int id) {
        for (const PartInfo* info : part.freeSeat())
            if (info->id == id) return true;
        return false;
    }

    // Unlock sounds playing now.
    static int UnlockSounds() {
        int count = 0;
        for (const Framework::SoundObject* sound : Framework::SoundSystem::instance().soundObjects())
            if (sound->soundInfo.id == SoundDefine::UNLOCK) ++count;
        return count;
    }

    // Where collected gold flies: the camera's viewport point (0.85, 0.9) at the piece's distance.
    platform::Vector3 GoldTarget(platform::Vector3 from) const {
        const float depth = platform::Vector3::Distance(camera_->transform().position(), from);
        return camera_->ScreenToWorldPoint(camera_->ViewportToScreenPoint({0.85f, 0.9f, depth}));
    }

    static constexpr platform::Vector3 kCheckoutPos{2, 0.5f, -1};

    test::ShippedRoot res_;
    Bar* bar_ = nullptr;
    platform::Camera* camera_ = nullptr;
};

}  // namespace propstest
