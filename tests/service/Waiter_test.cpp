// Tests of the waiters: fetching the bottles of the orders taken, delivering them in order, resting, wrong bottles
// picked up in passing, and orders served by someone else.
#include <gtest/gtest.h>

#include <string>

#include "service/WorkersTestSupport.h"

namespace waitertest {

using platform::Vector3;
using workerstest::SeatedGuest;
using workerstest::WorkersTest;
using platform::GameObject;

// 20 seconds at 60 frames a second: 1200 frames, the longest a test waits for a single event.
constexpr int kWaiterMaxFrames = 60 * 20;

class WaiterTest : public WorkersTest {
protected:
    // Two stations side by side, three seats in front of them; the waiter rests at `restAt`.
    void Build(Vector3 restAt, Vector3 station1At = {4, 0, 0}, Vector3 station2At = {-4, 0, 0}) {
        // The positions are laid out before BuildBar so that the bar is built around waiters,
        // stations and seats already in the world. A station's number is also the id of the wine
        // it gives.
        waiter_ = &AddWaiter(restAt);
        second_ = &AddWaiter({6, 0, -6});  // the table hires only the first
        station1_ = &AddStation(1, station1At, {0, 0, -1});
        station2_ = &AddStation(2, station2At, {0, 0, -1});
        AddWineSeat({2, 0, 3});
        AddWineSeat({-2, 0, 3});
        AddWineSeat({0, 0, 5});
        BuildBar();
        // Both stations have to be open for the tests that fetch two wines, so station 2 is
        // unlocked here if building the bar left it locked.
        if (station2_->isLocked) station2_->Init(true);
        // Room for two orders at a time. Tests that need a waiter with a single order lower it to
        // 1 after Build.
        waiter_->SetCapacity(2);
    }
    static std::string StateOf(Waiter& waiter) {
        // A waiter that was just hired has no state yet, so the pointer is tested before its name
        // is read.
        const Framework::State* state = waiter.waiterAIFSM().state();
        return state != nullptr ? state->name() : "";
    }
    static float DistanceTo(const Worker& worker, const platform::Transform& target) {
        return Vector3::Distance(worker.transform().position(), target.position());
    }
    // Frames stepped until the condition held; fails the test when it never does.
    template <typename Condition>
    int Await(Condition condition, const char* what) {
        // The condition is tested before each step, so one that already holds returns 0 without
        // moving the world. On a timeout the failure is recorded, but the test carries on with -1.
        for (int frame = 0; frame <= kWaiterMaxFrames; ++frame) {
            if (condition()) return frame;
            world_.Step();
        }
        ADD_FAILURE() << "never happened: " << what;
        return -1;
    }
    bool RestingAtHome() {
        // The Waiting state alone is not enough, since a waiter also waits at a station between
        // two bottles. Being home also takes an empty order list and a position near the resting
        // point.
        return StateOf(*waiter_) == WaiterAIDefine::Waiting && waiter_->orderInfos().empty() &&
               DistanceTo(*waiter_, *waiter_->GetInitialTrans()) <= 0.25f;
    }

