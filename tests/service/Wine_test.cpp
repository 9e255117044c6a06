// Tests of the wine stations: who is queued, the bottle under way and its take-over, stopping, and locked stations.
#include <gtest/gtest.h>

#include "framework/SoundSystem.h"
#include "support/Paths.h"
#include "service/WorkersTestSupport.h"

namespace winetest {

using platform::Vector3;
using workerstest::WorkersTest;
using platform::GameObject;

const Vector3 kWineStationAt{5, 0, 0};
const Vector3 kWineAway{-5, 0, 0};

// The player, both stations and the far seats are put in the scene first; a test then adds its
// waiter, if it needs one, and calls BuildBar to start what is there. Time is counted in frames,
// 60 to the second.
class WineStationTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        player_ = &AddPlayer(kWineAway);
        station1_ = &AddStation(1, kWineStationAt);
        station2_ = &AddStation(2, {5, 0, 5});
        // Seats far from the stations, for the guests whose orders the waiters take.
        AddWineSeat({-5, 0, 8});
        AddWineSeat({-5, 0, 10});
    }
    // Frames until the worker holds `count` bottles, or -1 within `maxFrames`.
    int FramesUntilBottles(const Worker& worker, std::size_t count, int maxFrames) {
        // Steps before it looks, so the result is at least 1 even if the bottles are there
        // already. The count is the whole tray: to time a second bottle, ask for 2.
        for (int frame = 1; frame <= maxFrames; ++frame) {
            world_.Step();
            if (worker.wineObjInfos.size() >= count) return frame;
        }
        return -1;
    }
    // Sets the transform alone. Where a waiter is moved, the tests also warp its agent, which
    // would otherwise still be at the old place.
    void MoveTo(Worker& worker, Vector3 at) { worker.transform().SetPosition(at); }
    // An open order of `wineId` booked for a guest seated far from the stations; the book hands it to a hired
    // waiter at the next frame's allocation.
    void BookFarOrder(std::int32_t wineId) {
        const std::int32_t id = farGuests_++;
        BookOrder(AddSeatedGuest(id, id + 1, wineId));
    }
    int farGuests_ = 0;

    Player* player_ = nullptr;
    Wine* station1_ = nullptr;
    Wine* station2_ = nullptr;
};

TEST_F(WineStationTest, TheBarUnlocksTheFirstStationOnly) {
    BuildBar();
    EXPECT_FALSE(station1_->isLocked);
    EXPECT_TRUE(station2_->isLocked);
    EXPECT_TRUE(station1_->workingTweener.IsActive());
    EXPECT_FALSE(station1_->workingTweener.IsPlaying());
}

TEST_F(WineStationTest, TheFrontWorkerGetsABottlePerCollectingTime) {
    BuildBar();
    player_->SetCapacity(3);
    player_->SetCollectSpeed(0.5f);
    MoveTo(*player_, kWineStationAt);

    const int first = FramesUntilBottles(*player_, 1, 120);
    // 0.5 s is 30 frames; one frame either way allows for rounding in the summed frame times.
    EXPECT_GE(first, 29);
    EXPECT_LE(first, 31);
    EXPECT_EQ(player_->wineObjInfos[0].id, 1);
    EXPECT_TRUE(player_->wineObjInfos[0].obj->activeSelf());
    EXPECT_EQ(player_->progressText()->text, "1/3");

    const int second = FramesUntilBottles(*player_, 2, 120);
    // Counted from the first bottle, since the timer begins again at zero for the next one.
    EXPECT_GE(second, 29);
    EXPECT_LE(second, 31);
    EXPECT_TRUE(station1_->isOn);
    ASSERT_EQ(station1_->workerQueue.size(), 1u);
    EXPECT_EQ(station1_->workerQueue.front(), player_);
}

// A bottle takes exactly its collecting time at 60 frames a second: the frame times summed in floats fall a hair
// short of a whole count, and the station allows for that like the other timers of the bar.
struct BottleTiming {
    float collectSpeed;
    int frames;
};
class WineTimingTest : public WineStationTest, public ::testing::WithParamInterface<BottleTiming> {};

