// Tests of the wine order book: booking, handing orders to waiters in turn, completing them, the guide steps
// they move, upgrade routing, the first desk and saving the five parts.
#include "service/WineSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bar/PartsTestSupport.h"
#include "guide/GuideManager.h"

namespace {

using partstest::CountContaining;
using partstest::TestWaiter;
using platform::LogLevel;

// Fixture for tests that build their own book. The tables are loaded before a test body runs, and
// a book reads the store while it is built, so text a test wants loaded must be stored before Make
// is called.
class WineSystemTest : public partstest::PartsTest {
protected:
    void SetUp() override { LoadTables(); }
    // The position in the vector is the order of the waiters' turns. An empty vector gives a book
    // with nobody to serve.
    std::unique_ptr<WineSystem> Make(const std::vector<TestWaiter*>& waiters) {
        return std::make_unique<WineSystem>(AsWaiters(waiters));
    }
    // Orders of guests first..first+count-1, each on a free seat of the book's own seat part.
    void AddOrders(WineSystem& book, int first, int count) {
        for (int guest = first; guest < first + count; ++guest) {
            // The id stays within 1 to 4: guests 1, 2, 3 and 4 get seats 2, 3, 4 and 1, and guest
            // 5 comes round to seat 2. The result is dereferenced, so the formula must keep to ids
            // the seat part has.
            PartInfo* seat = book.seatPart().GetPartInfo(1 + (guest % 4));
            book.AddWineOrder(guest, *seat);
        }
    }
    static std::vector<int> Guests(const std::vector<std::shared_ptr<OrderInfo>>& orders) {
        std::vector<int> ids;
        for (const auto& order : orders) ids.push_back(order->guestId);
        return ids;
    }
    GuideManager& guide() { return GuideManager::instance(); }
};

TEST_F(WineSystemTest, BuildsAndLoadsItsFiveParts) {
    // Wines 1 and 2 are unlocked and 3 is not, so the menu below must hold two entries. Their
    // second values, 10 and 20, do not come from this text.
    ASSERT_TRUE(store().SetString("WINE", R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":false}})"));
    auto book = Make({});
    EXPECT_EQ(book->seatPart().tag(), "WINE_SEAT");
    EXPECT_EQ(book->seatPart().allPart().size(), 51u);
    // This test stores no seats, so four open seats out of 51 is what a new book starts with;
    // later tests count up from it.
    EXPECT_EQ(book->seatPart().GetUnlockCount(), 4);
    EXPECT_EQ(book->winePart().wineMenu(), (std::vector<WineInfo>{WineInfo(1, 10), WineInfo(2, 20)})) << "loaded";
    EXPECT_EQ(book->playerPart().allUpgradeInfo().size(), 3u);
    EXPECT_EQ(book->cashierPart().allUpgradeInfo().size(), 1u);
    EXPECT_EQ(book->waiterPart().allUpgradeInfo().size(), 3u);
    EXPECT_TRUE(book->allWineOrderInfos().empty());
    EXPECT_EQ(book->waitIndex(), 0u);
}

TEST_F(WineSystemTest, OrderGetsAWineOfTheMenuAndWaitsUnassigned) {
    ASSERT_TRUE(store().SetString("WINE", R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":false},"3":{"id":3,"isUnlock":true}})"));
    auto book = Make({});
    std::set<int> wines;
    // Gathers the wines that came up. If both are equally likely, 60 draws miss one of them with a
    // chance of 2 * 0.5^60, so the check for both is practically certain to hold.
    for (int guest = 0; guest < 60; ++guest) {
        PartInfo& seat = *book->seatPart().GetPartInfo(2);
        const WineInfo wine = book->AddWineOrder(guest, seat);
        EXPECT_TRUE(wine == WineInfo(1, 10) || wine == WineInfo(3, 30)) << "wine " << wine.id;
        wines.insert(wine.id);
        const auto& order = *book->allWineOrderInfos().at(guest);
        EXPECT_EQ(order.wineInfo, wine);
        // Compares addresses: the order refers to the caller's own seat, so that seat has to live
        // as long as the order does.
        EXPECT_EQ(&order.seatInfo, &seat);
        EXPECT_EQ(book->undistributedWineOrderInfos().back().get(), &order);
    }
    EXPECT_EQ(wines, (std::set<int>{1, 3}));
    EXPECT_EQ(book->undistributedWineOrderInfos().size(), 60u);
}

TEST_F(WineSystemTest, ThreeWaitersOfCapacityTwoTakeFiveOrdersOverTwoFrames) {
    auto waiters = MakeWaiters(3, 3, 2);
    auto book = Make(waiters);
    AddOrders(*book, 1, 5);
    // One update offers each waiter at most one order, starting at waitIndex and taking the oldest
    // order first. From index 0, guests 1, 2 and 3 go out, while 4 and 5 stay queued although the
    // waiters still have room.
    book->OnUpdate();
    EXPECT_EQ(Guests(waiters[0]->orders), (std::vector<int>{1}));
    EXPECT_EQ(Guests(waiters[1]->orders), (std::vector<int>{2}));
    EXPECT_EQ(Guests(waiters[2]->orders), (std::vector<int>{3}));
    // The turn rests one past the last waiter and wraps to 0 at the next update, not at the end of
    // this one.
    EXPECT_EQ(book->waitIndex(), 3u);
    EXPECT_EQ(book->undistributedWineOrderInfos().size(), 2u);

    book->OnUpdate();
    EXPECT_EQ(Guests(waiters[0]->orders), (std::vector<int>{1, 4}));
    EXPECT_EQ(Guests(waiters[1]->orders), (std::vector<int>{2, 5}));
    EXPECT_EQ(Guests(waiters[2]->orders), (std::vector<int>{3}));
    EXPECT_EQ(book->waitIndex(), 2u);
    EXPECT_TRUE(book->undistributedWineOrderInfos().empty());
    // The waiters hold the book's own orders, not copies.
    EXPECT_EQ(waiters[1]->orders[1].get(), book->allWineOrderInfos().at(5).get());

    // Nothing to hand out: the turn stays where it is.
    book->OnUpdate();
    EXPECT_EQ(book->waitIndex(), 2u);
    AddOrders(*book, 6, 1);
    book->OnUpdate();
    EXPECT_EQ(Guests(waiters[2]->orders), (std::vector<int>{3, 6})) << "the turn carried over to waiter 2";
    EXPECT_EQ(book->waitIndex(), 3u);
}

TEST_F(WineSystemTest, OnlyTheAcceptingWaiterGetsOneOrderPerFrame) {
    auto waiters = MakeWaiters(3, 3, 5);
    // Two ways to refuse: waiter 0 is sending and waiter 1 has a capacity of zero. A refused order
    // stays at the head of the queue for the next waiter, so guest 1 reaches waiter 2 within the
    // first frame.
    waiters[0]->sending = true;
    waiters[1]->SetCapacity(0);
    auto book = Make(waiters);
    AddOrders(*book, 1, 3);
    for (int frame = 1; frame <= 3; ++frame) {
        book->OnUpdate();
        EXPECT_EQ(waiters[2]->orders.size(), static_cast<std::size_t>(frame));
        // Exactly one offer per frame shows that an update ends after one round, even though
        // orders are left and waiter 2 has room for five.
        EXPECT_EQ(waiters[0]->offers, frame) << "refusing waiters still use their turn";
    }
    EXPECT_EQ(Guests(waiters[2]->orders), (std::vector<int>{1, 2, 3})) << "oldest first";
    EXPECT_TRUE(waiters[0]->orders.empty());
    EXPECT_TRUE(waiters[1]->orders.empty());
}

TEST_F(WineSystemTest, OrdersWaitWhenNoWaiterIsHired) {
    auto waiters = MakeWaiters(3, 0, 2);
    auto book = Make(waiters);
    AddOrders(*book, 1, 2);
    for (int frame = 0; frame < 3; ++frame) book->OnUpdate();
    EXPECT_EQ(book->undistributedWineOrderInfos().size(), 2u);
    for (auto* waiter : waiters) EXPECT_TRUE(waiter->orders.empty());
    // Without any waiter in the scene the book still works.
    auto empty = Make({});
    AddOrders(*empty, 1, 1);
    empty->OnUpdate();
    EXPECT_EQ(empty->undistributedWineOrderInfos().size(), 1u);
}

TEST_F(WineSystemTest, CompletingAnOrderRemovesItEverywhereButTheWaiterStillHoldsIt) {
    auto waiters = MakeWaiters(1, 1, 1);
    auto book = Make(waiters);
    AddOrders(*book, 1, 3);
    book->OnUpdate();  // guest 1 goes to the waiter
    ASSERT_EQ(Guests(waiters[0]->orders), (std::vector<int>{1}));
    book->CompleteWineOrder(1);
    // Guest 1's order is already with the waiter and guest 3's is still queued, so the two calls
    // cover both places. For guest 3 the queue entry must go as well, or a later update would hand
    // out an order that is done.
    book->CompleteWineOrder(3);
    EXPECT_TRUE(book->IsWineOrderCompleted(1));
    EXPECT_TRUE(book->IsWineOrderCompleted(3));
    EXPECT_FALSE(book->IsWineOrderCompleted(2));
    ASSERT_EQ(book->undistributedWineOrderInfos().size(), 1u);
    EXPECT_EQ(book->undistributedWineOrderInfos().front()->guestId, 2);
    // The waiter learns of the completion by asking, and its order is still readable.
    EXPECT_EQ(waiters[0]->orders[0]->guestId, 1);
    EXPECT_TRUE(book->IsWineOrderCompleted(waiters[0]->orders[0]->guestId));
}

TEST_F(WineSystemTest, CompletingAnUnknownOrderIsLoggedAndChangesNothing) {
    auto book = Make({});
    AddOrders(*book, 1, 1);
    LogCapture log;
    book->CompleteWineOrder(7);
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{"[MyLog]没有此guestId 7 的酒订单"}));
    EXPECT_EQ(book->allWineOrderInfos().size(), 1u);
    EXPECT_EQ(book->undistributedWineOrderInfos().size(), 1u);
    EXPECT_EQ(guide().GetGuideState(GuideDefine::OrderWine), GuideState::Ready);
}