    Waiter* waiter_ = nullptr;
    Waiter* second_ = nullptr;
    Wine* station1_ = nullptr;
    Wine* station2_ = nullptr;
};

TEST_F(WaiterTest, HiringSetsTheWaiterUpWithoutAState) {
    Build({0, 0, -4});
    EXPECT_FALSE(waiter_->isLocked);
    EXPECT_TRUE(second_->isLocked);
    EXPECT_EQ(waiter_->waiterAIFSM().state(), nullptr);
    EXPECT_FLOAT_EQ(waiter_->collectSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(waiter_->moveSpeed(), 2.0f);
    // Five places are laid out although the waiter's capacity is 2, so the tray's layout does not
    // follow the capacity set in Build.
    EXPECT_EQ(waiter_->winesLocalPos.size(), 5u);
    const platform::Transform& tray = waiter_->trayObj->transform();
    EXPECT_EQ(waiter_->winesLocalPos[4], tray.GetChild(0)->localPosition() + Vector3(0, 0.25f, 0));
    ASSERT_NE(waiter_->GetInitialTrans(), nullptr);
    EXPECT_EQ(waiter_->GetInitialTrans()->position(), waiter_->transform().position());
}

TEST_F(WaiterTest, FetchesTwoBottlesOfOneWineThenDeliversInOrderAndRests) {
    Build({0, 0, -4});
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    SeatedGuest& b = AddSeatedGuest(1, 2, 1);
    BookOrder(a);
    // The second order comes ten frames after the first and still joins the same trip, because the
    // waiter has room and is not delivering yet.
    Frames(10);
    BookOrder(b);
    Frames(2);
    ASSERT_EQ(waiter_->orderInfos().size(), 2u);
    EXPECT_EQ(StateOf(*waiter_), WaiterAIDefine::GoToGotWine);

    Await([&] { return waiter_->wineObjInfos.size() == 1; }, "first bottle");
    // Both orders want wine 1, so the waiter stays at station 1 for the second bottle instead of
    // walking on.
    EXPECT_EQ(StateOf(*waiter_), WaiterAIDefine::Waiting);
    EXPECT_LE(DistanceTo(*waiter_, *station1_->scangeCenter), 0.2f);
    // At a collect speed of 1.0 the bottles come one second apart, about 60 frames; two frames
    // either way are allowed.
    const int apart = Await([&] { return waiter_->wineObjInfos.size() == 2; }, "second bottle");
    EXPECT_GE(apart, 58);
    EXPECT_LE(apart, 62);
    EXPECT_EQ(TrayIds(*waiter_), (std::vector<std::int32_t>{1, 1}));

    // The state changes in the frame after the last bottle arrives, hence the extra step.
    world_.Step();
    EXPECT_TRUE(waiter_->isSending());
    EXPECT_EQ(StateOf(*waiter_), WaiterAIDefine::GoToSendWine);
    // A waiter out delivering takes no new order.
    SeatedGuest& c = AddSeatedGuest(2, 3, 1);
    BookOrder(c);
    Frames(2);
    EXPECT_EQ(waiter_->orderInfos().size(), 2u);

    Await([&] { return a.isHasWine(); }, "A served");
    // B is still waiting when A is served: guests are served in the order their orders were taken.
    EXPECT_FALSE(b.isHasWine());
    EXPECT_TRUE(wineSystem().IsWineOrderCompleted(0));
    Await([&] { return b.isHasWine(); }, "B served");
    EXPECT_TRUE(waiter_->wineObjInfos.empty());
    EXPECT_FALSE(waiter_->trayObj->activeSelf());

    // From the frame after the last hand-over the waiter turns to rest and may take orders again.
    Frames(2);
    EXPECT_FALSE(waiter_->isSending());
    // C's order was not lost while the waiter was busy; it is handed out once the waiter is free
    // again.
    Await([&] { return waiter_->orderInfos().size() == 1; }, "C taken");
    EXPECT_EQ(waiter_->orderInfos()[0]->guestId, 2);
}

TEST_F(WaiterTest, WalksBackToRestAfterTheLastDelivery) {
    Build({0, 0, -4});
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    // A single order against a capacity of two: the waiter sets out with one bottle and does not
    // wait for a fuller tray.
    BookOrder(a);
    Await([&] { return a.isHasWine(); }, "A served");
    world_.Step();
    EXPECT_EQ(StateOf(*waiter_), WaiterAIDefine::GoToRest);
    Await([&] { return RestingAtHome(); }, "back at rest");
    EXPECT_FALSE(waiter_->isSending());
}

TEST_F(WaiterTest, FetchesFromOneStationThenTheNext) {
    Build({0, 0, -4});
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    SeatedGuest& b = AddSeatedGuest(1, 2, 2);
    BookOrder(a);
    Frames(10);
    BookOrder(b);

    Await([&] { return waiter_->wineObjInfos.size() == 1; }, "bottle for A");
    EXPECT_EQ(TrayIds(*waiter_), (std::vector<std::int32_t>{1}));
    // Unlike with two bottles of the same wine, the waiter does not stay: the next bottle is at
    // the other station, so it walks on at once.
    EXPECT_EQ(StateOf(*waiter_), WaiterAIDefine::GoToGotWine);
    EXPECT_EQ(waiter_->workingCount(), 2);

    Await([&] { return waiter_->wineObjInfos.size() == 2; }, "bottle for B");
    EXPECT_EQ(TrayIds(*waiter_), (std::vector<std::int32_t>{1, 2}));
    EXPECT_LE(DistanceTo(*waiter_, *station2_->scangeCenter), 0.3f);

    Await([&] { return a.isHasWine(); }, "A served");
    EXPECT_FALSE(b.isHasWine());
    Await([&] { return b.isHasWine(); }, "B served");
    Await([&] { return RestingAtHome(); }, "back at rest");
}

TEST_F(WaiterTest, ABottleFromTheWrongStationIsReplacedAtTheRightOne) {
    // Station 2's area lies on the way from the resting point to station 1.
    Build({-4, 0, -1}, {4, 0, 0}, {0, 0, 0});
    // With a capacity of 1 the leftover bottle already fills the tray, so the right one can only
    // come by replacing it.
    waiter_->SetCapacity(1);
    // A bottle of wine 2 left on the tray (its order was served by someone else).
    waiter_->GotWine(2, props().GetWine(2));
    ASSERT_EQ(TrayIds(*waiter_), (std::vector<std::int32_t>{2}));
    // Kept to follow the bottle after it leaves the tray; it must end up inactive, not merely be
    // dropped from the list.
    GameObject* wrong = waiter_->wineObjInfos[0].obj;
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    LogCapture log;
    BookOrder(a);

    // The tray may be empty for some frames during the exchange, so emptiness is tested before the
    // first entry is read.
    Await([&] { return !waiter_->wineObjInfos.empty() && waiter_->wineObjInfos[0].id == 1; }, "the right bottle");
    EXPECT_EQ(waiter_->wineObjInfos.size(), 1u);
    EXPECT_LE(DistanceTo(*waiter_, *station1_->scangeCenter), 0.3f);
    EXPECT_FALSE(wrong->activeSelf());
    EXPECT_EQ(partstest::CountContaining(log, "的酒不是订单上要求的酒", platform::LogLevel::Error), 0);

    Await([&] { return a.isHasWine(); }, "A served");
    // Passing station 2 again on the way back does not send the waiter off for a finished order.
    Await([&] { return RestingAtHome(); }, "back at rest");
}

TEST_F(WaiterTest, AWaiterPassingAnotherWinesStationGetsNothingThere) {
    Build({-4, 0, -1}, {4, 0, 0}, {0, 0, 0});
    waiter_->SetCapacity(1);
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    LogCapture log;
    BookOrder(a);
    bool passed = false;
    Await(
        [&] {
            // Checked on every frame of the walk. Without `passed`, a route that missed station 2
            // would satisfy the other checks without testing anything; the empty queue shows that
            // the station never lined the waiter up.
            if (DistanceTo(*waiter_, *station2_->scangeCenter) < station2_->scangeRadius) passed = true;
            EXPECT_TRUE(station2_->workerQueue.empty());
            return !waiter_->wineObjInfos.empty();
        },
        "a bottle");
    EXPECT_TRUE(passed);
    EXPECT_EQ(TrayIds(*waiter_), (std::vector<std::int32_t>{1}));
    EXPECT_LE(DistanceTo(*waiter_, *station1_->scangeCenter), 0.3f);
    EXPECT_EQ(partstest::CountContaining(log, "的酒不是订单上要求的酒", platform::LogLevel::Error), 0);
    Await([&] { return a.isHasWine(); }, "A served");
}

TEST_F(WaiterTest, ABottleForALaterOrderIsTakenOnTheWayAndNotFetchedAgain) {
    Build({-4, 0, -1}, {4, 0, 0}, {0, 0, 0});
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    SeatedGuest& b = AddSeatedGuest(1, 2, 2);
    LogCapture log;
    BookOrder(a);
    BookOrder(b);
    Frames(2);
    // Both orders have to be held before the waiter reaches station 2, or the bottle there would
    // not yet be wanted.
    ASSERT_EQ(waiter_->orderInfos().size(), 2u);
    // Station 2 on the way to station 1 gives the bottle B needs; station 1 then A's, and off to the guests.
    Await([&] { return waiter_->wineObjInfos.size() == 1; }, "B's bottle in passing");
    // The tray follows the order of collection, so B's bottle lies first although A ordered first.
    EXPECT_EQ(TrayIds(*waiter_), (std::vector<std::int32_t>{2}));
    Await([&] { return waiter_->wineObjInfos.size() == 2; }, "A's bottle");
    EXPECT_LE(DistanceTo(*waiter_, *station1_->scangeCenter), 0.3f);
    Await([&] { return waiter_->isSending(); }, "delivering");
    Await([&] { return a.isHasWine() && b.isHasWine(); }, "A and B served");
    EXPECT_EQ(partstest::CountContaining(log, "的酒不是订单上要求的酒", platform::LogLevel::Error), 0);
    Await([&] { return RestingAtHome(); }, "back at rest");
}

TEST_F(WaiterTest, AnOrderServedByThePlayerSendsTheWaiterBackToRest) {
    Player& player = AddPlayer({-6, 0, 6});
    Build({0, 0, -4});
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    BookOrder(a);
    // Long enough for the waiter to be on its way, but too short to have a bottle yet, as the
    // empty tray at the end confirms.
    Frames(20);
    ASSERT_EQ(StateOf(*waiter_), WaiterAIDefine::GoToGotWine);
    ASSERT_EQ(waiter_->orderInfos().size(), 1u);

    player.SetCapacity(3);
    player.GotWine(1, props().GetWine(1));
    // Half a unit in front of the first seat, close enough for the player to serve A within one
    // frame.
    player.transform().SetPosition({2, 0, 2.5f});
    world_.Step();
    ASSERT_TRUE(a.isHasWine());
    // In that same frame the waiter loses the finished order and turns back, without ever having
    // entered delivery.
    EXPECT_TRUE(waiter_->orderInfos().empty());
    EXPECT_EQ(StateOf(*waiter_), WaiterAIDefine::GoToRest);
    EXPECT_FALSE(waiter_->isSending());
    Await([&] { return RestingAtHome(); }, "back at rest");
    EXPECT_TRUE(waiter_->wineObjInfos.empty());
}

TEST_F(WaiterTest, AWaiterNotHiredIsNeverOfferedOrdersAndStandsStill) {
    Build({0, 0, -4});
    // Limited to one order, the hired waiter cannot take B's. The only other waiter is the one not
    // hired, so B's order must stay undistributed.
    waiter_->SetCapacity(1);
    const Vector3 at = second_->transform().position();
    SeatedGuest& a = AddSeatedGuest(0, 1, 1);
    SeatedGuest& b = AddSeatedGuest(1, 2, 1);
    BookOrder(a);
    BookOrder(b);
    Frames(30);
    EXPECT_FALSE(second_->IsAcceptableOrder());
    EXPECT_TRUE(second_->orderInfos().empty());
    EXPECT_EQ(second_->transform().position(), at);
    EXPECT_EQ(waiter_->orderInfos().size(), 1u);
    EXPECT_EQ(wineSystem().undistributedWineOrderInfos().size(), 1u);
}

}  // namespace waitertest
