// Tests of the switches: the unlock switch's charge, price and unlock with its timings, the gold tests at the
// start and end of a charge, the pad's size, scene data and removal; the upgrade switch opening once per stay.
#include "service/UnlockSwitch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/PartsTestSupport.h"
#include "data/DataTestSupport.h"
#include "data/PlayerDataManager.h"
#include "framework/EventDefine.h"
#include "framework/LogCapture.h"
#include "framework/Messenger.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Transform.h"
#include "service/UnlockModel.h"
#include "service/WineSystem.h"
#include "shell/GameManager.h"
#include "support/TestWorld.h"

namespace unlockswitchtest {

using platform::Vector3;

// An item that notes each unlock (and still removes its switch as every item does).
class SwitchTestModel : public UnlockModel {
public:
    // Notes the call before passing it on, because the base call can remove the switch that is
    // making the sale. The vector's size therefore tells how often an item was unlocked, and its
    // values tell how: a sale passes false for isInit.
    void UnlockObj(bool isInit) override {
        unlocks.push_back(isInit);
        UnlockModel::UnlockObj(isInit);
    }
    std::vector<bool> unlocks;
};

// Calls the upgrade switch inside the frame, as the bar does each frame of play.
class UpgradeSwitchDriver : public platform::Component {
public:
    // The upgrade switch is called from a component on another object, so it keeps being driven
    // even when its own object is inactive.
    void Update() override {
        if (target != nullptr) target->OnUpdate();
    }
    UpgradeSwitch* target = nullptr;
};

// The "PLAYER_PROGRESS" broadcasts.
struct SwitchProgressLog {
    // Keeps the broadcasts in the order they were sent, so front() is the start of a charge and
    // back() the latest message. The pair {false, 0} is the message that hides the progress
    // display.
    void OnProgress(bool show, float fill) { events.emplace_back(show, fill); }
    std::vector<std::pair<bool, float>> events;
};

constexpr Vector3 kAway{20, 0, 0};
// The player's collider has radius 0.3, so its edge is 0.8 - 0.3 = 0.5 from a pad at the origin:
// inside the default radius of 1.0 and inside 0.6, but outside 0.4.
constexpr Vector3 kOnPad{0.8f, 0, 0};

class SwitchTest : public testing::Test {
protected:
    void SetUp() override {
        // The template arguments must match the types of the broadcast, a bool and a float.
        // Listening starts before the player exists, so no message of a charge can be missed.
        Messenger::AddListener<bool, float>(EventDefine::Player_Progress,
                                            CallBackDelegate::Bind(&progress, &SwitchProgressLog::OnProgress));
        player = &w.world().CreateGameObject("Player");
        player->SetLayer("Player");
        player->AddComponent<platform::SphereCollider>().radius = 0.3f;
        player->transform().SetPosition(kAway);
    }

    int Gold() { return PlayerDataManager::instance().GetCurrency(CurrencyType::Gold); }
    // ChangeCurrency takes a difference, not a total: going from 50 to 20 passes -30. A refused
    // change fails the test, but the ASSERT only returns from this helper and the test body runs
    // on.
    void SetGold(int gold) {
        ASSERT_TRUE(PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, gold - Gold()));
    }
    void StepOn() { player->transform().SetPosition(kOnPad); }
    void StepOff() { player->transform().SetPosition(kAway); }

    SwitchTestModel& MakeModel(int templateId) {
        platform::GameObject& object = w.world().CreateGameObject("Item" + std::to_string(templateId));
        auto& model = object.AddComponent<SwitchTestModel>();
        model.TemplateId = templateId;
        return model;
    }
    // A switch selling a wine seat and a wine; `owned` makes the seat name the switch as its own.
    UnlockSwitch& MakeSwitch(int price, bool owned = true) {
        platform::GameObject& object = w.world().CreateGameObject("UnlockSwitch");
        // The obstacle is kept as a plain pointer, which does not turn null when the object goes.
        // Tests that check its removal take a platform::Ref before stepping.
        obstacle = &w.world().CreateGameObject("Obstacle");
        auto& sw = object.AddComponent<UnlockSwitch>();
        sw.unlockGold = price;
        sw.obstacleObj = obstacle;
        seat = &MakeModel(3);
        wine = &MakeModel(2);
        // This link decides whether the switch survives its sale: an unlocked seat that names it
        // removes it together with the obstacle, while with `owned` false nothing does and the
        // switch can be examined afterwards.
        if (owned) seat->matchingUnlockSwitch = &sw;
        sw.ulockTypeAndModels = {{UnlockType::WineSeat, seat}, {UnlockType::Wine, wine}};
        return sw;
    }