TEST_F(WineSystemTest, SecondOrderOfAGuestKeepsTheFirst) {
    auto waiters = MakeWaiters(1, 1, 2);
    auto book = Make(waiters);
    PartInfo& seat = *book->seatPart().GetPartInfo(1);
    const WineInfo first = book->AddWineOrder(4, seat);
    book->OnUpdate();
    const OrderInfo* held = waiters[0]->orders[0].get();
    LogCapture log;
    EXPECT_EQ(book->AddWineOrder(4, *book->seatPart().GetPartInfo(2)), first);
    EXPECT_EQ(CountContaining(log, "guestId 4 已有酒订单", LogLevel::Error), 1);
    EXPECT_EQ(book->allWineOrderInfos().at(4).get(), held);
    // The waiter has a capacity of two, so a second queue entry would have been handed to it at
    // the next update.
    EXPECT_TRUE(book->undistributedWineOrderInfos().empty());
}

struct AddGuideCase {
    const char* name;
    GuideState sendWine, gotWine;
    int orders;
    GuideState sendWineAfter, gotWineAfter;
};

class OrderGuide : public WineSystemTest, public testing::WithParamInterface<AddGuideCase> {};

TEST_P(OrderGuide, TheSecondOpenOrderMovesOneStep) {
    const AddGuideCase& c = GetParam();
    // Ready is where a step starts, so it is not set. The states go in before the book gets
    // orders, because booking is what moves them.
    if (c.sendWine != GuideState::Ready) guide().SetGuideState(GuideDefine::SendWine, c.sendWine);
    if (c.gotWine != GuideState::Ready) guide().SetGuideState(GuideDefine::GotWine, c.gotWine);
    auto book = Make({});
    AddOrders(*book, 1, c.orders);
    EXPECT_EQ(guide().GetGuideState(GuideDefine::SendWine), c.sendWineAfter);
    EXPECT_EQ(guide().GetGuideState(GuideDefine::GotWine), c.gotWineAfter);
}

