// Unlockable items: Init and the switch they remove, the wine seat's and dance seat's appearance with their gold
// boxes, closing and reopening by a full box, the plots' reveal with camera move and sound, and the dance and
// plot parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/LogCapture.h"
#include "platform/core/Json.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "service/DanceSystem.h"
#include "service/PlotSystem.h"
#include "service/PropsTestSupport.h"
#include "service/UnlockSwitch.h"
#include "shell/GameManager.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using propstest::ExpectNearVector;

// Records the order of its hooks.
class JournalModel : public UnlockModel {
public:
    void OnInit() override { calls.push_back("OnInit"); }
    void UnlockObj(bool isInit) override {
        UnlockModel::UnlockObj(isInit);
        calls.push_back(isInit ? "UnlockObj(init)" : "UnlockObj(play)");
    }
    std::vector<std::string> calls;
};

class UnlockModelTest : public propstest::PropsTest {
protected:
    // A companion for a seat, with an obstacle that carves at all times until the seat has grown.
    GameObject& Companion(UnlockModel& seat) {
        GameObject& companion = Object("Companion" + std::to_string(seat.TemplateId));
        companion.SetActive(false);
        GameObject& block = Object("Block", &companion);
        block.AddComponent<platform::NavMeshObstacle>().carveOnlyStationary = false;
        return companion;
    }
    static platform::NavMeshObstacle& ObstacleOf(GameObject& object) {
        return *object.GetComponentInChildren<platform::NavMeshObstacle>(true);
    }
    static void GiveObstacle(GameObject& object) {
        object.AddComponent<platform::NavMeshObstacle>().carveOnlyStationary = false;
    }
    // A switch for an item, with its obstacle beside it.
    UnlockSwitch& SwitchFor(UnlockModel& model) {
        GameObject& object = Object("Switch" + std::to_string(model.TemplateId));
        UnlockSwitch& unlockSwitch = object.AddComponent<UnlockSwitch>();
        unlockSwitch.obstacleObj = &Object("SwitchObstacle" + std::to_string(model.TemplateId));
        model.matchingUnlockSwitch = &unlockSwitch;
        return unlockSwitch;
    }
    static float ScaleY(const UnlockModel& model) { return model.transform().localScale().y; }
};

// ---- the base

TEST_F(UnlockModelTest, InitUnlocksOnlyWhenToldAndAlwaysRunsOnInit) {
    GameObject& parent = Object("Items");
    JournalModel& locked = Model<JournalModel>(parent, "Locked", 1);
    JournalModel& unlocked = Model<JournalModel>(parent, "Unlocked", 2);
    locked.Init(false);
    unlocked.Init(true);
    EXPECT_EQ(locked.calls, (std::vector<std::string>{"OnInit"}));
    EXPECT_TRUE(locked.isLocked);
    EXPECT_EQ(unlocked.calls, (std::vector<std::string>{"UnlockObj(init)", "OnInit"}));
    EXPECT_FALSE(unlocked.isLocked);
}

TEST_F(UnlockModelTest, UnlockingRemovesTheSwitchAndItsObstacleAtBuildAndInPlay) {
    for (bool isInit : {true, false}) {
        SCOPED_TRACE(isInit);
        GameObject& parent = Object("Items");
        JournalModel& model = Model<JournalModel>(parent, "Item", 1);
        UnlockSwitch& unlockSwitch = SwitchFor(model);
        platform::Ref<GameObject> switchObject(unlockSwitch.gameObject());
        platform::Ref<GameObject> obstacle(unlockSwitch.obstacleObj);

        model.UnlockObj(isInit);
        EXPECT_FALSE(model.isLocked);
        world_.Step();
        EXPECT_FALSE(switchObject);
        EXPECT_FALSE(obstacle);
        EXPECT_FALSE(model.matchingUnlockSwitch);
    }
}

