// Test helpers for guests: a small bar on a walkable floor (wine seats, dance seats, checkout box, spawn and check
// points, a main camera) built by the bar manager as the game does, the guest templates, and stepping helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "bar/PartsTestSupport.h"
#include "framework/Core.h"
#include "guide/GuideManager.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/EngineComponents.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/WineSystem.h"
#include "support/Paths.h"

namespace gueststest {

inline constexpr int kWineSeatCount = 4;
inline constexpr int kDanceSeatCount = 2;

// Runs the guests each frame in the Update phase, as the game's manager does while playing.
class GuestTestDriver : public platform::Component {
public:
    void Update() override {
        BarManager::instance().OnUpdate();
        GuestManager::instance().OnUpdate();
    }
};

// What the bar starts with: the unlocked seats and wines, and the guide's two gating steps.
struct GuestBarSetup {
    std::set<int> wineSeats{1, 2, 3, 4};
    std::set<int> danceSeats{};
    std::set<int> wines{1};
    GuideState drinkWine = GuideState::Finish;
    GuideState unlockChair = GuideState::Finish;
    bool guestTemplates = true;  // false: the resources lack the guest templates
};

// {"1":{"id":1,"isUnlock":true},...} for ids 1..count.
inline std::string GuestPartEntry(int count, const std::set<int>& unlocked) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    for (int id = 1; id <= count; ++id)
        entry[std::to_string(id)] = {{"id", id}, {"isUnlock", unlocked.contains(id)}};
    return entry.dump();
}

inline nlohmann::ordered_json GuestSceneJson() {
    using Json = nlohmann::ordered_json;
    Json wineSeats = Json::array();
    Json wineSeatRefs = Json::array();
    for (int id = 1; id <= kWineSeatCount; ++id) {
        const std::string name = "WineSeat" + std::to_string(id);
        wineSeats.push_back({{"name", name},
                             {"position", {-4.5 + 3.0 * (id - 1), 0, 3}},
                             {"rotation", {0, 180, 0}},
                             {"active", false},
                             {"components", {{{"type", "WineSeat"}, {"TemplateId", id}}}}});
        wineSeatRefs.push_back("WineSeats/" + name);
    }
    Json danceSeats = Json::array();
    Json danceSeatRefs = Json::array();
    for (int id = 1; id <= kDanceSeatCount; ++id) {
        const std::string name = "DanceSeat" + std::to_string(id);
        danceSeats.push_back({{"name", name},
                              {"position", {-2.0 + 4.0 * (id - 1), 0, 7}},
                              {"active", false},
                              {"components", {{{"type", "DanceSeat"}, {"TemplateId", id}}}}});
        danceSeatRefs.push_back("DanceSeats/" + name);
    }
    Json bar = {{"type", "Bar"},
                {"wineSeats", wineSeatRefs},
                {"danceSeats", danceSeatRefs},
                {"guestBornPoint", "BornPoint"},
                {"checkPoint", "CheckPoint"},
                {"checkOutGoldBox", "CheckOut"}};
    return Json{{"objects",
                 {{{"name", "Floor"},
                   {"components", {{{"type", "NavWalkable"}, {"center", {0, -0.05, 0}}, {"size", {24, 0.1, 24}}}}}},
                  {{"name", "Main Camera"},
                   {"position", {0, 12, -12}},
                   {"rotation", {45, 0, 0}},
                   {"components", {{{"type", "Camera"}}}}},
                  {{"name", "Bar"}, {"components", {bar}}},
                  {{"name", "WineSeats"}, {"children", wineSeats}},
                  {{"name", "DanceSeats"}, {"children", danceSeats}},
                  {{"name", "BornPoint"}, {"position", {0, 0, -8}}},
                  {{"name", "CheckPoint"}, {"position", {6, 0, -4}}},
                  {{"name", "CheckOut"}, {"position", {7.5, 0, -4}}, {"components", {{{"type", "InfiniteGoldBox"}}}}}}}};
}

class GuestSceneTest : public partstest::PartsTest {
protected:
    static constexpr float kFrame = test::TestWorld::kFrame;

