// Tests of the unlockable parts: fresh and stored forms, mending of damaged entries, unlocking, the seat
// bookkeeping with its error lines, and the wine menu.
#include "bar/UnlockPart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bar/PartsTestSupport.h"
#include "guide/GuideManager.h"
#include "platform/core/Json.h"

namespace {

using partstest::CountContaining;
using platform::LogLevel;

class UnlockPartTest : public partstest::PartsTest {
protected:
    static std::vector<int> Ids(const std::vector<PartInfo*>& seats) {
        std::vector<int> ids;
        for (const PartInfo* seat : seats) ids.push_back(seat->id);
        return ids;
    }
    static std::vector<int> Ids(const std::map<std::int32_t, PartInfo*>& seats) {
        std::vector<int> ids;
        for (const auto& [id, seat] : seats) ids.push_back(seat->id);
        return ids;
    }
    static std::vector<int> UnlockedIds(const UnlockPart& part) {
        std::vector<int> ids;
        for (const auto& info : part.allPart())
            if (info->isUnlock) ids.push_back(info->id);
        return ids;
    }
    // A stored entry of items 1..count with the given ones unlocked.
    static std::string Entry(int count, const std::set<int>& unlocked) {
        platform::Json object = platform::Json::object();
        for (int id = 1; id <= count; ++id) {
            PartInfo info(id, unlocked.contains(id));
            object[std::to_string(id)] = ToJson(info);
        }
        return platform::json::Dump(object);
    }
    GuideState UnlockChair() { return GuideManager::instance().GetGuideState(GuideDefine::UnlockChair); }
};

TEST_F(UnlockPartTest, UnlockTypeValuesAndNamesAreFixed) {
    EXPECT_EQ(static_cast<int>(UnlockType::Plot), 0);
    EXPECT_EQ(static_cast<int>(UnlockType::Wine), 1);
    EXPECT_EQ(static_cast<int>(UnlockType::WineSeat), 2);
    EXPECT_EQ(static_cast<int>(UnlockType::DanceSeat), 3);
    EXPECT_STREQ(EnumName(UnlockType::DanceSeat), "DanceSeat");
    EXPECT_STREQ(EnumName(static_cast<UnlockType>(9)), "");
    UnlockTypeAndModel pair;
    EXPECT_EQ(pair.unlockModel, nullptr);
}

struct FreshCase {
    const char* tag;
    int initialCount;
    int allCount;
    bool seats;
};

class FreshPart : public UnlockPartTest, public testing::WithParamInterface<FreshCase> {};

TEST_P(FreshPart, BuildsAscendingIdsWithTheFirstOnesUnlocked) {
    const FreshCase& c = GetParam();
    std::unique_ptr<UnlockPart> part;
    if (c.seats) part = std::make_unique<SeatPart>(c.tag, c.initialCount, c.allCount);
    else part = std::make_unique<PlotPart>(c.tag, c.initialCount, c.allCount);
    EXPECT_TRUE(part->allPart().empty()) << "nothing is loaded before InitPart";
    part->InitPart();
    ASSERT_EQ(part->allPart().size(), static_cast<std::size_t>(c.allCount));
    for (int i = 0; i < c.allCount; ++i) {
        EXPECT_EQ(part->allPart()[i]->id, i + 1);
        EXPECT_EQ(part->allPart()[i]->isUnlock, i < c.initialCount) << "id " << i + 1;
    }
    EXPECT_EQ(part->GetUnlockCount(), c.seats ? c.initialCount : 0);
    EXPECT_FALSE(store().HasKey(c.tag)) << "building fresh stores nothing";
    if (auto* seats = dynamic_cast<SeatPart*>(part.get())) {
        EXPECT_EQ(seats->freeSeat().size(), static_cast<std::size_t>(c.initialCount));
        EXPECT_TRUE(seats->busySeat().empty());
        EXPECT_EQ(seats->IsHasFreeSeat(), c.initialCount > 0);
    }
}

INSTANTIATE_TEST_SUITE_P(GameParts, FreshPart,
                         testing::Values(FreshCase{"WINE_SEAT", 4, 51, true}, FreshCase{"DANCE_SEAT", 0, 50, true},
                                         FreshCase{"PLOT", 1, 5, false}, FreshCase{"WINE", 1, 3, false}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(UnlockPartTest, FreshPlotSavesExactlyItsForm) {
    PlotPart plot("PLOT", 1, 5);
    plot.InitPart();
    ASSERT_TRUE(plot.SaveData());
    EXPECT_EQ(store().GetString("PLOT"),
              R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":false},"3":{"id":3,"isUnlock":false},)"
              R"("4":{"id":4,"isUnlock":false},"5":{"id":5,"isUnlock":false}})");
}

TEST_F(UnlockPartTest, SavedPartLoadsBackWithoutConsultingTheCounts) {
    {
        PlotPart plot("PLOT", 1, 5);
        plot.InitPart();
        ASSERT_TRUE(plot.UnlockPartById(4));
        ASSERT_TRUE(plot.SaveData());
    }
    LogCapture log;
    PlotPart loaded("PLOT", 3, 5);
    loaded.InitPart();
    EXPECT_EQ(UnlockedIds(loaded), (std::vector<int>{1, 4}));
    EXPECT_TRUE(datatest::Errors(log).empty());
}

TEST_F(UnlockPartTest, StoredPartKeepsItsOrderAndExtraIds) {
    ASSERT_TRUE(store().SetString(
        "PLOT", R"({"2":{"id":2,"isUnlock":true},"1":{"id":1,"isUnlock":false},"7":{"id":7,"isUnlock":true}})"));
    LogCapture log;
    PlotPart plot("PLOT", 1, 2);
    plot.InitPart();
    ASSERT_EQ(plot.allPart().size(), 3u);
    EXPECT_EQ(plot.allPart()[0]->id, 2);
    EXPECT_EQ(plot.allPart()[1]->id, 1);
    EXPECT_EQ(plot.allPart()[2]->id, 7);
    ASSERT_NE(plot.GetPartInfo(7), nullptr);
    EXPECT_TRUE(plot.GetPartInfo(7)->isUnlock);
    EXPECT_TRUE(datatest::Errors(log).empty());
    EXPECT_TRUE(store().KeysWithPrefix("PLOT.corrupt").empty());
}

// The saved text is written straight out; it must stay what the JSON printer makes of the items, in their order.
TEST_F(UnlockPartTest, SavedTextIsThePrintedJsonOfTheItemsInTheirOrder) {
    ASSERT_TRUE(store().SetString(
        "DANCE_SEAT", R"({"12":{"id":12,"isUnlock":false},"3":{"id":3,"isUnlock":false},"40":{"id":40,"isUnlock":true}})"));
    SeatPart seats("DANCE_SEAT", 0, 0);
    seats.InitPart();
    ASSERT_EQ(seats.allPart().size(), 3u);
    ASSERT_TRUE(seats.UnlockPartById(3));
    platform::Json printed = platform::Json::object();
    for (const auto& info : seats.allPart()) printed[std::to_string(info->id)] = ToJson(*info);
    EXPECT_EQ(seats.ToJsonText(), platform::json::Dump(printed));
    // Saved twice (the text buffer is reused): the store holds the text, not what is left of an earlier save.
    ASSERT_TRUE(seats.SaveData());
    ASSERT_TRUE(seats.UnlockPartById(12));
    ASSERT_TRUE(seats.SaveData());
    printed["12"]["isUnlock"] = true;
    EXPECT_EQ(store().GetString("DANCE_SEAT"), platform::json::Dump(printed));
}

TEST_F(UnlockPartTest, StoredWineSeatsWithSixUnlockedNeverFinishUnlockChairAgain) {
    std::set<int> six = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(store().SetString("WINE_SEAT", Entry(51, six)));
    SeatPart seats("WINE_SEAT", 4, 51);
    seats.InitPart();
    EXPECT_EQ(seats.GetUnlockCount(), 6);
    EXPECT_EQ(Ids(seats.freeSeat()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(seats.UnlockPartById(7));
    EXPECT_EQ(seats.GetUnlockCount(), 7);
    EXPECT_EQ(UnlockChair(), GuideState::Ready);
}

TEST_F(UnlockPartTest, FifthWineSeatFinishesUnlockChairOnce) {
    std::vector<std::string> steps;
    GuideManager::instance().stepObserver = [&](std::string_view op) { steps.emplace_back(op); };
    SeatPart seats("WINE_SEAT", 4, 51);
    seats.InitPart();
    ASSERT_TRUE(seats.UnlockPartById(5));
    EXPECT_EQ(seats.GetUnlockCount(), 5);
    EXPECT_EQ(UnlockChair(), GuideState::Finish);
    ASSERT_TRUE(seats.UnlockPartById(40));
    EXPECT_EQ(seats.GetUnlockCount(), 6);
    EXPECT_EQ(steps, (std::vector<std::string>{"UnlockChair_CutFinish"}));
    // The new seats can be taken at once, after the ones already free.
    EXPECT_EQ(Ids(seats.freeSeat()), (std::vector<int>{1, 2, 3, 4, 5, 40}));
}

TEST_F(UnlockPartTest, DanceSeatsHaveNoFreeSeatUntilOneIsUnlocked) {
    SeatPart dance("DANCE_SEAT", 0, 50);
    dance.InitPart();
    EXPECT_FALSE(dance.IsHasFreeSeat());
    LogCapture log;
    EXPECT_EQ(dance.UseFreeSeat(), nullptr);
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{"[MyLog]DANCE_SEAT 暂无空位"}));
    ASSERT_TRUE(dance.UnlockPartById(3));
    EXPECT_TRUE(dance.IsHasFreeSeat());
    EXPECT_EQ(dance.GetUnlockCount(), 1);
}

TEST_F(UnlockPartTest, UnlockSendsTheEventNamedByTag) {
    SeatPart seats("WINE_SEAT", 4, 51);
    seats.InitPart();
    LogCapture log;
    ASSERT_TRUE(seats.UnlockPartById(9));
    EXPECT_TRUE(datatest::AnyLineContains(log, "UnlockEvent  eventName = WINE_SEAT id = 9"));
    EXPECT_TRUE(seats.GetPartInfo(9)->isUnlock);
}

TEST_F(UnlockPartTest, UnknownIdsAreLoggedAndChangeNothing) {
    PlotPart plot("PLOT", 1, 5);
    plot.InitPart();
    const std::string before = plot.ToJsonText();
    LogCapture log;
    EXPECT_EQ(plot.GetPartInfo(6), nullptr);
    EXPECT_FALSE(plot.UnlockPartById(0));
    EXPECT_EQ(datatest::Errors(log),
              (std::vector<std::string>{"[MyLog]PLOT 没有此key值 6 的allPart", "[MyLog]PLOT 没有此key值 0 的allPart"}));
    EXPECT_EQ(plot.ToJsonText(), before);
    EXPECT_FALSE(datatest::AnyLineContains(log, "UnlockEvent"));
}

TEST_F(UnlockPartTest, UnlockingAnUnlockedSeatAgainIsRefused) {
    SeatPart seats("WINE_SEAT", 4, 51);
    seats.InitPart();
    LogCapture log;
    EXPECT_FALSE(seats.UnlockPartById(2));
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{"[MyLog]WINE_SEAT 此Id 2 已解锁"}));
    EXPECT_EQ(seats.GetUnlockCount(), 4);
    EXPECT_EQ(Ids(seats.freeSeat()), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(UnlockPartTest, TheOnlyFreeSeatIsAlwaysTheOneUsed) {
    for (int round = 0; round < 5; ++round) {
        SeatPart seats("DANCE_SEAT", 0, 50);
        seats.InitPart();
        ASSERT_TRUE(seats.UnlockPartById(17));
        PartInfo* seat = seats.UseFreeSeat();
        ASSERT_NE(seat, nullptr);
        EXPECT_EQ(seat, seats.GetPartInfo(17));
        EXPECT_FALSE(seats.IsHasFreeSeat());
        EXPECT_EQ(Ids(seats.busySeat()), (std::vector<int>{17}));
    }
}

TEST_F(UnlockPartTest, UsingEveryFreeSeatGivesEachOnceAndCoversRandomPicks) {
    std::set<int> firstPicks;
    for (int round = 0; round < 40; ++round) {
        SeatPart seats("WINE_SEAT", 4, 51);
        seats.InitPart();
        std::set<int> used;
        for (int i = 0; i < 4; ++i) {
            PartInfo* seat = seats.UseFreeSeat();
            ASSERT_NE(seat, nullptr);
            if (i == 0) firstPicks.insert(seat->id);
            EXPECT_TRUE(used.insert(seat->id).second) << "seat " << seat->id << " handed out twice";
            EXPECT_EQ(seats.freeSeat().size() + seats.busySeat().size(), 4u);
        }
        EXPECT_EQ(used, (std::set<int>{1, 2, 3, 4}));
        EXPECT_FALSE(seats.IsHasFreeSeat());
    }
    EXPECT_EQ(firstPicks, (std::set<int>{1, 2, 3, 4})) << "every free seat can be the one picked";
}

TEST_F(UnlockPartTest, SeatGoesFreeBusyFreeJammedFree) {
    SeatPart seats("DANCE_SEAT", 0, 50);
    seats.InitPart();
    ASSERT_TRUE(seats.UnlockPartById(1));
    ASSERT_TRUE(seats.UnlockPartById(2));
    PartInfo* taken = seats.GetPartInfo(1);
    ASSERT_TRUE(seats.FreeSeatBecomeJam(2));  // take seat 2 out so UseFreeSeat must give seat 1
    EXPECT_EQ(seats.UseFreeSeat(), taken);
    EXPECT_EQ(Ids(seats.busySeat()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(seats.JamSeatBecomeFree(2));
    seats.LeaveSeat(*taken);
    EXPECT_EQ(Ids(seats.freeSeat()), (std::vector<int>{2, 1})) << "seats given back go to the end";
    EXPECT_TRUE(seats.busySeat().empty());
}

// Seats turn busy and free all through play (the busy entries are recycled): every busy entry must still name its
// own seat after many rounds.
TEST_F(UnlockPartTest, SeatsTurningOverAgainAndAgainKeepEveryBusyEntryRight) {
    SeatPart seats("WINE_SEAT", 6, 51);
    seats.InitPart();
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::vector<PartInfo*> taken;
        while (seats.IsHasFreeSeat()) taken.push_back(seats.UseFreeSeat());
        ASSERT_EQ(taken.size(), 6u);
        for (std::size_t i = 0; i < taken.size(); i += 2) seats.LeaveSeat(*taken[i]);
        const int jammed = seats.freeSeat().front()->id;
        ASSERT_TRUE(seats.FreeSeatBecomeJam(jammed));
        EXPECT_EQ(seats.busySeat().size(), 4u);
        EXPECT_TRUE(seats.busySeat().contains(jammed));
        for (const auto& [id, seat] : seats.busySeat()) EXPECT_EQ(seat, seats.GetPartInfo(id));
        ASSERT_TRUE(seats.JamSeatBecomeFree(jammed));
        for (std::size_t i = 1; i < taken.size(); i += 2) seats.LeaveSeat(*taken[i]);
        EXPECT_TRUE(seats.busySeat().empty());
        std::vector<int> free = Ids(seats.freeSeat());
        std::sort(free.begin(), free.end());
        EXPECT_EQ(free, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    }
}

struct SeatErrorCase {
    const char* name;
    std::function<bool(SeatPart&)> operation;  // the result the operation reports, true for LeaveSeat
    bool expectedResult;
    const char* error;
};

class SeatErrors : public UnlockPartTest, public testing::WithParamInterface<SeatErrorCase> {};

// Seats 1 to 4 unlocked; seat 1 taken by a guest, seat 2 jammed, seats 3 and 4 free; seat 9 locked.
TEST_P(SeatErrors, LogTheirLineAndChangeNothing) {
    SeatPart seats("WINE_SEAT", 4, 51);
    seats.InitPart();
    ASSERT_TRUE(seats.FreeSeatBecomeJam(3));
    ASSERT_TRUE(seats.FreeSeatBecomeJam(4));
    ASSERT_TRUE(seats.FreeSeatBecomeJam(2));
    PartInfo* guestSeat = seats.UseFreeSeat();
    ASSERT_EQ(guestSeat->id, 1);
    ASSERT_TRUE(seats.JamSeatBecomeFree(3));
    ASSERT_TRUE(seats.JamSeatBecomeFree(4));
    const auto freeBefore = Ids(seats.freeSeat());
    const auto busyBefore = Ids(seats.busySeat());
    ASSERT_EQ(freeBefore, (std::vector<int>{3, 4}));
    ASSERT_EQ(busyBefore, (std::vector<int>{1, 2}));

    LogCapture log;
    EXPECT_EQ(GetParam().operation(seats), GetParam().expectedResult);
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{std::string("[MyLog]") + GetParam().error}));
    EXPECT_EQ(Ids(seats.freeSeat()), freeBefore);
    EXPECT_EQ(Ids(seats.busySeat()), busyBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Bookkeeping, SeatErrors,
    testing::Values(
        SeatErrorCase{"LeaveFreeSeat",
                      [](SeatPart& s) {
                          s.LeaveSeat(*s.GetPartInfo(3));
                          return true;
                      },
                      true, "WINE_SEAT 没有此key值 3 的busySeat"},
        SeatErrorCase{"LeaveLockedSeat",
                      [](SeatPart& s) {
                          s.LeaveSeat(*s.GetPartInfo(9));
                          return true;
                      },
                      true, "WINE_SEAT 没有此key值 9 的busySeat"},
        SeatErrorCase{"JamSeatAGuestHolds", [](SeatPart& s) { return s.FreeSeatBecomeJam(1); }, false,
                      "WINE_SEAT 无此Id 1 的空位"},
        SeatErrorCase{"JamJammedSeat", [](SeatPart& s) { return s.FreeSeatBecomeJam(2); }, false,
                      "WINE_SEAT 无此Id 2 的空位"},
        SeatErrorCase{"JamLockedSeat", [](SeatPart& s) { return s.FreeSeatBecomeJam(9); }, false,
                      "WINE_SEAT 无此Id 9 的空位"},
        SeatErrorCase{"FreeSeatThatIsFree", [](SeatPart& s) { return s.JamSeatBecomeFree(3); }, false,
                      "WINE_SEAT 无此Id 3 的拥堵位"},
        SeatErrorCase{"FreeUnknownSeat", [](SeatPart& s) { return s.JamSeatBecomeFree(99); }, false,
                      "WINE_SEAT 无此Id 99 的拥堵位"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnlockPartTest, WineMenuOfWinesOneAndThree) {
    ASSERT_TRUE(store().SetString("WINE", Entry(3, {1, 3})));
    WinePart wines("WINE", 1, 3);
    wines.InitPart();
    EXPECT_EQ(wines.wineMenu(), (std::vector<WineInfo>{WineInfo(1, 10), WineInfo(3, 30)}));
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        const WineInfo wine = wines.RandomWine();
        EXPECT_TRUE(wine == WineInfo(1, 10) || wine == WineInfo(3, 30)) << "wine " << wine.id;
        drawn.insert(wine.id);
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 3}));
    ASSERT_TRUE(wines.UnlockPartById(2));
    EXPECT_EQ(wines.wineMenu().back(), WineInfo(2, 20));
    EXPECT_EQ(wines.GetUnlockCount(), 0) << "only seat parts count unlocks";
}

TEST_F(UnlockPartTest, StoredWinesWithNoneUnlockedGetTheFirstWineBack) {
    ASSERT_TRUE(store().SetString("WINE", Entry(3, {})));
    LogCapture log;
    WinePart wines("WINE", 1, 3);
    wines.InitPart();
    EXPECT_EQ(wines.wineMenu(), (std::vector<WineInfo>{WineInfo(1, 10)}));
    EXPECT_EQ(CountContaining(log, "has no unlocked wine", LogLevel::Error), 1);
    EXPECT_EQ(wines.RandomWine(), WineInfo(1, 10));
}

struct DamagedCase {
    const char* name;
    const char* stored;
    const char* mended;  // allPart after loading, as saved
};

class DamagedEntry : public UnlockPartTest, public testing::WithParamInterface<DamagedCase> {};

// A part of three items with item 1 unlocked in a fresh game.
TEST_P(DamagedEntry, IsMendedKeepingWhatIsValid) {
    ASSERT_TRUE(store().SetString("WINE_SEAT", GetParam().stored));
    LogCapture log;
    SeatPart seats("WINE_SEAT", 1, 3);
    seats.InitPart();
    EXPECT_EQ(seats.ToJsonText(), GetParam().mended);
    EXPECT_EQ(CountContaining(log, "Stored part WINE_SEAT mended", LogLevel::Error), 1);
    EXPECT_EQ(datatest::KeptEntries(store(), "WINE_SEAT.corrupt"), std::vector<std::string>{GetParam().stored})
        << "the damaged text is kept aside";
    // The game goes on with the mended part.
    EXPECT_EQ(seats.freeSeat().size(), UnlockedIds(seats).size());
    EXPECT_EQ(seats.GetUnlockCount(), static_cast<int>(UnlockedIds(seats).size()));
    EXPECT_TRUE(seats.IsHasFreeSeat());
}

constexpr const char* kFreshThree =
    R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":false},"3":{"id":3,"isUnlock":false}})";

INSTANTIATE_TEST_SUITE_P(
    Mending, DamagedEntry,
    testing::Values(
        DamagedCase{"NotJson", "{\"1\":{\"id\":1,", kFreshThree},
        DamagedCase{"NotAnObject", R"([{"id":1,"isUnlock":true}])", kFreshThree},
        DamagedCase{"Empty", "{}", kFreshThree},
        DamagedCase{"MissingId", R"({"1":{"id":1,"isUnlock":false},"3":{"id":3,"isUnlock":true}})",
                    R"({"1":{"id":1,"isUnlock":false},"2":{"id":2,"isUnlock":false},"3":{"id":3,"isUnlock":true}})"},
        DamagedCase{"BadItemInStoredOrder",
                    R"({"3":{"id":3,"isUnlock":true},"1":{"id":1,"isUnlock":"yes"},"2":{"id":2,"isUnlock":true}})",
                    R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":true}})"},
        DamagedCase{"IdNotItsKey",
                    R"({"1":{"id":1,"isUnlock":false},"2":{"id":3,"isUnlock":true},"3":{"id":3,"isUnlock":true}})",
                    R"({"1":{"id":1,"isUnlock":false},"2":{"id":2,"isUnlock":false},"3":{"id":3,"isUnlock":true}})"},
        DamagedCase{"ItemWithoutFlag", R"({"1":{"id":1},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":false}})",
                    R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":false}})"},
        DamagedCase{"KeysThatAreNotIds",
                    R"({"x":{"id":1,"isUnlock":true},"0":{"id":0,"isUnlock":true},"1":{"id":1,"isUnlock":true},)"
                    R"("2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":false}})",
                    R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":false}})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
