// Tests of the workers' common part: the tray (taking bottles off, closing gaps, exchange on a full tray), the
// upgrade values, the animation state and the progress bar.
#include <gtest/gtest.h>

#include <algorithm>

#include "service/WorkersTestSupport.h"

namespace workertest {

using workerstest::WorkersTest;
using platform::GameObject;
using platform::Vector3;

// The tray keeps two lists: wineObjInfos holds the bottles from the bottom up, and winesLocalPos
// the free spots, whose front is used next. Putting a bottle on removes a spot from the second
// list, so a test that checks positions copies the free spots into spots_ before it calls Load.
class WorkerTrayTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        player_ = &AddPlayer({0, 0, 0});
        BuildBar();
    }
    // Bottles of these wines put on the tray from the bottom up, as a station would.
    std::vector<GameObject*> Load(std::int32_t capacity, std::vector<std::int32_t> ids) {
        // The capacity decides whether a bottle is added or exchanged, so it is set first. The
        // returned pointers match the tray positions as long as no more bottles are loaded than it
        // allows.
        player_->SetCapacity(capacity);
        std::vector<GameObject*> bottles;
        for (std::int32_t id : ids) {
            GameObject* bottle = props().GetWine(id);
            EXPECT_NE(bottle, nullptr);
            player_->GotWine(id, bottle);
            bottles.push_back(bottle);
        }
        return bottles;
    }
    // at() throws if a test has not filled spots_ first or asks for a spot beyond the copied ones.
    Vector3 Spot(std::size_t i) const { return spots_.at(i); }

    Player* player_ = nullptr;
    std::vector<Vector3> spots_;
};

TEST_F(WorkerTrayTest, BottlesTakeTheSpotsInOrderAndCountOnTheBar) {
    spots_ = player_->winesLocalPos;
    const std::vector<GameObject*> bottles = Load(3, {1, 2});
    ASSERT_EQ(TrayIds(*player_), (std::vector<std::int32_t>{1, 2}));
    for (std::size_t i = 0; i < bottles.size(); ++i) {
        EXPECT_EQ(player_->wineObjInfos[i].obj, bottles[i]);
        EXPECT_EQ(player_->wineObjInfos[i].localPos, Spot(i));
        EXPECT_EQ(bottles[i]->transform().parent(), &player_->trayObj->transform());
        EXPECT_EQ(bottles[i]->transform().localPosition(), Spot(i));
    }
    EXPECT_EQ(player_->winesLocalPos.front(), Spot(2));
    EXPECT_EQ(player_->progressText()->text, "2/3");
}

struct TakeCase {
    const char* name;
    std::int32_t wanted;
    std::size_t handedIndex;                // which of the bottles (1, 2, 1) goes
    std::vector<std::int32_t> left;         // the tray afterwards, bottom up
    std::vector<std::size_t> leftBottles;   // which of the original bottles are left, in tray order
};

class WorkerTakeTest : public WorkerTrayTest, public testing::WithParamInterface<TakeCase> {};

TEST_P(WorkerTakeTest, TakesTheTopmostBottleOfTheWineAndClosesTheGap) {
    const TakeCase& c = GetParam();
    spots_ = player_->winesLocalPos;
    const std::vector<GameObject*> bottles = Load(3, {1, 2, 1});

    WineObjInfo taken;
    ASSERT_TRUE(player_->GetWineById(c.wanted, taken));
    EXPECT_EQ(taken.id, c.wanted);
    EXPECT_EQ(taken.obj, bottles[c.handedIndex]);
    EXPECT_EQ(TrayIds(*player_), c.left);
    for (std::size_t i = 0; i < c.leftBottles.size(); ++i) {
        EXPECT_EQ(player_->wineObjInfos[i].obj, bottles[c.leftBottles[i]]) << i;
        // The stored position and the object's transform are checked separately, since a bottle
        // that moves down has to change both.
        EXPECT_EQ(player_->wineObjInfos[i].localPos, Spot(i)) << i;
        EXPECT_EQ(bottles[c.leftBottles[i]]->transform().localPosition(), Spot(i)) << i;
    }
    // The freed top spot is the next one used.
    ASSERT_FALSE(player_->winesLocalPos.empty());
    EXPECT_EQ(player_->winesLocalPos.front(), Spot(2));
    GameObject* next = props().GetWine(3);
    player_->GotWine(3, next);
    EXPECT_EQ(next->transform().localPosition(), Spot(2));
    EXPECT_TRUE(player_->trayObj->activeSelf());
}