    // Members are destroyed in reverse order, so the world goes before the log silencer and the
    // temporary data directory it runs with.
    datatest::TempDataDir dir;
    datatest::QuietLog quiet;
    test::TestWorld w;
    SwitchProgressLog progress;
    platform::GameObject* player = nullptr;
    platform::GameObject* obstacle = nullptr;
    SwitchTestModel* seat = nullptr;
    SwitchTestModel* wine = nullptr;
};

// ---- Unlock switch

TEST_F(SwitchTest, DefaultsOfTheUnlockSwitch) {
    UnlockSwitch& sw = w.world().CreateGameObject("S").AddComponent<UnlockSwitch>();
    EXPECT_FLOAT_EQ(sw.scangeRadius, 1.0f);
    EXPECT_FALSE(sw.isOn);
    EXPECT_EQ(sw.localScale1, (Vector3{1, 0.05f, 1}));
    EXPECT_EQ(sw.localScale2, (Vector3{1.3f, 0.05f, 1.3f}));
}

TEST_F(SwitchTest, ExactlyThePriceIsPaidAndTheItemsUnlockedAfterTwoSeconds) {
    SetGold(50);
    UnlockSwitch& sw = MakeSwitch(50);
    // `sw` dangles once the switch is removed, so the Refs are taken first; they turn false when
    // their objects are gone.
    platform::Ref<platform::GameObject> switchObject(sw.gameObject());
    platform::Ref<platform::GameObject> obstacleRef(obstacle);
    StepOn();
    w.StepFrames(119);  // 1.98 s
    EXPECT_TRUE(sw.isOn);
    EXPECT_EQ(Gold(), 50);
    EXPECT_TRUE(seat->unlocks.empty());
    ASSERT_FALSE(progress.events.empty());
    EXPECT_TRUE(progress.events.front().first);
    // The fill is the timer divided by the 2 s of the charge. One frame is 1/60 s, so the first
    // broadcast carries (1/60) / 2 = 1/120.
    EXPECT_NEAR(progress.events.front().second, 1.0f / 120.0f, 1e-5f);
    // The tolerance is wider here because 119 frame times have been added up in floating point.
    EXPECT_NEAR(progress.events.back().second, 119.0f / 120.0f, 1e-4f);

    // The 120th frame completes 120 / 60 = 2 s. Payment, both unlocks and the hiding message all
    // happen within this one frame, and a purse holding exactly the price is enough.
    w.Step();  // 2 s
    EXPECT_EQ(Gold(), 0);
    EXPECT_EQ(seat->unlocks, (std::vector<bool>{false}));
    EXPECT_EQ(wine->unlocks, (std::vector<bool>{false}));
    EXPECT_FALSE(seat->isLocked);
    EXPECT_EQ(progress.events.back(), (std::pair<bool, float>{false, 0.0f}));
    // The seat named this switch: it and its obstacle are gone at the end of that frame.
    EXPECT_FALSE(switchObject);
    EXPECT_FALSE(obstacleRef);
}

TEST_F(SwitchTest, TheFillGrowsEveryFrameOfTheCharge) {
    SetGold(10);
    MakeSwitch(10);
    StepOn();
    w.StepFrames(60);
    // One broadcast per frame, neither skipped nor doubled. It is an ASSERT because the loop below
    // compares each entry with the one before it.
    ASSERT_EQ(progress.events.size(), 60u);
    for (std::size_t i = 1; i < progress.events.size(); ++i) {
        EXPECT_TRUE(progress.events[i].first);
        EXPECT_GT(progress.events[i].second, progress.events[i - 1].second);
    }
    // 60 of the 120 frames are done, so the display is half full.
    EXPECT_NEAR(progress.events.back().second, 0.5f, 1e-4f);
}