// In ThirdMovesGotWine the first order moves nothing, the second finds SendWine Ready and sets it
// Underway, and the third finds it no longer Ready and moves GotWine instead. A booking moves at
// most one step, SendWine ahead of GotWine, and a finished step is not set back.
INSTANTIATE_TEST_SUITE_P(
    Steps, OrderGuide,
    testing::Values(
        AddGuideCase{"FirstOrder", GuideState::Ready, GuideState::Ready, 1, GuideState::Ready, GuideState::Ready},
        AddGuideCase{"SecondSendsWine", GuideState::Ready, GuideState::Ready, 2, GuideState::Underway, GuideState::Ready},
        AddGuideCase{"ThirdMovesGotWine", GuideState::Ready, GuideState::Ready, 3, GuideState::Underway,
                     GuideState::Underway},
        AddGuideCase{"SecondWithSendWineUnderway", GuideState::Underway, GuideState::Ready, 2, GuideState::Underway,
                     GuideState::Underway},
        AddGuideCase{"SecondWithSendWineFinished", GuideState::Finish, GuideState::Ready, 2, GuideState::Finish,
                     GuideState::Underway},
        AddGuideCase{"NothingLeftToMove", GuideState::Finish, GuideState::Finish, 2, GuideState::Finish,
                     GuideState::Finish}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineSystemTest, CompletingTheLastOpenOrderFinishesOrderWineThenSendWine) {
    std::vector<std::string> steps;
    auto book = Make({});
    AddOrders(*book, 1, 2);
    // Installed after the bookings, so the list holds what completing does. The name arrives as a
    // string_view and is copied into a string to outlast the call.
    guide().stepObserver = [&](std::string_view op) { steps.emplace_back(op); };
    book->CompleteWineOrder(2);
    EXPECT_TRUE(steps.empty()) << "an order is still open";
    EXPECT_EQ(guide().GetGuideState(GuideDefine::OrderWine), GuideState::Ready);
    book->CompleteWineOrder(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"OrderWine_CutFinish", "SendWine_CutFinish"}));
    EXPECT_EQ(guide().GetGuideState(GuideDefine::OrderWine), GuideState::Finish);
    EXPECT_EQ(guide().GetGuideState(GuideDefine::SendWine), GuideState::Finish);
}

