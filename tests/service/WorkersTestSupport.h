// Test helpers for the workers and the wine stations: a small bar on a walkable floor, built through BarManager as
// the game builds it, with a player, waiters, stations, wine seats and seated guests made to order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "bar/PartsTestSupport.h"
#include "framework/LogCapture.h"
#include "guide/GuideManager.h"
#include "platform/scene/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Text.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Slider.h"
#include "platform/scene/World.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/Waiter.h"
#include "service/Wine.h"
#include "service/WineSystem.h"
#include "support/Paths.h"
#include "support/TempFolder.h"

namespace workerstest {

using platform::GameObject;
using platform::Vector3;

// A guest already seated and waiting for `wineId` at a seat (what the guest's own walk and order would lead to).
class SeatedGuest : public Guest {
public:
    void SeatWaiting(std::int32_t id, std::int32_t wineId, PartInfo* seat) {
        guestId = id;
        guestState_ = GuestState::Sit;
        guestIntention_ = GuestIntention::GoToWine;
        wineInfo_ = WineInfo::OfId(wineId);
        isHasWine_ = false;
        partInfo_ = seat;
    }
};

// Ticks the bar the way the game's frame does, during the world's update phase.
class BarTicker : public platform::Component {
public:
    void Update() override {
        if (BarManager::HasInstance()) BarManager::instance().OnUpdate();
    }
};

// A resources root of its own: plain bottles and seat boxes.
class WorkersResources {
public:
    WorkersResources() {
        for (int id = 1; id <= 3; ++id) {
            const std::string name = "wine" + std::to_string(id);
            Write("Res/Prefab/Wine/" + name + ".json", R"({"name": ")" + name + R"(", "components": []})");
        }
        Write("Res/Prefab/Gold/LimitedGoldBox.json",
              R"({"name": "LimitedGoldBox", "components": [{"type": "LimitedGoldBox"}]})");
        platform::Resources::SetRoot(root_);
    }
    ~WorkersResources() { platform::Resources::SetRoot({}); }
    WorkersResources(const WorkersResources&) = delete;
    WorkersResources& operator=(const WorkersResources&) = delete;

private:
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    test::TempFolder folder_{"workers"};
    std::filesystem::path root_ = folder_.path();
};

struct WorkerParts {
    Worker* worker = nullptr;
    GameObject* tray = nullptr;
    platform::Slider* progress = nullptr;
    platform::Text* progressValue = nullptr;
    platform::Animator* animator = nullptr;
    platform::NavMeshAgent* agent = nullptr;
};

class WorkersTest : public partstest::PartsTest {
protected:
    static constexpr float kFrame = test::TestWorld::kFrame;

    void SetUp() override {
        LoadTables();
        world_.world().registry().Register<LimitedGoldBox>("LimitedGoldBox");
        // Every guide step done: the player serves, stations are shown as their part says.
        ASSERT_TRUE(GuideManager::instance().FromJsonText(
            R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
            R"("UpgradePlayer":2,"UpgradeWorker":2})"));
        GameObject& floor = world().CreateGameObject("Floor");
        floor.transform().SetPosition({0, -0.05f, 0});
        floor.AddComponent<platform::NavWalkable>().size = {20, 0.1f, 20};
        GameObject& barObject = world().CreateGameObject("Bar");
        bar_ = &barObject.AddComponent<Bar>();
    }

    platform::World& world() { return world_.world(); }

    // Body, collider on the worker's layer, animator, agent, a tray with four spots and the progress bar (hidden).
    template <typename T>
    T& MakeWorker(const std::string& name, const std::string& layer, Vector3 at) {
        GameObject& object = world().CreateGameObject(name);
        object.SetLayer(layer);
        object.transform().SetPosition(at);
        object.AddComponent<platform::SphereCollider>().radius = 0.3f;
        object.AddComponent<platform::Animator>();
        object.AddComponent<platform::NavMeshAgent>();
        T& worker = object.AddComponent<T>();
        GameObject& tray = world().CreateGameObject("Tray", &object.transform());
        tray.transform().SetLocalPosition({0, 1, 0.4f});
        const Vector3 spots[4] = {{-0.1f, 0, -0.1f}, {0.1f, 0, -0.1f}, {-0.1f, 0, 0.1f}, {0.1f, 0, 0.1f}};
        for (int i = 0; i < 4; ++i) {
            GameObject& spot = world().CreateGameObject("Spot" + std::to_string(i), &tray.transform());
            spot.transform().SetLocalPosition(spots[i]);
        }
        tray.SetActive(false);
        worker.trayObj = &tray;
        GameObject& canvas = world().CreateGameObject("Canvas", &object.transform());
        GameObject& progress = world().CreateGameObject("progress", &canvas.transform());
        progress.AddComponent<platform::Slider>();
        GameObject& text = world().CreateGameObject("progressValue", &progress.transform());
        text.AddComponent<platform::Text>();
        progress.SetActive(false);
        return worker;
    }