TEST_F(SwitchTest, SteppingOffCancelsTheChargeAndPaysNothing) {
    SetGold(80);
    UnlockSwitch& sw = MakeSwitch(50);
    StepOn();
    w.StepFrames(90);  // 1.5 s
    StepOff();
    // A single frame off the pad is enough to drop the 1.5 s gathered so far and hide the display.
    w.Step();
    EXPECT_FALSE(sw.isOn);
    EXPECT_FLOAT_EQ(sw.timer, 0);
    EXPECT_EQ(progress.events.back(), (std::pair<bool, float>{false, 0.0f}));
    w.StepFrames(200);
    EXPECT_EQ(Gold(), 80);
    EXPECT_TRUE(seat->unlocks.empty());

    // Back on, the charge starts from zero.
    StepOn();
    // Had the earlier 1.5 s been kept, the sale would come after only 30 more frames. Nothing
    // unlocked after 119 proves that the timer was cleared.
    w.StepFrames(119);
    EXPECT_TRUE(seat->unlocks.empty());
    w.Step();
    EXPECT_EQ(seat->unlocks.size(), 1u);
    // Paid once, for the completed charge only: 80 - 50 = 30.
    EXPECT_EQ(Gold(), 30);
}

TEST_F(SwitchTest, ThePadGrowsUnderThePlayerWithOrWithoutGold) {
    SetGold(0);
    UnlockSwitch& sw = MakeSwitch(50);
    // A frame with the player away settles the pad at its small size, so the growth seen next
    // comes from the step on.
    w.Step();
    EXPECT_EQ(sw.transform().localScale(), sw.localScale1);
    StepOn();
    w.Step();
    // The size follows the player's presence alone. The charge also needs gold, and 0 is less than
    // 50, so isOn stays false and no progress is sent.
    EXPECT_EQ(sw.transform().localScale(), sw.localScale2);
    EXPECT_FALSE(sw.isOn);
    EXPECT_TRUE(progress.events.empty());
    StepOff();
    w.Step();
    EXPECT_EQ(sw.transform().localScale(), sw.localScale1);
    // Nothing was charging, so nothing is hidden either.
    EXPECT_TRUE(progress.events.empty());
}

TEST_F(SwitchTest, OnlyThePlayerLayerWithinTheRadiusCounts) {
    SetGold(50);
    UnlockSwitch& sw = MakeSwitch(50);
    sw.scangeRadius = 0.4f;
    // The waiter and the switch are both left where they were created and so overlap. Gold is
    // sufficient too, which leaves the layer as the only thing holding the charge back.
    platform::GameObject& waiter = w.world().CreateGameObject("Waiter");
    waiter.SetLayer("Waiter");
    waiter.AddComponent<platform::SphereCollider>();
    w.Step();
    EXPECT_FALSE(sw.isOn);
    StepOn();  // 0.8 away with a 0.3 collider: outside 0.4
    w.Step();
    EXPECT_FALSE(sw.isOn);
    // The player's centre is still outside at 0.8, but the collider's edge at 0.5 now lies within
    // 0.6. The test is against the collider, not the position.
    sw.scangeRadius = 0.6f;
    w.Step();
    EXPECT_TRUE(sw.isOn);
}

TEST_F(SwitchTest, GoldArrivingWhileOnThePadStartsTheChargeInThatFrame) {
    SetGold(40);
    UnlockSwitch& sw = MakeSwitch(50);
    StepOn();
    // Half a second on the pad without enough gold must not count towards the charge. The timer is
    // therefore only one frame long after the next step.
    w.StepFrames(30);
    EXPECT_FALSE(sw.isOn);
    SetGold(50);  // a cashier brought the rest
    w.Step();
    EXPECT_TRUE(sw.isOn);
    EXPECT_NEAR(sw.timer, 1.0f / 60.0f, 1e-6f);
    // Together with the frame that started the charge this makes 120 frames, the full 2 s.
    w.StepFrames(119);
    EXPECT_EQ(Gold(), 0);
    EXPECT_EQ(wine->unlocks.size(), 1u);
}