    // Builds the bar as the game does, lets the unlocked seats grow in and get their boxes, then starts the guests.
    void StartBar(const GuestBarSetup& setup = {}) {
        LoadTables();
        ComposeResources(setup.guestTemplates);
        Framework::Core::instance();  // drains the timers' calls, such as a dance seat's box
        platform::ComponentRegistry& registry = world_.world().registry();
        platform::RegisterEngineComponents(registry);
        registry.Register<platform::Camera>("Camera");
        registry.Register<platform::Image>("Image");
        registry.Register<Bar>("Bar");
        registry.Register<Guest>("Guest");
        registry.Register<WineSeat>("WineSeat");
        registry.Register<DanceSeat>("DanceSeat");
        registry.Register<GoldBase>("GoldBase");
        registry.Register<InfiniteGoldBox>("InfiniteGoldBox");
        registry.Register<LimitedGoldBox>("LimitedGoldBox");

        ASSERT_TRUE(store().SetString(WineSystem::kWineSeatTag, GuestPartEntry(kWineSeatCount, setup.wineSeats)));
        ASSERT_TRUE(store().SetString(DanceSystem::kDanceSeatTag, GuestPartEntry(kDanceSeatCount, setup.danceSeats)));
        ASSERT_TRUE(store().SetString(WineSystem::kWineTag, GuestPartEntry(3, setup.wines)));
        nlohmann::ordered_json guide = nlohmann::ordered_json::object();
        for (const char* step : GuideDefine::kStepOrder) guide[step] = 0;
        guide[GuideDefine::DrinkWine] = static_cast<int>(setup.drinkWine);
        guide[GuideDefine::UnlockChair] = static_cast<int>(setup.unlockChair);
        ASSERT_TRUE(GuideManager::instance().FromJsonText(guide.dump()));

        const platform::LoadResult loaded = world_.world().LoadSceneJson(GuestSceneJson(), "guest test scene");
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_TRUE(platform::NavigationSystem::Of(world_.world()).Build());
        BarManager::instance().OnInit();
        ASSERT_NE(BarManager::instance().bar(), nullptr);
        world_.StepFrames(60);  // seats grow in, then their boxes come
        for (int id : setup.wineSeats) ASSERT_NE(TheBar().wineSeats[id - 1]->goldBox, nullptr) << "wine seat " << id;
        for (int id : setup.danceSeats) ASSERT_NE(TheBar().danceSeats[id - 1]->goldBox, nullptr) << "dance seat " << id;

        GuestManager::instance().OnInit();
        world_.world().CreateGameObject("GuestDriver").AddComponent<GuestTestDriver>();
    }

    // The shipped gold and bottle templates and the atlases beside the guest fixtures, in one resources folder.
    void ComposeResources(bool guestTemplates) {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(dir_.path()) / "res";
        const auto copy = [&](const fs::path& from, const char* folder) {
            fs::create_directories(root / "Res/Prefab" / folder);
            fs::copy(from / "Res/Prefab" / folder, root / "Res/Prefab" / folder, fs::copy_options::recursive);
        };
        copy(test::ShippedResDir(), "Gold");
        copy(test::ShippedResDir(), "Wine");
        fs::copy(test::ShippedResDir() / "SpriteAtlas", root / "SpriteAtlas", fs::copy_options::recursive);
        if (guestTemplates) copy(test::FixturesDir() / "res", "Guest");
        root_.emplace(root);
    }

    void Step(int frames = 1) { world_.StepFrames(frames); }
    // Steps until the condition holds; false after `seconds` of game time without it.
    bool RunUntil(const std::function<bool()>& condition, float seconds) {
        const int frames = static_cast<int>(seconds / kFrame);
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            world_.Step();
        }
        return condition();
    }

    static Bar& TheBar() { return *BarManager::instance().bar(); }
    static GuestManager& Guests() { return GuestManager::instance(); }
    static WineSystem& Book() { return *BarManager::instance().wineSystem(); }
    static SeatPart& WineSeatPart() { return BarManager::instance().wineSystem()->seatPart(); }
    static SeatPart& DanceSeatPart() { return BarManager::instance().danceSystem()->seatPart(); }
    static PropSystem& Props() { return *BarManager::instance().propSystem(); }
    static WineSeat& WineSeatOf(const Guest& guest) { return *TheBar().wineSeats[guest.partInfo()->id - 1]; }
    static DanceSeat& DanceSeatOf(const Guest& guest) { return *TheBar().danceSeats[guest.partInfo()->id - 1]; }
    static std::size_t CheckOutPieces() { return TheBar().checkOutGoldBox->goldBases.size(); }
    static float DistanceTo(const Guest& guest, const platform::Transform& target) {
        return (guest.transform().position() - target.position()).Magnitude();
    }
    static bool IsFree(const SeatPart& part, int id) {
        for (const PartInfo* seat : part.freeSeat())
            if (seat->id == id) return true;
        return false;
    }

    // A spawned guest seated at its wine seat with an open order.
    Guest* SeatedGuest() {
        Guest* guest = Guests().AddGuest();
        if (guest == nullptr) return nullptr;
        if (!RunUntil([&] { return guest->guestState() == GuestState::Sit; }, 20.0f)) return nullptr;
        return guest;
    }
    // A bottle of that wine from the pool, offered as a worker would.
    bool Serve(Guest& guest, std::int32_t wineId, bool isTips = true) {
        platform::GameObject* bottle = Props().GetWine(wineId);
        if (bottle == nullptr) bottle = &world_.world().CreateGameObject("bottle" + std::to_string(wineId));
        return guest.GotWine(WineObjInfo(wineId, bottle, {}), isTips);
    }

    std::optional<test::ResourcesRoot> root_;
};

}  // namespace gueststest