TEST_F(UnlockModelTest, ItemWithoutALiveSwitchUnlocksAlone) {
    GameObject& parent = Object("Items");
    JournalModel& none = Model<JournalModel>(parent, "NoSwitch", 1);
    JournalModel& gone = Model<JournalModel>(parent, "GoneSwitch", 2);
    UnlockSwitch& unlockSwitch = SwitchFor(gone);
    unlockSwitch.DestroySelf();
    world_.Step();
    ASSERT_FALSE(gone.matchingUnlockSwitch);

    LogCapture log;
    none.UnlockObj(false);
    gone.UnlockObj(false);
    EXPECT_FALSE(none.isLocked);
    EXPECT_FALSE(gone.isLocked);
    EXPECT_TRUE(datatest::Errors(log).empty());
}

TEST_F(UnlockModelTest, SceneSwitchReferenceIsWatchedUntilTheSwitchIsGone) {
    world_.world().registry().Register<UnlockSwitch>("UnlockSwitch");
    const platform::Json scene = platform::Json::parse(R"({"objects": [
        {"name": "Switch", "components": [{"type": "UnlockSwitch", "obstacleObj": "Switch/Block"}],
         "children": [{"name": "Block"}]},
        {"name": "Seat", "active": false, "components": [
            {"type": "WineSeat", "TemplateId": 3, "isLocked": true, "matchingUnlockSwitch": "Switch"}]}
    ]})");
    ASSERT_TRUE(world_.world().LoadSceneJson(scene, "unlock scene").ok);
    GameObject* seatObject = world_.world().FindByPath("Seat", true);
    ASSERT_NE(seatObject, nullptr);
    WineSeat* seat = seatObject->GetComponent<WineSeat>();
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->TemplateId, 3);
    EXPECT_EQ(seat->matchingUnlockSwitch.get(), world_.world().Find("Switch")->GetComponent<UnlockSwitch>());

    seat->matchingUnlockSwitch->DestroySelf();
    world_.Step();
    EXPECT_EQ(seat->matchingUnlockSwitch.get(), nullptr);
    EXPECT_EQ(world_.world().FindByPath("Switch", true), nullptr);
}

// ---- wine seats

struct WineSeatUnlockCase {
    const char* name;
    bool isInit;
    bool withCompanion;
    int sounds;
};

class WineSeatUnlockTest : public UnlockModelTest, public testing::WithParamInterface<WineSeatUnlockCase> {};