TEST_F(SwitchTest, GoldSpentDuringTheChargeIsTestedAgainAtTheEnd) {
    SetGold(50);
    UnlockSwitch& sw = MakeSwitch(50);
    StepOn();
    // Starting a charge reserves nothing: the 50 gold can still be spent elsewhere while the timer
    // runs.
    w.StepFrames(60);
    SetGold(20);  // spent elsewhere meanwhile
    // The charge runs on to its 2 s although only 20 gold is left, and the price is tested again
    // there. The failed test takes no gold, unlocks nothing and ends the charge like a cancelled
    // one.
    w.StepFrames(60);
    EXPECT_EQ(Gold(), 20);
    EXPECT_TRUE(seat->unlocks.empty());
    EXPECT_TRUE(wine->unlocks.empty());
    EXPECT_FALSE(sw.isOn);
    EXPECT_EQ(progress.events.back(), (std::pair<bool, float>{false, 0.0f}));
    // The player still stands on the pad, but 20 gold is below the price, so no new charge begins.
    w.StepFrames(100);
    EXPECT_FALSE(sw.isOn);

    // Enough again while still on the pad: a fresh 2 s charge.
    SetGold(60);
    w.Step();
    EXPECT_TRUE(sw.isOn);
    // One frame from the step above plus 119 is a full charge. The sale then leaves 60 - 50 = 10.
    w.StepFrames(119);
    EXPECT_EQ(Gold(), 10);
    EXPECT_EQ(seat->unlocks.size(), 1u);
}

TEST_F(SwitchTest, ASwitchThatSoldIsOffAndDoesNotSellAgainWithoutGold) {
    SetGold(50);
    UnlockSwitch& sw = MakeSwitch(50, false);  // no item removes it
    StepOn();
    w.StepFrames(120);
    ASSERT_EQ(wine->unlocks.size(), 1u);
    EXPECT_FALSE(sw.isOn);
    EXPECT_FLOAT_EQ(sw.timer, 0);
    // More than three charge lengths (3 x 120 = 360 frames) with the player still on the pad, so a
    // repeated sale would have time to show.
    w.StepFrames(400);
    EXPECT_FALSE(sw.isOn);
    EXPECT_EQ(wine->unlocks.size(), 1u);
    EXPECT_EQ(Gold(), 0);
    EXPECT_FALSE(sw.gameObject().destroyed());
}

// A switch whose items an earlier sale unlocked (and that they did not remove) never charges again: the same items
// are not sold twice.
TEST_F(SwitchTest, ASwitchWhoseItemsAreAllUnlockedNeverChargesAgain) {
    // 100 gold pays for two sales, so a lack of gold cannot be what stops the second one; only the
    // items' unlocked state can.
    SetGold(100);
    UnlockSwitch& sw = MakeSwitch(50, false);
    StepOn();
    w.StepFrames(120);
    ASSERT_EQ(wine->unlocks.size(), 1u);
    EXPECT_EQ(Gold(), 50);
    w.StepFrames(400);
    EXPECT_FALSE(sw.isOn);
    EXPECT_EQ(wine->unlocks.size(), 1u);
    EXPECT_EQ(Gold(), 50);
}

TEST_F(SwitchTest, TheChargeRunsWhileTheGameIsPaused) {
    // Set before any frame is stepped, so the whole charge runs in the paused state.
    GameManager::instance().gameState = GameState::Pause;
    SetGold(50);
    MakeSwitch(50);
    StepOn();
    w.StepFrames(120);
    EXPECT_EQ(Gold(), 0);
    EXPECT_EQ(seat->unlocks.size(), 1u);
}

