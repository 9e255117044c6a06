// Building the bar from the stored parts and the guide, the frame order of its step, unlocking by kind, the debug
// gold key, and saving every part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/PartsTestSupport.h"
#include "guide/GuideManager.h"
#include "input/CameraMove.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Transform.h"
#include "service/Cashier.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PlotSystem.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Wine.h"
#include "service/WineSystem.h"
#include "shell/GameManager.h"

namespace {

using platform::GameObject;
using platform::Vector3;

std::vector<std::string>* g_barJournal = nullptr;

void BarJournal(const std::string& entry) {
    if (g_barJournal != nullptr) g_barJournal->push_back(entry);
}

class JournalPlayer : public Player {
public:
    void OnUpdate() override {
        BarJournal("player");
        Player::OnUpdate();
    }
};

class JournalWaiter : public partstest::TestWaiter {
public:
    bool IsAcceptableOrder() override {
        BarJournal("offer " + gameObject().name());
        return TestWaiter::IsAcceptableOrder();
    }
    void OnUpdate() override { BarJournal("waiter " + gameObject().name()); }
};

class JournalWine : public Wine {
public:
    void OnUpdate() override { BarJournal("wine " + std::to_string(TemplateId)); }
};

// A guide record with the given steps Finish and the rest Ready.
std::string BarGuideRecord(std::initializer_list<const char*> finished) {
    platform::Json record = platform::Json::object();
    for (const char* step : GuideDefine::kStepOrder) {
        bool done = false;
        for (const char* f : finished) done = done || std::string(f) == step;
        record[step] = done ? 2 : 0;
    }
    return platform::json::Dump(record);
}

class BarManagerTest : public partstest::PartsTest {
protected:
    static constexpr int kSeats = 6;
    static constexpr int kDanceSeats = 2;
    static constexpr int kPlots = 3;

    void SetUp() override { g_barJournal = &journal_; }
    void TearDown() override { g_barJournal = nullptr; }

    template <typename T>
    T& Child(GameObject& parent, const std::string& name, bool active) {
        GameObject& object = world_.world().CreateGameObject(name, &parent.transform());
        object.SetActive(active);
        return object.AddComponent<T>();
    }
    template <typename T>
    T& Model(GameObject& parent, const std::string& name, int id) {
        T& model = Child<T>(parent, name, false);
        model.TemplateId = id;
        return model;
    }

    // A bar with every kind of object, as the shipped scene lays it out but smaller.
    void BuildScene(int waiterCount = 3, int cashierCount = 2) {
        LoadTables();
        GameObject& root = world_.world().CreateGameObject("Bar");
        bar_ = &root.AddComponent<Bar>();
        bar_->player = &Child<JournalPlayer>(root, "Player", true);
        GameObject& tray = world_.world().CreateGameObject("Tray", &bar_->player->transform());
        for (int i = 0; i < 4; ++i) world_.world().CreateGameObject("Spot" + std::to_string(i), &tray.transform());
        bar_->player->trayObj = &tray;
        for (int i = 0; i < waiterCount; ++i) {
            auto& waiter = Child<JournalWaiter>(root, "Waiter" + std::to_string(i), false);
            waiter.SetCapacity(2);
            bar_->waiters.push_back(&waiter);
        }
        for (int i = 0; i < cashierCount; ++i)
            bar_->cashiers.push_back(&Child<Cashier>(root, "Cashier" + std::to_string(i), false));
        for (int i = 1; i <= kPlots; ++i) bar_->plots.push_back(&Model<Plot>(root, "Plot" + std::to_string(i), i));
        for (int i = 1; i <= 3; ++i) {
            auto& wine = Model<JournalWine>(root, "Wine" + std::to_string(i), i);
            wine.scangeCenter = &world_.world().CreateGameObject("Center", &wine.transform()).transform();
            wine.wineModel = &wine.transform();
            bar_->wines.push_back(&wine);
        }
        for (int i = 1; i <= kSeats; ++i)
            bar_->wineSeats.push_back(&Model<WineSeat>(root, "WineSeat" + std::to_string(i), i));
        for (int i = 1; i <= kDanceSeats; ++i)
            bar_->danceSeats.push_back(&Model<DanceSeat>(root, "DanceSeat" + std::to_string(i), i));
        bar_->upgradeSwitch = &Child<UpgradeSwitch>(root, "UpgradeSwitch", false);
        bar_->guestBornPoint = &world_.world().CreateGameObject("BornPoint", &root.transform()).transform();
        bar_->checkPoint = &world_.world().CreateGameObject("CheckPoint", &root.transform()).transform();
        bar_->checkOutGoldBox = &Child<InfiniteGoldBox>(root, "CheckOutBox", true);
        bar_->leftDoor = &world_.world().CreateGameObject("LeftDoor", &root.transform()).transform();
        bar_->rightDoor = &world_.world().CreateGameObject("RightDoor", &root.transform()).transform();
        camera_ = &world_.world().CreateGameObject("Main Camera").AddComponent<platform::Camera>();
    }