TEST_F(WineSystemTest, FirstDeskIsTheSixthWineSeat) {
    auto book = Make({});
    ASSERT_TRUE(book->seatPart().UnlockPartById(5));
    EXPECT_FALSE(book->IsUnlockFirstDesk());
    // The four seats of a new book and seat 5 make five. Seat 40 is the sixth to open and turns
    // the answer to true, so the check goes by the number of open seats, not by seat id 6.
    ASSERT_TRUE(book->seatPart().UnlockPartById(40));
    EXPECT_TRUE(book->IsUnlockFirstDesk());
}

struct RouteCase {
    UpgradeType type;
    const char* tag;
};

class UpgradeRouting : public WineSystemTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(UpgradeRouting, GoesToThePartOfTheType) {
    auto book = Make({});
    ::UpgradePart* parts[] = {&book->playerPart(), &book->cashierPart(), &book->waiterPart()};
    ::UpgradePart* owner = nullptr;
    for (auto* part : parts)
        if (part->tag() == GetParam().tag) owner = part;
    ASSERT_NE(owner, nullptr);
    UpgradeInfo* info = book->GetUpgradeInfo(GetParam().type);
    EXPECT_EQ(info, owner->GetUpgradeInfo(GetParam().type));
    // Ten is exactly the cost of the first level: the upgrade takes level 0 to 1 and leaves no
    // gold.
    SetGold(10);
    book->UpgradePart(GetParam().type);
    EXPECT_EQ(info->level, 1);
    EXPECT_EQ(Gold(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, UpgradeRouting,
                         testing::Values(RouteCase{UpgradeType::PlayerCapacity, "PLAYER"},
                                         RouteCase{UpgradeType::PlayerCollectSpeed, "PLAYER"},
                                         RouteCase{UpgradeType::PlayerMoveSpeed, "PLAYER"},
                                         RouteCase{UpgradeType::CashierCount, "CASHIER"},
                                         RouteCase{UpgradeType::WaiterCount, "WAITER"},
                                         RouteCase{UpgradeType::WaiterCapacity, "WAITER"},
                                         RouteCase{UpgradeType::WaiterMoveSpeed, "WAITER"}));

TEST_F(WineSystemTest, TypesOutsideTheTableRouteNowhere) {
    auto book = Make({});
    // Enough for an upgrade, so unchanged gold shows that nothing was bought, not that money was
    // short.
    SetGold(100);
    LogCapture log;
    EXPECT_EQ(book->GetUpgradeInfo(static_cast<UpgradeType>(5)), nullptr);
    book->UpgradePart(static_cast<UpgradeType>(5));
    EXPECT_EQ(Gold(), 100);
    EXPECT_TRUE(datatest::Errors(log).empty());
}

TEST_F(WineSystemTest, SaveDataStoresTheFiveParts) {
    auto book = Make({});
    ASSERT_TRUE(book->seatPart().UnlockPartById(5));
    SetGold(10);
    book->UpgradePart(UpgradeType::WaiterCapacity);
    // Just the seats and the waiter part were changed, yet saving writes the texts of the other
    // parts too.
    book->SaveData();
    EXPECT_EQ(store().GetString("WINE_SEAT"), book->seatPart().ToJsonText());
    EXPECT_EQ(store().GetString("WINE"), book->winePart().ToJsonText());
    EXPECT_EQ(store().GetString("PLAYER"), book->playerPart().ToJsonText());
    EXPECT_EQ(store().GetString("CASHIER"), book->cashierPart().ToJsonText());
    EXPECT_EQ(store().GetString("WAITER"), book->waiterPart().ToJsonText());
    auto reloaded = Make({});
    EXPECT_EQ(reloaded->seatPart().GetUnlockCount(), 5);
    EXPECT_EQ(reloaded->GetUpgradeInfo(UpgradeType::WaiterCapacity)->level, 1);
}

}  // namespace