TEST_F(SwitchTest, DestroySelfRemovesTheObstacleAndTheSwitchAtTheEndOfTheFrame) {
    UnlockSwitch& sw = MakeSwitch(50);
    platform::Ref<platform::GameObject> switchObject(sw.gameObject());
    platform::Ref<platform::GameObject> obstacleRef(obstacle);
    // Destruction is marked at once but carried out at the end of the frame. Until the next step
    // the Refs still hold, while destroyed() is already true.
    sw.DestroySelf();
    sw.DestroySelf();  // twice is harmless
    EXPECT_TRUE(switchObject);
    EXPECT_TRUE(obstacleRef->destroyed());
    w.Step();
    EXPECT_FALSE(switchObject);
    EXPECT_FALSE(obstacleRef);

    UnlockSwitch& bare = w.world().CreateGameObject("Bare").AddComponent<UnlockSwitch>();
    platform::Ref<platform::GameObject> bareObject(bare.gameObject());
    bare.DestroySelf();  // without an obstacle
    w.Step();
    EXPECT_FALSE(bareObject);
}

TEST_F(SwitchTest, UpdateTextWritesThePriceIntoTheChildLabel) {
    UnlockSwitch& sw = MakeSwitch(1250);
    // The label sits on a child object, not on the switch itself, so UpdateText has to look below
    // its own transform. The text set beforehand shows that it is really overwritten.
    platform::GameObject& labelObject = w.world().CreateGameObject("Price", &sw.transform());
    auto& label = labelObject.AddComponent<platform::TextLabel>();
    label.text = "old";
    sw.UpdateText();
    EXPECT_EQ(label.text, "1250");
}

TEST_F(SwitchTest, SceneDataPairsTypesWithModels) {
    // The registered names are what the "type" entries in the scene refer to, so they must be
    // known before the scene is loaded.
    w.world().registry().Register<UnlockSwitch>("UnlockSwitch");
    w.world().registry().Register<SwitchTestModel>("SwitchTestModel");
    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Seat4", "components": [{"type": "SwitchTestModel", "TemplateId": 4}]},
        {"name": "Wine2", "components": [{"type": "SwitchTestModel", "TemplateId": 2}]},
        {"name": "Wall"},
        {"name": "Pad", "components": [{"type": "UnlockSwitch", "ulockTypes": [2, 1],
            "ulockModels": ["Seat4", "Wine2"], "obstacleObj": "Wall", "unlockGold": 300, "scangeRadius": 1.5}]}
    ]})");
    ASSERT_TRUE(w.world().LoadSceneJson(scene, "switch scene").ok);
    auto* sw = platform::GameObject::Find("Pad")->GetComponent<UnlockSwitch>();
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->unlockGold, 300);
    EXPECT_FLOAT_EQ(sw->scangeRadius, 1.5f);
    EXPECT_EQ(sw->obstacleObj, platform::GameObject::Find("Wall"));
    // The two lists are paired by index: type 2 (WineSeat) goes with "Seat4" and type 1 (Wine)
    // with "Wine2". Models and the obstacle are given by object name.
    ASSERT_EQ(sw->ulockTypeAndModels.size(), 2u);
    EXPECT_EQ(sw->ulockTypeAndModels[0].unlockType, UnlockType::WineSeat);
    EXPECT_EQ(sw->ulockTypeAndModels[0].unlockModel->TemplateId, 4);
    EXPECT_EQ(sw->ulockTypeAndModels[1].unlockType, UnlockType::Wine);
    EXPECT_EQ(sw->ulockTypeAndModels[1].unlockModel->TemplateId, 2);
}

TEST_F(SwitchTest, UnevenSceneListsPairWhatTheyCanAndSaySo) {
    w.world().registry().Register<UnlockSwitch>("UnlockSwitch");
    w.world().registry().Register<SwitchTestModel>("SwitchTestModel");
    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Plot1", "components": [{"type": "SwitchTestModel", "TemplateId": 1}]},
        {"name": "Pad", "components": [{"type": "UnlockSwitch", "ulockTypes": [0, 3, 3],
            "ulockModels": ["Plot1", null]}]}
    ]})");
    LogCapture log;
    ASSERT_TRUE(w.world().LoadSceneJson(scene, "uneven scene").ok);
    auto* sw = platform::GameObject::Find("Pad")->GetComponent<UnlockSwitch>();
    // Three types meet two models. Index 0 gives the Plot pair, index 1 has a null model and is
    // left out, and index 2 has no partner at all. One pair remains and the rest of the scene
    // still loads.
    ASSERT_EQ(sw->ulockTypeAndModels.size(), 1u);
    EXPECT_EQ(sw->ulockTypeAndModels[0].unlockType, UnlockType::Plot);
    EXPECT_EQ(datatest::Errors(log).size(), 2u);  // the counts differ; the second model is missing
}