TEST_P(WineSeatUnlockTest, SeatGrowsThenGetsItsBox) {
    const WineSeatUnlockCase& c = GetParam();
    BuildAndStart();
    WineSeat& seat = *bar_->wineSeats[4];  // locked in a fresh game
    ASSERT_TRUE(seat.isLocked);
    GiveObstacle(seat.gameObject());
    GameObject* companion = nullptr;
    if (c.withCompanion) {
        companion = &Companion(seat);
        seat.matchingObj = companion;
    }
    seat.transform().SetEulerAngles({0, 90, 0});

    seat.UnlockObj(c.isInit);
    EXPECT_FALSE(seat.isLocked);
    EXPECT_EQ(UnlockSounds(), c.sounds);
    EXPECT_TRUE(seat.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(ScaleY(seat), 0.0f);
    if (companion != nullptr) {
        EXPECT_TRUE(companion->activeSelf());
        EXPECT_FLOAT_EQ(companion->transform().localScale().y, 0.0f);
    }

    // Seven tenths in, the OutBack ease stands the seat a little over its full height.
    world_.StepFrames(21);
    EXPECT_GT(ScaleY(seat), 1.05f);
    world_.StepFrames(propstest::kJustBeforeHalf - 21);
    EXPECT_EQ(seat.goldBox, nullptr);
    EXPECT_FALSE(ObstacleOf(seat.gameObject()).carveOnlyStationary);

    world_.StepFrames(propstest::kJustAfterHalf - propstest::kJustBeforeHalf);
    ExpectNearVector(seat.transform().localScale(), {1, 1, 1});
    EXPECT_TRUE(ObstacleOf(seat.gameObject()).carveOnlyStationary);
    if (companion != nullptr) {
        ExpectNearVector(companion->transform().localScale(), {1, 1, 1});
        EXPECT_TRUE(ObstacleOf(*companion).carveOnlyStationary);
    }
    ASSERT_NE(seat.goldBox, nullptr);
    EXPECT_EQ(seat.goldBox->seatBase, &seat);
    EXPECT_EQ(seat.goldBox->transform().parent(), nullptr);
    ExpectNearVector(seat.goldBox->transform().position(), seat.transform().TransformPoint({0, 1.1f, 0.8f}));
    EXPECT_EQ(seat.goldBox->allGoldPoint.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Unlocks, WineSeatUnlockTest,
                         testing::Values(WineSeatUnlockCase{"InPlayWithCompanion", false, true, 1},
                                         WineSeatUnlockCase{"AtBuildWithCompanion", true, true, 0},
                                         WineSeatUnlockCase{"InPlayWithoutCompanion", false, false, 0}),
                         [](const testing::TestParamInfo<WineSeatUnlockCase>& info) { return info.param.name; });

TEST_F(UnlockModelTest, StoredSeatsGrowSilentlyWhenTheBarIsBuilt) {
    BuildAndStart();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(bar_->wineSeats[i]->isLocked);
        EXPECT_FLOAT_EQ(ScaleY(*bar_->wineSeats[i]), 0.0f);
    }
    EXPECT_EQ(UnlockSounds(), 0);
    world_.StepFrames(propstest::kJustAfterHalf);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ScaleY(*bar_->wineSeats[i]), 1.0f, 1e-5f);
        EXPECT_NE(bar_->wineSeats[i]->goldBox, nullptr);
    }
    EXPECT_TRUE(bar_->wineSeats[4]->isLocked);
    EXPECT_FALSE(bar_->wineSeats[4]->gameObject().activeSelf());
    EXPECT_EQ(bar_->wineSeats[4]->goldBox, nullptr);
}

TEST_F(UnlockModelTest, WineSeatClosesOnlyWhenRefreshedWithAFullBoxAndReopensGrowing) {
    BuildAndStart();
    AllowCollecting();
    world_.StepFrames(propstest::kJustAfterHalf);
    WineSeat& seat = *bar_->wineSeats[1];
    GiveObstacle(seat.gameObject());
    // A guest sits, and its tip fills the box while it drinks: the seat stays.
    PartInfo* taken = nullptr;
    while (taken == nullptr || taken->id != 2) {
        if (taken != nullptr) wineSeatPart().LeaveSeat(*taken);
        taken = wineSeatPart().UseFreeSeat();
        ASSERT_NE(taken, nullptr);
    }
    for (int i = 0; i < 6; ++i) seat.AddGold();
    ASSERT_TRUE(seat.goldBox->IsFull());
    EXPECT_TRUE(seat.gameObject().activeSelf());

    // The guest leaves and refreshes its seat: closed and out of the free seats, its box still in view.
    wineSeatPart().LeaveSeat(*taken);
    seat.RefreshSeat();
    EXPECT_FALSE(seat.gameObject().activeSelf());
    EXPECT_FALSE(IsFree(wineSeatPart(), 2));
    EXPECT_TRUE(wineSeatPart().busySeat().contains(2));
    EXPECT_TRUE(seat.goldBox->gameObject().activeInHierarchy());

    // Emptying the box brings the seat back at once for guests, growing again.
    ObstacleOf(seat.gameObject()).carveOnlyStationary = false;
    seat.goldBox->TakeOutAllGold();
    EXPECT_TRUE(seat.gameObject().activeSelf());
    EXPECT_TRUE(IsFree(wineSeatPart(), 2));
    EXPECT_FLOAT_EQ(ScaleY(seat), 0.0f);
    world_.StepFrames(propstest::kJustAfterHalf);
    EXPECT_NEAR(ScaleY(seat), 1.0f, 1e-5f);
    EXPECT_TRUE(ObstacleOf(seat.gameObject()).carveOnlyStationary);

    // A shown seat whose box is not full is left alone.
    seat.RefreshSeat();
    EXPECT_NEAR(ScaleY(seat), 1.0f, 1e-5f);
    EXPECT_TRUE(IsFree(wineSeatPart(), 2));
}