// The tray holds 1, 2, 1. Asking for 1 finds index 2 first, from the top, and nothing moves.
// Asking for 2 takes index 1, and the bottle at index 2 drops to spot 1. Either way two bottles
// are left on spots 0 and 1, and spot 2 is free.
INSTANTIATE_TEST_SUITE_P(Tray, WorkerTakeTest,
                         testing::Values(TakeCase{"FromTheTop", 1, 2, {1, 2}, {0, 1}},
                                         TakeCase{"FromTheMiddle", 2, 1, {1, 1}, {0, 2}}),
                         [](const testing::TestParamInfo<TakeCase>& info) { return info.param.name; });

TEST_F(WorkerTrayTest, NoBottleOfTheWineLeavesTheTrayAsItWas) {
    Load(3, {1, 1});
    // Filled with leftovers, so the checks show that a failed search clears the result and a
    // caller cannot take old contents for a bottle.
    WineObjInfo taken{2, props().GetWine(2), {1, 1, 1}};
    EXPECT_FALSE(player_->GetWineById(3, taken));
    EXPECT_EQ(taken.id, 0);
    EXPECT_EQ(taken.obj, nullptr);
    EXPECT_EQ(taken.localPos, Vector3{});
    EXPECT_EQ(TrayIds(*player_), (std::vector<std::int32_t>{1, 1}));
}

TEST_F(WorkerTrayTest, TheFirstBottleShowsTheTrayAndTheLastHidesIt) {
    platform::Animator* animator = player_->workerAnimator();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(player_->trayObj->activeSelf());
    Load(2, {1});
    EXPECT_TRUE(player_->trayObj->activeSelf());
    // The blend value follows the tray: 1 while a bottle is carried, 0 once the tray is empty.
    EXPECT_FLOAT_EQ(animator->GetFloat("BehaviorBlend"), 1.0f);

    WineObjInfo taken;
    ASSERT_TRUE(player_->GetWineById(1, taken));
    EXPECT_TRUE(player_->wineObjInfos.empty());
    EXPECT_FALSE(player_->trayObj->activeSelf());
    EXPECT_FLOAT_EQ(animator->GetFloat("BehaviorBlend"), 0.0f);
    // The bottle itself is the caller's to place or release.
    EXPECT_TRUE(taken.obj->activeSelf());
}