    void StoreGuide(std::initializer_list<const char*> finished) {
        ASSERT_TRUE(store().SetString("Guide", BarGuideRecord(finished)));
    }

    // The start of play as the game runs it.
    void StartBar() {
        GuideManager::instance().OnInit();
        BarManager::instance().OnInit();
    }

    static std::vector<bool> Unlocked(const auto& models) {
        std::vector<bool> unlocked;
        for (const auto* model : models) unlocked.push_back(!model->isLocked);
        return unlocked;
    }
    static std::vector<bool> Shown(const auto& models) {
        std::vector<bool> shown;
        for (const auto* model : models) shown.push_back(model->gameObject().activeSelf());
        return shown;
    }

    Bar* bar_ = nullptr;
    platform::Camera* camera_ = nullptr;
    std::vector<std::string> journal_;
};

TEST_F(BarManagerTest, FreshGameShowsTheStartingItemsAndBindsTheScene) {
    BuildScene();
    StartBar();
    BarManager& manager = BarManager::instance();
    ASSERT_EQ(manager.bar(), bar_);
    EXPECT_EQ(manager.mainCamera(), camera_);
    ASSERT_NE(manager.cameraMove(), nullptr);
    EXPECT_EQ(manager.cameraMove()->Player, &bar_->player->gameObject());
    ASSERT_NE(manager.plotSystem(), nullptr);
    ASSERT_NE(manager.wineSystem(), nullptr);
    ASSERT_NE(manager.danceSystem(), nullptr);
    ASSERT_NE(manager.propSystem(), nullptr);

    EXPECT_EQ(Unlocked(bar_->plots), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Shown(bar_->plots), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Unlocked(bar_->wineSeats), (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(Unlocked(bar_->danceSeats), (std::vector<bool>{false, false}));
    // Before the guide's station step the stations stay as the scene has them.
    EXPECT_EQ(Unlocked(bar_->wines), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Shown(bar_->wines), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(bar_->upgradeSwitch->gameObject().activeSelf());
    EXPECT_FALSE(bar_->player->isLocked);
    // The four-level tables start at result 1: one waiter, one cashier.
    EXPECT_EQ(Unlocked(bar_->waiters), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Unlocked(bar_->cashiers), (std::vector<bool>{true, false}));
}

TEST_F(BarManagerTest, HiredWorkersFollowTheIntegerPartOfTheCountRows) {
    ASSERT_TRUE(tables().LoadUpgradeDataFromText(
        UpgradeType::WaiterCount,
        R"([{"level":0,"result":2.9,"upgradeGold":10,"isMax":false},{"level":1,"result":3,"upgradeGold":0,"isMax":true}])"));
    ASSERT_TRUE(tables().LoadUpgradeDataFromText(
        UpgradeType::CashierCount,
        R"([{"level":0,"result":0,"upgradeGold":10,"isMax":false},{"level":1,"result":1,"upgradeGold":0,"isMax":true}])"));
    BuildScene(3, 2);
    StartBar();
    EXPECT_EQ(Unlocked(bar_->waiters), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Unlocked(bar_->cashiers), (std::vector<bool>{false, false}));
}

TEST_F(BarManagerTest, RestartAfterTheStationStepShowsStoredStationsAndTheUpgradeSwitch) {
    StoreGuide({GuideDefine::DrinkWine, GuideDefine::CheckOut, GuideDefine::OrderWine, GuideDefine::SendWine,
                GuideDefine::UnlockChair, GuideDefine::GotWine, GuideDefine::UpgradePlayer});
    ASSERT_TRUE(store().SetString(
        "WINE", R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":false}})"));
    ASSERT_TRUE(store().SetString("DANCE_SEAT", R"({"1":{"id":1,"isUnlock":false},"2":{"id":2,"isUnlock":true}})"));
    BuildScene();
    StartBar();
    EXPECT_EQ(Unlocked(bar_->wines), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Shown(bar_->wines), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Unlocked(bar_->danceSeats), (std::vector<bool>{false, true}));
    EXPECT_TRUE(bar_->upgradeSwitch->gameObject().activeSelf());
}

TEST_F(BarManagerTest, DoorsSwingOpenOverOneSecond) {
    BuildScene();
    StartBar();
    world_.StepFrames(30);
    EXPECT_NEAR(bar_->leftDoor->localEulerAngles().y, 360.0f - 75.0f, 1.0f);
    world_.StepFrames(40);
    EXPECT_NEAR(bar_->leftDoor->localEulerAngles().y, 360.0f - 150.0f, 0.01f);
    EXPECT_NEAR(bar_->rightDoor->localEulerAngles().y, 150.0f, 0.01f);
}

TEST_F(BarManagerTest, FrameStepHandsOutOrdersBeforeAnybodyMovesAndStationsComeLast) {
    BuildScene(2, 0);
    StartBar();
    journal_.clear();
    BarManager::instance().OnUpdate();
    // Nothing is booked, so no offer is made; the order is player, every waiter, every station.
    EXPECT_EQ(journal_, (std::vector<std::string>{"player", "waiter Waiter0", "waiter Waiter1", "wine 1", "wine 2",
                                                  "wine 3"}));

    PartInfo* seat = BarManager::instance().wineSystem()->seatPart().UseFreeSeat();
    ASSERT_NE(seat, nullptr);
    BarManager::instance().wineSystem()->AddWineOrder(7, *seat);
    journal_.clear();
    BarManager::instance().OnUpdate();
    ASSERT_GE(journal_.size(), 2u);
    EXPECT_EQ(journal_.front(), "offer Waiter0");
    EXPECT_EQ(journal_[1], "player");
}

TEST_F(BarManagerTest, UnlockPartRoutesEachKindToItsPart) {
    BuildScene();
    StartBar();
    BarManager& manager = BarManager::instance();
    manager.UnlockPart(UnlockType::WineSeat, 5);
    manager.UnlockPart(UnlockType::Wine, 2);
    manager.UnlockPart(UnlockType::DanceSeat, 1);
    manager.UnlockPart(UnlockType::Plot, 3);
    manager.UnlockPart(static_cast<UnlockType>(9), 1);
    EXPECT_TRUE(manager.wineSystem()->seatPart().GetPartInfo(5)->isUnlock);
    EXPECT_EQ(manager.wineSystem()->seatPart().GetUnlockCount(), 5);
    EXPECT_TRUE(manager.wineSystem()->winePart().GetPartInfo(2)->isUnlock);
    EXPECT_TRUE(manager.danceSystem()->seatPart().GetPartInfo(1)->isUnlock);
    EXPECT_TRUE(manager.plotSystem()->plotPart().GetPartInfo(3)->isUnlock);
    EXPECT_FALSE(manager.plotSystem()->plotPart().GetPartInfo(2)->isUnlock);
}

TEST_F(BarManagerTest, DebugKeyAddsGoldOnlyWhileTheGameIsInPlay) {
    BuildScene();
    GameManager::instance().OnInit();
    GameManager::instance().gameState = GameState::Play;
    StartBar();
    const int before = Gold();
    world_.world().RunOnce(platform::FramePhase::PollInput, [] { platform::Input::TapKey(platform::Key::F12); });
    // Main is not in this scene: the frame step is driven by hand, as Main would.
    world_.Step();
    GameManager::instance().OnUpdate();
    EXPECT_EQ(Gold(), before + 1000000);

    GameManager::instance().gameState = GameState::Pause;
    world_.world().RunOnce(platform::FramePhase::PollInput, [] { platform::Input::TapKey(platform::Key::F12); });
    world_.Step();
    GameManager::instance().OnUpdate();
    EXPECT_EQ(Gold(), before + 1000000);
}

TEST_F(BarManagerTest, SavingStoresEveryPartOnceTheGuideAllowsIt) {
    StoreGuide({GuideDefine::DrinkWine, GuideDefine::CheckOut, GuideDefine::OrderWine, GuideDefine::SendWine});
    bank().OnInit();  // the save file's path, as at start-up
    BuildScene();
    StartBar();
    BarManager::instance().UnlockPart(UnlockType::DanceSeat, 2);
    ASSERT_TRUE(bank().SaveData());
    for (const char* tag : {"PLOT", "WINE_SEAT", "WINE", "PLAYER", "CASHIER", "WAITER", "DANCE_SEAT"})
        EXPECT_TRUE(store().HasKey(tag)) << tag;
    EXPECT_NE(store().GetString("DANCE_SEAT").find(R"("2":{"id":2,"isUnlock":true})"), std::string::npos);
    // The bar's progress hook now answers for the order book's seats.
    EXPECT_FALSE(bank().barProgress.IsUnlockFirstDesk());
    BarManager::instance().UnlockPart(UnlockType::WineSeat, 5);
    BarManager::instance().UnlockPart(UnlockType::WineSeat, 6);
    EXPECT_TRUE(bank().barProgress.IsUnlockFirstDesk());
}

TEST_F(BarManagerTest, WorldWithoutTheBarBuildsNothingAndStepsSafely) {
    StartBar();
    EXPECT_EQ(BarManager::instance().bar(), nullptr);
    EXPECT_EQ(BarManager::instance().wineSystem(), nullptr);
    BarManager::instance().OnUpdate();
    ASSERT_TRUE(bank().SaveData());
}

}  // namespace