    Player& AddPlayer(Vector3 at = {0, 0, 0}) {
        Player& player = MakeWorker<Player>("Player", "Player", at);
        bar_->player = &player;
        return player;
    }
    Waiter& AddWaiter(Vector3 at) {
        Waiter& waiter = MakeWorker<Waiter>("Waiter" + std::to_string(bar_->waiters.size()), "Waiter", at);
        waiter.gameObject().SetActive(false);  // not hired yet
        bar_->waiters.push_back(&waiter);
        return waiter;
    }
    // A station whose pick-up centre stands `centerOffset` from it; locked until the bar says otherwise.
    Wine& AddStation(std::int32_t id, Vector3 at, Vector3 centerOffset = {0, 0, 0}) {
        GameObject& object = world().CreateGameObject("Wine" + std::to_string(id));
        object.transform().SetPosition(at);
        Wine& wine = object.AddComponent<Wine>();
        wine.TemplateId = id;
        GameObject& model = world().CreateGameObject("Model", &object.transform());
        GameObject& center = world().CreateGameObject("Center", &object.transform());
        center.transform().SetLocalPosition(centerOffset);
        wine.wineModel = &model.transform();
        wine.scangeCenter = &center.transform();
        if (bar_->wines.size() < static_cast<std::size_t>(id)) bar_->wines.resize(static_cast<std::size_t>(id), nullptr);
        bar_->wines[static_cast<std::size_t>(id) - 1] = &wine;
        return wine;
    }
    WineSeat& AddWineSeat(Vector3 at) {
        GameObject& object = world().CreateGameObject("WineSeat" + std::to_string(bar_->wineSeats.size() + 1));
        object.transform().SetPosition(at);
        WineSeat& seat = object.AddComponent<WineSeat>();
        seat.TemplateId = static_cast<std::int32_t>(bar_->wineSeats.size()) + 1;
        bar_->wineSeats.push_back(&seat);
        return seat;
    }
    // A guest seated at wine seat `seatId`, waiting for `wineId`, with a guest collider, known to the guest manager.
    SeatedGuest& AddSeatedGuest(std::int32_t guestId, std::int32_t seatId, std::int32_t wineId) {
        WineSeat* seat = bar_->wineSeats.at(static_cast<std::size_t>(seatId) - 1);
        GameObject& object = world().CreateGameObject("Guest" + std::to_string(guestId));
        object.SetLayer("Guest");
        object.transform().SetPosition(seat->transform().position());
        object.AddComponent<platform::SphereCollider>().radius = 0.3f;
        SeatedGuest& guest = object.AddComponent<SeatedGuest>();
        GameObject& point = world().CreateGameObject("winePoint", &object.transform());
        guest.winePoint = &point.transform();
        guest.SeatWaiting(guestId, wineId, wineSystem().seatPart().GetPartInfo(seatId));
        GuestManager::instance().guests.push_back(&guest);
        return guest;
    }
    // Books the guest's order in the order book with the wine it waits for.
    std::shared_ptr<OrderInfo> BookOrder(SeatedGuest& guest) {
        PartInfo* seat = guest.partInfo();
        EXPECT_NE(seat, nullptr);
        const std::vector<WineInfo>& menu = wineSystem().winePart().wineMenu();
        if (std::find(menu.begin(), menu.end(), guest.wineInfo()) == menu.end())
            BarManager::instance().UnlockWine(guest.wineInfo().id);
        // The book draws the wine from the menu; a draw of another wine is taken back and drawn again.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (wineSystem().AddWineOrder(guest.guestId, *seat).id == guest.wineInfo().id) break;
            wineSystem().CompleteWineOrder(guest.guestId);
        }
        auto it = wineSystem().allWineOrderInfos().find(guest.guestId);
        EXPECT_NE(it, wineSystem().allWineOrderInfos().end());
        return it == wineSystem().allWineOrderInfos().end() ? nullptr : it->second;
    }

    // Builds the bar as the game does: systems, the player and the hired waiters started.
    void BuildBar() {
        if (platform::GameObject::Find("Ticker") == nullptr)
            world().CreateGameObject("Ticker").AddComponent<BarTicker>();
        BarManager::instance().OnInit();
    }
    WineSystem& wineSystem() { return *BarManager::instance().wineSystem(); }
    PropSystem& props() { return *BarManager::instance().propSystem(); }

    static WorkerParts PartsOf(Worker& worker) {
        WorkerParts parts;
        parts.worker = &worker;
        parts.tray = worker.trayObj;
        parts.progress = worker.progressBar();
        parts.progressValue = worker.progressText();
        parts.animator = worker.workerAnimator();
        parts.agent = worker.workerAgent();
        return parts;
    }
    static std::vector<std::int32_t> TrayIds(const Worker& worker) {
        std::vector<std::int32_t> ids;
        for (const WineObjInfo& info : worker.wineObjInfos) ids.push_back(info.id);
        return ids;
    }
    void Frames(int count) { world_.StepFrames(count); }
    // Steps until the condition holds or the frames run out; true if it held.
    template <typename Condition>
    bool StepUntil(Condition condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            world_.Step();
        }
        return condition();
    }

    WorkersResources resources_;
    Bar* bar_ = nullptr;
};

}  // namespace workerstest