TEST_F(WorkerTrayTest, AFullTrayExchangesTheLowestBottleOfAnotherWine) {
    spots_ = player_->winesLocalPos;
    const std::vector<GameObject*> bottles = Load(2, {2, 2});
    // Two bottles reach the capacity, yet the tray is not full for wine 1, because a bottle of
    // wine 2 can be given up.
    EXPECT_FALSE(player_->WineCountIsFull(1));

    GameObject* fresh = props().GetWine(1);
    player_->GotWine(1, fresh);
    // The exchange looks from the bottom up, so the bottle at index 0 goes and the new one takes
    // its spot. Nothing shifts and the count stays at 2.
    EXPECT_EQ(TrayIds(*player_), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(player_->wineObjInfos[0].obj, fresh);
    EXPECT_EQ(fresh->transform().localPosition(), Spot(0));
    EXPECT_EQ(player_->wineObjInfos[1].obj, bottles[1]);
    // The exchanged bottle went back to its pool.
    EXPECT_FALSE(bottles[0]->activeSelf());
    // Pools are kept by wine id, so the returned bottle belongs under 2, not under the 1 that came
    // in.
    const std::vector<GameObject*>& pool = props().winePool[2];
    EXPECT_NE(std::find(pool.begin(), pool.end(), bottles[0]), pool.end());
    EXPECT_EQ(player_->progressText()->text, "2/2");
}

TEST_F(WorkerTrayTest, AFullTrayOfOneWineIsFullForItOnly) {
    Load(2, {1, 1});
    EXPECT_TRUE(player_->WineCountIsFull(1));
    EXPECT_FALSE(player_->WineCountIsFull(2));
}

TEST_F(WorkerTrayTest, ABottleAFullTrayCannotTakeGoesBackToItsPool) {
    Load(2, {1, 1});
    GameObject* extra = props().GetWine(1);
    // Nothing on this tray can be exchanged for wine 1, so GotWine sends the new bottle itself
    // back. The caller gives the bottle up in either case and must not release it again after a
    // refusal.
    player_->GotWine(1, extra);
    EXPECT_EQ(TrayIds(*player_), (std::vector<std::int32_t>{1, 1}));
    EXPECT_FALSE(extra->activeSelf());
    EXPECT_NE(extra->transform().parent(), &player_->trayObj->transform());
    const std::vector<GameObject*>& pool = props().winePool[1];
    EXPECT_NE(std::find(pool.begin(), pool.end(), extra), pool.end());
}

class WorkerValuesTest : public WorkersTest {};

TEST_F(WorkerValuesTest, MoveSpeedIsTwiceTheTableValueForTheWorkerAndItsAgent) {
    Waiter& waiter = AddWaiter({3, 0, 0});
    BuildBar();
    ASSERT_NE(waiter.workerAgent(), nullptr);
    // The factor applies to the move speed alone: 3 becomes 6, while capacity and collecting speed
    // are taken as given. Worker and agent have to show the same speed.
    waiter.SetMoveSpeed(3);
    EXPECT_FLOAT_EQ(waiter.moveSpeed(), 6.0f);
    EXPECT_FLOAT_EQ(waiter.workerAgent()->speed, 6.0f);
    waiter.SetCapacity(4);
    waiter.SetCollectSpeed(0.5f);
    EXPECT_EQ(waiter.capacity(), 4);
    EXPECT_FLOAT_EQ(waiter.collectSpeed(), 0.5f);
}

TEST_F(WorkerValuesTest, InitStartsTheWorkerWithItsPartsFound) {
    Waiter& waiter = AddWaiter({3, 0, 0});
    // Adding a waiter leaves it locked and inactive; being hired while the bar is built is what
    // opens it.
    EXPECT_TRUE(waiter.isLocked);
    EXPECT_FALSE(waiter.gameObject().activeSelf());
    BuildBar();  // the table hires one waiter
    EXPECT_FALSE(waiter.isLocked);
    EXPECT_TRUE(waiter.gameObject().activeSelf());
    EXPECT_NE(waiter.workerAnimator(), nullptr);
    EXPECT_NE(waiter.progressBar(), nullptr);
    EXPECT_NE(waiter.progressText(), nullptr);
}

TEST_F(WorkerValuesTest, ChangingStateFiresItsTriggerOnce) {
    Player& player = AddPlayer();
    BuildBar();
    platform::Animator* animator = player.workerAnimator();
    ASSERT_NE(animator, nullptr);
    // Repeating the current state must not set its trigger, as that could start the animation
    // over.
    player.CutState(WorkerState::Idle);  // already Idle
    EXPECT_FALSE(animator->IsTriggerSet("IsIdle"));
    player.CutState(WorkerState::Walk);
    EXPECT_EQ(player.workerState(), WorkerState::Walk);
    EXPECT_TRUE(animator->IsTriggerSet("IsWalk"));
    player.CutState(WorkerState::Dance);
    EXPECT_TRUE(animator->IsTriggerSet("IsDance"));
    EXPECT_EQ(player.workerState(), WorkerState::Dance);
}

class WorkerProgressTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        player_ = &AddPlayer();
        BuildBar();
        player_->SetCapacity(5);
    }
    Player* player_ = nullptr;
};

TEST_F(WorkerProgressTest, AStationShowsTheBarWithTheCount) {
    player_->GotWine(1, props().GetWine(1));
    // The arguments say whether the bar shows, how far it is filled and whether the count shows
    // with it. One bottle on the tray and a capacity of 5 give "1/5".
    player_->WorkerProgress(true, 0.25f, true);
    EXPECT_TRUE(player_->progressBar()->gameObject().activeSelf());
    EXPECT_TRUE(player_->progressText()->gameObject().activeSelf());
    EXPECT_EQ(player_->progressText()->text, "1/5");
    EXPECT_FLOAT_EQ(player_->progressBar()->value(), 0.25f);

    // Hiding passes a fill of zero, so no old value is left in the bar.
    player_->WorkerProgress(false, 0, true);
    EXPECT_FALSE(player_->progressBar()->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(player_->progressBar()->value(), 0.0f);
}

TEST_F(WorkerProgressTest, ASwitchShowsTheBarWithoutText) {
    player_->WorkerProgress(true, 0.5f, false);
    EXPECT_TRUE(player_->progressBar()->gameObject().activeSelf());
    EXPECT_FALSE(player_->progressText()->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(player_->progressBar()->value(), 0.5f);
}

TEST_F(WorkerProgressTest, WorksWithoutAProgressBar) {
    GameObject& bare = world().CreateGameObject("Bare");
    // The object has just the Waiter component and no children, so Init finds no bar. The calls
    // below must do without it and still keep their values: speed 1 becomes 2 and the state
    // becomes Walk.
    Waiter& waiter = bare.AddComponent<Waiter>();
    waiter.Init();
    EXPECT_EQ(waiter.progressBar(), nullptr);
    waiter.WorkerProgress(true, 0.5f, true);
    waiter.SetMoveSpeed(1);
    EXPECT_FLOAT_EQ(waiter.moveSpeed(), 2.0f);
    waiter.CutState(WorkerState::Walk);
    waiter.OnUpdate();
    EXPECT_EQ(waiter.workerState(), WorkerState::Walk);
}

}  // namespace workertest