// ---- dance seats

TEST_F(UnlockModelTest, DanceSeatShowsAtOnceAndGetsItsBoxAfterHalfASecond) {
    BuildAndStart();
    DanceSeat& seat = *bar_->danceSeats[0];
    GameObject& companion = Companion(seat);
    seat.matchingObj = &companion;
    seat.UnlockObj(false);
    EXPECT_FALSE(seat.isLocked);
    EXPECT_TRUE(seat.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(ScaleY(seat), 1.0f);
    EXPECT_EQ(UnlockSounds(), 1);
    EXPECT_FLOAT_EQ(companion.transform().localScale().y, 0.0f);

    world_.StepFrames(propstest::kJustBeforeHalf);
    EXPECT_EQ(seat.goldBox, nullptr);
    world_.StepFrames(propstest::kJustAfterHalf - propstest::kJustBeforeHalf);
    ASSERT_NE(seat.goldBox, nullptr);
    EXPECT_EQ(seat.goldBox->seatBase, &seat);
    EXPECT_EQ(seat.goldBox->transform().parent(), nullptr);
    const Vector3 spot = seat.transform().GetChild(0)->localPosition();
    ExpectNearVector(seat.goldBox->transform().position(), seat.transform().TransformPoint(spot + Vector3{0, 0.12f, 0}));
    ExpectNearVector(companion.transform().localScale(), {1, 1, 1});
    // The companion's obstacle is left as the scene set it.
    EXPECT_FALSE(ObstacleOf(companion).carveOnlyStationary);
}

TEST_F(UnlockModelTest, DanceSeatClosedByAFullBoxReopensWithoutAnimation) {
    BuildAndStart();
    AllowCollecting();
    BarManager::instance().UnlockPart(UnlockType::DanceSeat, 1);
    DanceSeat& seat = *bar_->danceSeats[0];
    seat.UnlockObj(false);
    world_.StepFrames(propstest::kJustAfterHalf);
    ASSERT_NE(seat.goldBox, nullptr);
    ASSERT_TRUE(IsFree(danceSeatPart(), 1));

    for (int i = 0; i < 6; ++i) seat.AddGold();
    seat.RefreshSeat();
    EXPECT_FALSE(seat.gameObject().activeSelf());
    EXPECT_FALSE(IsFree(danceSeatPart(), 1));

    seat.goldBox->TakeOutAllGold();
    EXPECT_TRUE(seat.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(ScaleY(seat), 1.0f);
    EXPECT_TRUE(IsFree(danceSeatPart(), 1));
}

// ---- plots

TEST_F(UnlockModelTest, FirstPlotAndPlotsAtBuildAreShownAtOnce) {
    BuildAndStart();
    Plot& first = *bar_->plots[0];
    Plot& stored = *bar_->plots[2];
    EXPECT_TRUE(first.gameObject().activeSelf());  // unlocked in every fresh game
    first.gameObject().SetActive(false);
    first.UnlockObj(false);
    stored.UnlockObj(true);
    for (Plot* plot : {&first, &stored}) {
        EXPECT_FALSE(plot->isLocked);
        EXPECT_TRUE(plot->gameObject().activeSelf());
        ExpectNearVector(plot->transform().localScale(), {1, 1, 1});
    }
    EXPECT_NE(GameManager::instance().gameState, GameState::Pause);
    world_.StepFrames(70);
    EXPECT_EQ(UnlockSounds(), 0);
}

TEST_F(UnlockModelTest, PlotBoughtInPlayGrowsAfterTheCameraMoveAndTheSound) {
    BuildAndStart();
    Plot& plot = *bar_->plots[1];
    plot.transform().SetEulerAngles({0, 180, 0});
    plot.UnlockObj(false);
    EXPECT_FALSE(plot.isLocked);
    EXPECT_TRUE(plot.gameObject().activeSelf());
    ExpectNearVector(plot.transform().localScale(), {0, 0, 0});
    // The camera goes to look at the plot from above and in front; the bar waits meanwhile.
    EXPECT_EQ(GameManager::instance().gameState, GameState::Pause);

    world_.StepFrames(57);
    EXPECT_EQ(UnlockSounds(), 0);
    ExpectNearVector(plot.transform().localScale(), {0, 0, 0});
    world_.StepFrames(6);
    EXPECT_EQ(UnlockSounds(), 1);
    world_.StepFrames(15);  // 1.3 s: growing at a steady rate
    EXPECT_NEAR(plot.transform().localScale().x, 0.6f, 0.05f);
    world_.StepFrames(15);
    ExpectNearVector(plot.transform().localScale(), {1, 1, 1});
}

TEST_F(UnlockModelTest, PlotCameraMoveLooksFromThePlotsOwnUpAndForward) {
    BuildAndStart();
    platform::Transform& camera = camera_->transform();
    // The camera's hold point, less the plot's position, for a plot turned by yaw degrees.
    auto holdOffset = [&](Plot& plot, float yaw) {
        plot.transform().SetEulerAngles({0, yaw, 0});
        plot.UnlockObj(false);
        world_.StepFrames(75);  // 1.25 s: gliding done, holding
        const Vector3 offset = camera.position() - plot.transform().position();
        world_.StepFrames(90);  // back, and the game goes on
        EXPECT_NE(GameManager::instance().gameState, GameState::Pause);
        return offset;
    };
    const Vector3 facingOn = holdOffset(*bar_->plots[1], 0);
    const Vector3 facingBack = holdOffset(*bar_->plots[2], 180);
    // Same height and side, three in front of each plot: six apart along z.
    ExpectNearVector(facingBack - facingOn, {0, 0, -6}, 1e-3f);
}

TEST_F(UnlockModelTest, PlotUnlockedWithoutACameraStillGrows) {
    GameObject& parent = Object("Plots");
    Plot& plot = Model<Plot>(parent, "Plot2", 2);
    plot.UnlockObj(false);
    EXPECT_TRUE(plot.gameObject().activeSelf());
    world_.StepFrames(93);
    ExpectNearVector(plot.transform().localScale(), {1, 1, 1});
}

// ---- the dance and plot parts

TEST_F(UnlockModelTest, DanceAndPlotPartsStartAsAFreshGameAndKeepWhatWasSaved) {
    {
        DanceSystem dance;
        PlotSystem plots;
        EXPECT_EQ(dance.seatPart().tag(), "DANCE_SEAT");
        EXPECT_EQ(dance.seatPart().allPart().size(), 50u);
        EXPECT_EQ(dance.seatPart().unlockCount(), 0);
        EXPECT_FALSE(dance.seatPart().IsHasFreeSeat());
        EXPECT_EQ(plots.plotPart().tag(), "PLOT");
        ASSERT_EQ(plots.plotPart().allPart().size(), 5u);
        std::vector<bool> unlocked;
        for (const auto& info : plots.plotPart().allPart()) unlocked.push_back(info->isUnlock);
        EXPECT_EQ(unlocked, (std::vector<bool>{true, false, false, false, false}));

        ASSERT_TRUE(dance.seatPart().UnlockPartById(7));
        ASSERT_TRUE(plots.plotPart().UnlockPartById(3));
        dance.SaveData();
        plots.SaveData();
    }
    DanceSystem dance;
    PlotSystem plots;
    EXPECT_TRUE(dance.seatPart().GetPartInfo(7)->isUnlock);
    EXPECT_EQ(dance.seatPart().unlockCount(), 1);
    EXPECT_TRUE(IsFree(dance.seatPart(), 7));
    EXPECT_TRUE(plots.plotPart().GetPartInfo(3)->isUnlock);
    EXPECT_FALSE(plots.plotPart().GetPartInfo(2)->isUnlock);
}

}  // namespace