// A switch on a bar the bar manager built: the sale is recorded in the items' stored parts.
class SwitchOnBarTest : public partstest::PartsTest {};

TEST_F(SwitchOnBarTest, TheSaleIsRecordedByKindAndId) {
    LoadTables();
    world_.world().CreateGameObject("Bar").AddComponent<Bar>();
    BarManager::instance().OnInit();
    WineSystem* wines = BarManager::instance().wineSystem();
    ASSERT_NE(wines, nullptr);
    // Both parts have to be locked beforehand, or finding them unlocked at the end would say
    // nothing about the sale.
    ASSERT_FALSE(wines->seatPart().GetPartInfo(7)->isUnlock);
    ASSERT_FALSE(wines->winePart().GetPartInfo(3)->isUnlock);

    platform::GameObject& pad = world_.world().CreateGameObject("UnlockSwitch");
    auto& sw = pad.AddComponent<UnlockSwitch>();
    sw.unlockGold = 120;
    auto& seatModel = world_.world().CreateGameObject("Seat7").AddComponent<SwitchTestModel>();
    seatModel.TemplateId = 7;
    auto& wineModel = world_.world().CreateGameObject("Wine3").AddComponent<SwitchTestModel>();
    wineModel.TemplateId = 3;
    // The unlock type picks the part list and the model's TemplateId picks the entry in it: id 7
    // among the seats, id 3 among the wines.
    sw.ulockTypeAndModels = {{UnlockType::WineSeat, &seatModel}, {UnlockType::Wine, &wineModel}};
    platform::GameObject& player = world_.world().CreateGameObject("Walker");
    player.SetLayer("Player");
    player.AddComponent<platform::SphereCollider>();
    SetGold(120);
    // The player was never moved from its starting place, which is also the pad's, so the charge
    // runs from the first frame and sells on the 120th.
    world_.StepFrames(120);
    EXPECT_EQ(Gold(), 0);
    EXPECT_TRUE(wines->seatPart().GetPartInfo(7)->isUnlock);
    EXPECT_TRUE(wines->winePart().GetPartInfo(3)->isUnlock);
}

// ---- Upgrade switch

class UpgradeSwitchTest : public SwitchTest {
protected:
    UpgradeSwitch& MakeUpgradeSwitch() {
        platform::GameObject& object = w.world().CreateGameObject("UpgradeSwitch");
        auto& sw = object.AddComponent<UpgradeSwitch>();
        w.world().CreateGameObject("Bar").AddComponent<UpgradeSwitchDriver>().target = &sw;
        return sw;
    }
    // The panels are above the switch: a door that counts its openings, and says up when told to.
    void SetUp() override {
        SwitchTest::SetUp();
        BarManager::instance().SetUpgradePanelDoor({[this] { return panelUp; }, [this] { ++openings; }});
    }
    int Openings() const { return openings; }

    int openings = 0;
    bool panelUp = false;
};

TEST_F(UpgradeSwitchTest, Defaults) {
    UpgradeSwitch& sw = MakeUpgradeSwitch();
    EXPECT_FLOAT_EQ(sw.scangeRadius, 0.7f);
    EXPECT_FALSE(sw.isEnable);
    EXPECT_FALSE(sw.isPanelOpen);
}