TEST_P(WineTimingTest, EachBottleTakesExactlyItsCollectingTimeInFrames) {
    BuildBar();
    player_->SetCapacity(3);
    player_->SetCollectSpeed(GetParam().collectSpeed);
    MoveTo(*player_, kWineStationAt);
    EXPECT_EQ(FramesUntilBottles(*player_, 1, 200), GetParam().frames);
    EXPECT_EQ(FramesUntilBottles(*player_, 2, 200), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(CollectSpeeds, WineTimingTest,
                         ::testing::Values(BottleTiming{1.0f, 60}, BottleTiming{0.8f, 48}, BottleTiming{0.5f, 30},
                                           BottleTiming{2.0f, 120}));

TEST_F(WineStationTest, WhileWorkingTheModelPulsesAndTheBarFills) {
    BuildBar();
    player_->SetCapacity(3);
    player_->SetCollectSpeed(2);
    MoveTo(*player_, kWineStationAt);
    // Six frames are 0.1 s of a 2 s bottle, so the bar stands near 0.05 while the pulse is on its
    // way between 1 and 1.1.
    Frames(6);
    EXPECT_TRUE(station1_->isOn);
    EXPECT_TRUE(station1_->workingTweener.IsPlaying());
    const Vector3 scale = station1_->wineModel->localScale();
    EXPECT_GT(scale.x, 1.0f);
    EXPECT_LE(scale.x, 1.1f + 1e-4f);
    EXPECT_TRUE(player_->progressBar()->gameObject().activeSelf());
    EXPECT_TRUE(player_->progressText()->gameObject().activeSelf());
    EXPECT_NEAR(player_->progressBar()->value(), station1_->timer / 2, 1e-5f);
    EXPECT_GT(player_->progressBar()->value(), 0.0f);
}

TEST_F(WineStationTest, TheNextWorkerTakesOverTheBottleUnderWay) {
    Waiter& waiter = AddWaiter(kWineStationAt + Vector3{0.3f, 0, 0});
    BuildBar();
    ASSERT_FALSE(waiter.isLocked);
    // A waiter is queued just for wine its orders still need, so without this booking the player
    // would have no successor.
    BookFarOrder(1);
    player_->SetCapacity(3);
    player_->SetCollectSpeed(2);
    MoveTo(*player_, kWineStationAt);

    // Both arrive in the same frame: the player is listed first and served first.
    Frames(42);  // 0.7 s of the player's bottle done
    ASSERT_EQ(station1_->workerQueue.size(), 2u);
    EXPECT_EQ(station1_->targetWorker, player_);
    EXPECT_NEAR(station1_->timer, 0.7f, 0.02f);
    EXPECT_TRUE(player_->progressBar()->gameObject().activeSelf());

    MoveTo(*player_, kWineAway);
    // The 0.7 s carry over to the waiter. Its own collecting time, not set here, comes out at
    // about 1 s: 42 frames done and about 18 to go make 60. Had the timer restarted, the waiter
    // would need some 60 frames more.
    const int frames = FramesUntilBottles(waiter, 1, 120);
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 20);
    EXPECT_EQ(station1_->targetWorker, &waiter);
    EXPECT_TRUE(player_->wineObjInfos.empty());
    EXPECT_FALSE(player_->progressBar()->gameObject().activeSelf());
    EXPECT_EQ(waiter.wineObjInfos[0].id, 1);
}

TEST_F(WineStationTest, AFasterWorkerTakingOverGetsTheBottleAtOnce) {
    Waiter& waiter = AddWaiter(kWineStationAt + Vector3{0.3f, 0, 0});
    BuildBar();
    BookFarOrder(1);
    waiter.SetCollectSpeed(2);
    player_->SetCapacity(3);
    player_->SetCollectSpeed(0.5f);
    // Gives the waiter one frame's start, so the player joins the queue behind it.
    world_.Step();
    MoveTo(*player_, kWineStationAt + Vector3{-0.3f, 0, 0});
    // The waiter was there first; the player stands second in the queue.
    Frames(42);
    ASSERT_EQ(station1_->workerQueue.size(), 2u);
    EXPECT_EQ(station1_->targetWorker, &waiter);

    MoveTo(waiter, kWineAway);
    waiter.workerAgent()->Warp(kWineAway);
    // The timer stands at about 0.7 s, short of the waiter's 2 s but past the player's 0.5 s. The
    // change of worker and the finished bottle therefore fall in the same frame, and the timer
    // goes back to zero.
    world_.Step();
    ASSERT_EQ(player_->wineObjInfos.size(), 1u);
    EXPECT_TRUE(waiter.wineObjInfos.empty());
    EXPECT_FLOAT_EQ(station1_->timer, 0.0f);
}

TEST_F(WineStationTest, TheLastWorkerLeavingStopsTheStation) {
    BuildBar();
    player_->SetCapacity(3);
    player_->SetCollectSpeed(2);
    MoveTo(*player_, kWineStationAt);
    // Moves the scale off 1, so the later check shows that stopping resets it.
    station1_->transform().SetLocalScale({1.05f, 1.05f, 1.05f});
    Frames(20);
    ASSERT_TRUE(station1_->isOn);

    MoveTo(*player_, kWineAway);
    world_.Step();
    EXPECT_FALSE(station1_->isOn);
    EXPECT_FLOAT_EQ(station1_->timer, 0.0f);
    EXPECT_TRUE(station1_->workerQueue.empty());
    EXPECT_FALSE(station1_->workingTweener.IsPlaying());
    EXPECT_EQ(station1_->transform().localScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(player_->progressBar()->gameObject().activeSelf());
    // The last worker served is remembered.
    EXPECT_EQ(station1_->targetWorker, player_);
    Frames(60);
    EXPECT_TRUE(player_->wineObjInfos.empty());
}

TEST_F(WineStationTest, ALockedStationIgnoresWorkers) {
    BuildBar();
    player_->SetCapacity(3);
    player_->SetCollectSpeed(0.5f);
    MoveTo(*player_, station2_->transform().position());
    // 90 frames would be enough for about three bottles at 0.5 s, so the empty tray is due to the
    // lock and not to a short wait.
    Frames(90);
    EXPECT_FALSE(station2_->isOn);
    EXPECT_TRUE(station2_->workerQueue.empty());
    EXPECT_TRUE(player_->wineObjInfos.empty());
}

TEST_F(WineStationTest, AnUnlockedStationServesItsOwnWine) {
    BuildBar();
    station2_->UnlockObj(false);
    station2_->OnInit();
    player_->SetCapacity(3);
    player_->SetCollectSpeed(0.5f);
    MoveTo(*player_, station2_->transform().position());
    ASSERT_GT(FramesUntilBottles(*player_, 1, 60), 0);
    EXPECT_EQ(player_->wineObjInfos[0].id, 2);
}

// Bought in play a station chimes and its model pops up from nothing; restored at start it is simply there.
TEST_F(WineStationTest, AStationBoughtInPlayChimesAndPopsUpWhileARestoredOneIsSilent) {
    BuildBar();
    const test::ShippedRoot shipped;  // the shipped sounds
    Framework::SoundSystem::instance().OnInit(nullptr);
    const auto unlockSounds = [] {
        int count = 0;
        for (const Framework::SoundObject* sound : Framework::SoundSystem::instance().soundObjects())
            count += sound->soundInfo.id == SoundDefine::UNLOCK ? 1 : 0;
        return count;
    };
    station2_->UnlockObj(true);
    EXPECT_EQ(unlockSounds(), 0);
    EXPECT_EQ(station2_->wineModel->localScale(), Vector3::One());

    Wine& bought = AddStation(3, {5, 0, -5});
    bought.UnlockObj(false);
    EXPECT_EQ(unlockSounds(), 1);
    EXPECT_TRUE(bought.gameObject().activeSelf());
    EXPECT_LT(bought.wineModel->localScale().x, 0.5f);  // just begun
    EXPECT_EQ(bought.transform().localScale(), Vector3::One());  // the station itself stays put
    Frames(15);
    EXPECT_GT(bought.wineModel->localScale().x, 0.9f);
    Frames(30);
    EXPECT_EQ(bought.wineModel->localScale(), Vector3::One());
}

struct QueueCase {
    const char* name;
    std::vector<std::int32_t> carried;  // capacity 2
    bool queued;
    std::vector<std::int32_t> after;  // the tray after one more second at station 1
};

class WineQueueTest : public WineStationTest, public testing::WithParamInterface<QueueCase> {};

TEST_P(WineQueueTest, AFullPlayerIsQueuedOnlyIfItCanExchange) {
    const QueueCase& c = GetParam();
    BuildBar();
    player_->SetCapacity(2);
    player_->SetCollectSpeed(0.5f);
    for (std::int32_t id : c.carried) player_->GotWine(id, props().GetWine(id));
    MoveTo(*player_, kWineStationAt);
    world_.Step();
    EXPECT_EQ(station1_->isOn, c.queued);
    EXPECT_EQ(station1_->workerQueue.size(), c.queued ? 1u : 0u);
    // With the frame before, this makes 46: the first bottle falls due at about 30 and the second
    // at about 60, so at most one exchange happens.
    Frames(45);
    EXPECT_EQ(TrayIds(*player_), c.after);
}

// {1, 2} gives up its wine 2 and becomes {1, 1}; {2, 2} gives up the lower bottle and becomes {1,
// 2}. {1, 1} has nothing to exchange for wine 1, so the player is not queued and the station stays
// off.
INSTANTIATE_TEST_SUITE_P(Tray, WineQueueTest,
                         testing::Values(QueueCase{"FullOfThisWine", {1, 1}, false, {1, 1}},
                                         QueueCase{"FullWithAnotherWine", {1, 2}, true, {1, 1}},
                                         QueueCase{"FullOfAnotherWine", {2, 2}, true, {1, 2}}),
                         [](const testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

TEST_F(WineStationTest, AWaiterIsFullOnceItsOpenOrdersHaveTheirBottles) {
    Waiter& waiter = AddWaiter(kWineAway);
    BuildBar();
    // Without an order it needs nothing anywhere.
    EXPECT_TRUE(waiter.WineCountIsFull(1));
    EXPECT_TRUE(waiter.WineCountIsFull(2));
    BookFarOrder(1);
    BookFarOrder(1);
    // The capacity must allow both orders, and a waiter is handed one per frame, hence the two
    // frames.
    waiter.SetCapacity(2);
    Frames(2);
    ASSERT_EQ(waiter.orderInfos().size(), 2u);
    // Full is judged per wine, bottles held against open orders for it. Wine 1 goes from 0 of 2 to
    // 1 of 2 to 2 of 2; wine 2 has no order, so 0 of 0 counts as full.
    EXPECT_FALSE(waiter.WineCountIsFull(1));
    EXPECT_TRUE(waiter.WineCountIsFull(2));
    waiter.GotWine(1, props().GetWine(1));
    EXPECT_FALSE(waiter.WineCountIsFull(1));
    waiter.GotWine(1, props().GetWine(1));
    EXPECT_TRUE(waiter.WineCountIsFull(1));
}

TEST_F(WineStationTest, AWaiterWithoutAnOrderForItsWineIsNotQueued) {
    Waiter& waiter = AddWaiter(kWineAway);
    BuildBar();
    station2_->Init(true);
    BookFarOrder(1);
    Frames(2);
    ASSERT_EQ(waiter.orderInfos().size(), 1u);
    // Standing in station 2's area with an order of wine 1 only: nothing is made for it there.
    MoveTo(waiter, station2_->scangeCenter->position());
    waiter.workerAgent()->Warp(station2_->scangeCenter->position());
    world_.Step();
    EXPECT_TRUE(station2_->workerQueue.empty());
    EXPECT_FALSE(station2_->isOn);
    Frames(90);
    EXPECT_EQ(TrayIds(waiter), std::vector<std::int32_t>{});
}

}  // namespace winetest