TEST_F(UpgradeSwitchTest, OpensThePanelOnceASecondAfterTheStepOn) {
    UpgradeSwitch& sw = MakeUpgradeSwitch();
    player->transform().SetPosition({0.5f, 0, 0});
    // The charge here lasts 1 s, so the fill is the timer itself: 59 frames give 59/60, and the
    // 60th opens the panel.
    w.StepFrames(59);
    EXPECT_TRUE(sw.isEnable);
    EXPECT_EQ(Openings(), 0);
    EXPECT_NEAR(progress.events.back().second, 59.0f / 60.0f, 1e-4f);
    w.Step();
    EXPECT_EQ(Openings(), 1);
    EXPECT_TRUE(sw.isPanelOpen);
    EXPECT_EQ(progress.events.back(), (std::pair<bool, float>{false, 0.0f}));
    // Remembering the count shows that the switch also stays silent, and does not merely refrain
    // from opening, for the next five seconds.
    const std::size_t shown = progress.events.size();
    // Still on the switch: no charging, no second opening.
    w.StepFrames(300);
    EXPECT_EQ(Openings(), 1);
    EXPECT_EQ(progress.events.size(), shown);

    // Off and on again: another opening after another second.
    StepOff();
    w.Step();
    EXPECT_FALSE(sw.isEnable);
    // Clearing isPanelOpen on leaving is what permits the next opening; while it is set, staying
    // on the switch does nothing.
    EXPECT_FALSE(sw.isPanelOpen);
    EXPECT_EQ(progress.events.back(), (std::pair<bool, float>{false, 0.0f}));
    player->transform().SetPosition({0.5f, 0, 0});
    w.StepFrames(59);
    EXPECT_EQ(Openings(), 1);
    w.Step();
    EXPECT_EQ(Openings(), 2);
}

TEST_F(UpgradeSwitchTest, LeavingEarlyOpensNothing) {
    UpgradeSwitch& sw = MakeUpgradeSwitch();
    player->transform().SetPosition({0.5f, 0, 0});
    w.StepFrames(45);
    StepOff();
    w.StepFrames(60);
    EXPECT_EQ(Openings(), 0);
    EXPECT_FLOAT_EQ(sw.timer, 0);
    player->transform().SetPosition({0.5f, 0, 0});
    // The first visit lasted 45 frames (0.75 s). Had that time been kept, 15 more frames would
    // open the panel, so 59 without an opening show a fresh start.
    w.StepFrames(59);
    EXPECT_EQ(Openings(), 0);
    w.Step();
    EXPECT_EQ(Openings(), 1);
}

TEST_F(UpgradeSwitchTest, WorksFromItsPositionWhileHidden) {
    UpgradeSwitch& sw = MakeUpgradeSwitch();
    // Moved off the origin so that only a switch measuring from its own transform can find the
    // player, who stands 0.5 away from it.
    sw.transform().SetPosition({5, 0, 5});
    sw.gameObject().SetActive(false);
    player->transform().SetPosition({5.5f, 0, 5});
    w.StepFrames(60);
    EXPECT_EQ(Openings(), 1);
}

// The panel already up from an earlier stay counts as this stay's opening: no charge, no second panel.
TEST_F(UpgradeSwitchTest, APanelAlreadyUpIsNotOpenedAgain) {
    UpgradeSwitch& sw = MakeUpgradeSwitch();
    panelUp = true;
    player->transform().SetPosition({0.5f, 0, 0});
    w.StepFrames(120);
    EXPECT_EQ(Openings(), 0);
    EXPECT_TRUE(sw.isPanelOpen);
    EXPECT_FLOAT_EQ(sw.timer, 0);
    EXPECT_TRUE(progress.events.empty());
}

// A game that gave the bar no door still charges and ends the charge; nothing opens.
TEST_F(UpgradeSwitchTest, WithoutADoorTheChargeEndsAndNothingOpens) {
    UpgradeSwitch& sw = MakeUpgradeSwitch();
    BarManager::instance().SetUpgradePanelDoor({});
    player->transform().SetPosition({0.5f, 0, 0});
    w.StepFrames(60);
    EXPECT_TRUE(sw.isPanelOpen);
    EXPECT_EQ(Openings(), 0);
    ASSERT_FALSE(progress.events.empty());
    EXPECT_EQ(progress.events.back(), (std::pair<bool, float>{false, 0.0f}));
}

}  // namespace unlockswitchtest
