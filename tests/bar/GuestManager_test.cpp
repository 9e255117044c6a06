// Guest spawning: once a second while a seat is free and the guide allows it, pools per guest type with new ids on
// reuse, lookups by id, the errors without pools or templates, and one run per guest per pass while guests leave.
#include "bar/GuestManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bar/GuestTestSupport.h"
#include "framework/LogCapture.h"

namespace {

using gueststest::GuestBarSetup;
using partstest::CountContaining;
using platform::LogLevel;

// Adds nothing to its base, so these bar scene tests get a suite name of their own. The tests
// further down that build no bar use separate fixtures.
class GuestManagerTest : public gueststest::GuestSceneTest {};

TEST_F(GuestManagerTest, BeforeUnlockChairIsFinishedOnlyAddedGuestsComeIn) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Underway;
    StartBar(setup);
    // 200 frames of 1/60 s are more than three seconds, so three spawns would have come due if the
    // guide state did not hold them back.
    Step(200);
    EXPECT_TRUE(Guests().guests.empty());
    EXPECT_EQ(Guests().guestId, 0);
    // An exact comparison works because the timer must not even start while spawning is held back;
    // a running timer would show some fraction here.
    EXPECT_EQ(Guests().timer, 0.0f);

    // The guide's own guests still come in.
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->guestId, 0);
    EXPECT_EQ(Guests().guests.size(), 1u);
}

TEST_F(GuestManagerTest, OneFreeSeatGivesOneSpawnAtTheNextFullSecondAndThenNone) {
    GuestBarSetup setup;
    setup.wineSeats = {1};
    StartBar(setup);
    // One frame short of a full second. The wait that follows allows three more frames, so the
    // spawn has to fall right around frame 60.
    Step(59);
    EXPECT_TRUE(Guests().guests.empty());
    ASSERT_TRUE(RunUntil([] { return !Guests().guests.empty(); }, 3 * kFrame));
    Guest* guest = Guests().guests.front();
    EXPECT_EQ(guest->guestId, 0);
    EXPECT_EQ(Guests().guestId, 1);
    EXPECT_LT(DistanceTo(*guest, *TheBar().guestBornPoint), 0.5f);
    EXPECT_TRUE(guest->gameObject().activeSelf());
    ASSERT_NE(guest->partInfo(), nullptr);
    EXPECT_EQ(guest->partInfo()->id, 1);
    // The seat is claimed at the moment of the spawn, not when the guest reaches it; otherwise the
    // next second would let in a second guest for the same seat.
    EXPECT_FALSE(WineSeatPart().IsHasFreeSeat());

    // The timer keeps running and resetting, but nobody else is let in.
    Step(185);
    // 185 frames are just over three seconds, which gives three further chances to spawn with no
    // seat left.
    EXPECT_EQ(Guests().guests.size(), 1u);
    EXPECT_EQ(Guests().guestId, 1);
    // Without the reset at each full second the timer would stand above 3 by now.
    EXPECT_LT(Guests().timer, 1.0f);
}

// Before DrinkWine ends, newcomers wait where they appeared without taking a seat: they still use one up, so no
// more come in than there are seats.
TEST_F(GuestManagerTest, GuestsWaitingForTheGuideCountAgainstTheFreeSeats) {
    GuestBarSetup setup;
    setup.drinkWine = GuideState::Underway;
    StartBar(setup);
    // Ten seconds give ten chances to spawn, yet four guests is the limit because the bar has four
    // free seats.
    Step(600);
    ASSERT_EQ(Guests().guests.size(), 4u);
    for (const Guest* guest : Guests().guests) {
        EXPECT_EQ(guest->guestIntention(), GuestIntention::None);
        EXPECT_EQ(guest->partInfo(), nullptr);
    }
    // All four seats are still free, so the free seat count alone cannot have stopped the fifth
    // guest. The waiting guests must be set against it: 4 free minus 4 waiting leaves 0.
    EXPECT_EQ(WineSeatPart().freeSeat().size(), 4u);
}

// Sixty frames of 1/60 s add up to a hair under one second; the spawn still comes on the sixtieth.
TEST_F(GuestManagerTest, OneSecondBetweenSpawnsIsSixtyFrames) {
    StartBar(GuestBarSetup{});
    ASSERT_TRUE(RunUntil([] { return Guests().guests.size() == 1; }, 1.1f));
    int frames = 0;
    // Counting starts at the frame of the first spawn, where the timer was reset, so the result is
    // the gap between two spawns. The limit of 120 ends the loop if no second guest comes.
    while (Guests().guests.size() == 1 && frames < 120) {
        Step(1);
        ++frames;
    }
    EXPECT_EQ(frames, 60);
}

TEST_F(GuestManagerTest, SpawnsEverySecondUntilEverySeatIsTaken) {
    GuestBarSetup setup;
    setup.wineSeats = {1, 2};
    setup.danceSeats = {1};
    StartBar(setup);
    // Spawns are due at about 1, 2 and 3 seconds; the extra tenth absorbs frame rounding.
    ASSERT_TRUE(RunUntil([] { return Guests().guests.size() == 3; }, 3.1f));
    Step(240);
    EXPECT_EQ(Guests().guestId, 3);
    // A set leaves open which guest took which seat. The intention is part of the key because wine
    // seat 1 and dance seat 1 share an id.
    std::set<std::pair<GuestIntention, int>> seats;
    for (Guest* guest : Guests().guests) seats.insert({guest->guestIntention(), guest->partInfo()->id});
    EXPECT_EQ(seats, (std::set<std::pair<GuestIntention, int>>{
                         {GuestIntention::GoToWine, 1}, {GuestIntention::GoToWine, 2}, {GuestIntention::GoToDance, 1}}));
}

TEST_F(GuestManagerTest, NoSpawnWhileEverySeatIsTakenOrJammed) {
    GuestBarSetup setup;
    setup.wineSeats = {1, 2};
    StartBar(setup);
    PartInfo* taken = WineSeatPart().GetPartInfo(1);
    ASSERT_NE(taken, nullptr);
    // Seat 1 busy with someone, seat 2's box full.
    while (IsFree(WineSeatPart(), 1)) {
        // UseFreeSeat picks the seat itself, so any seat other than 1 is handed back and the draw
        // repeated until seat 1 is the one held.
        PartInfo* seat = WineSeatPart().UseFreeSeat();
        if (seat->id != 1) WineSeatPart().LeaveSeat(*seat);
    }
    WineSeat& jammed = *TheBar().wineSeats[1];
    while (!jammed.goldBox->IsFull()) jammed.AddGold();
    // Filling the box is not enough for the check below; the seat is refreshed so that its full
    // box counts when free seats are looked up.
    jammed.RefreshSeat();
    ASSERT_FALSE(WineSeatPart().IsHasFreeSeat());

    Step(150);  // two and a half seconds
    EXPECT_TRUE(Guests().guests.empty());
    EXPECT_EQ(Guests().guestId, 0);
    // Unlike a spawn held back by the guide, a lack of seats leaves the timer running: 2.5 seconds
    // minus resets at 1 and 2 leaves 0.5. Two frames of tolerance cover rounding.
    EXPECT_NEAR(Guests().timer, 0.5f, 2 * kFrame);
}

TEST_F(GuestManagerTest, PooledGuestIsReusedWithTheNextId) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    std::set<Guest*> made;
    Guest* reused = nullptr;
    // Each round adds one guest and recycles it, so the round number is also the expected id. With
    // four types and one object per type, the fifth round at the latest must reuse a guest.
    for (std::int32_t round = 0; round < 24; ++round) {
        // Summed over all four pools before AddGuest, because the type it will choose is not known
        // yet.
        const std::size_t pooled = Guests().guestPool.at(GuestType::Guest1).size() +
                                   Guests().guestPool.at(GuestType::Guest2).size() +
                                   Guests().guestPool.at(GuestType::Guest3).size() +
                                   Guests().guestPool.at(GuestType::Guest4).size();
        Guest* guest = Guests().AddGuest();
        ASSERT_NE(guest, nullptr);
        EXPECT_EQ(guest->guestId, round);
        EXPECT_EQ(Guests().guestId, round + 1);
        EXPECT_EQ(guest->gameObject().name(), "guest" + std::to_string(static_cast<int>(guest->guestType())));
        EXPECT_TRUE(guest->gameObject().activeSelf());
        EXPECT_LT(DistanceTo(*guest, *TheBar().guestBornPoint), 0.5f);
        if (made.contains(guest)) {
            reused = guest;
            // Taken out of its pool.
            const auto& pool = Guests().guestPool.at(guest->guestType());
            EXPECT_EQ(std::count(pool.begin(), pool.end(), guest), 0);
            // Reuse must take exactly one guest out of the pools: with 3 pooled before and 2
            // after, 2 + 1 matches again.
            EXPECT_EQ(pooled, [&] {
                std::size_t n = 0;
                for (const auto& [type, list] : Guests().guestPool) n += list.size();
                return n + 1;
            }());
        }
        made.insert(guest);
        // The seat is given back by hand before recycling, so the 24 rounds do not run out of
        // seats.
        WineSeatPart().LeaveSeat(*guest->partInfo());
        Guests().RecycleGuest(guest->guestType(), guest);
        EXPECT_FALSE(guest->gameObject().activeSelf());
        EXPECT_TRUE(Guests().guests.empty());
    }
    ASSERT_NE(reused, nullptr);
    // One object per type at most: every later guest of a type is the pooled one.
    EXPECT_LE(made.size(), 4u);
}

TEST_F(GuestManagerTest, GuestIsFoundByIdWhileInTheBarOnly) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* first = Guests().AddGuest();
    Guest* second = Guests().AddGuest();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Guests().GetGuestById(1), second);
    EXPECT_EQ(Guests().GetGuestById(0), first);

    WineSeatPart().LeaveSeat(*first->partInfo());
    Guests().RecycleGuest(first->guestType(), first);
    // Capture starts after the successful lookups, so the one expected error belongs to the failed
    // lookup of id 0.
    LogCapture log;
    EXPECT_EQ(Guests().GetGuestById(0), nullptr);
    EXPECT_EQ(CountContaining(log, "没有此id 0 的客人", LogLevel::Error), 1);
    // The second guest is now the only one in the list, which shows that the lookup goes by id and
    // not by position.
    EXPECT_EQ(Guests().GetGuestById(1), second);
}

TEST_F(GuestManagerTest, RecyclingTwicePoolsTheGuestOnce) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    Guests().RecycleGuest(guest->guestType(), guest);
    // If the repeated call pooled the guest again, two later AddGuest calls could hand out the
    // same object as two different guests.
    Guests().RecycleGuest(guest->guestType(), guest);
    const auto& pool = Guests().guestPool.at(guest->guestType());
    EXPECT_EQ(std::count(pool.begin(), pool.end(), guest), 1);
}

TEST_F(GuestManagerTest, MissingTemplateGivesNoGuestAndAnError) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    setup.guestTemplates = false;
    StartBar(setup);
    LogCapture log;
    EXPECT_EQ(Guests().AddGuest(), nullptr);
    EXPECT_TRUE(Guests().guests.empty());
    // A failed attempt must not use up an id, or the next guest would leave a gap in the
    // numbering.
    EXPECT_EQ(Guests().guestId, 0);
    // Only the shared start of the path is matched, since the number of the chosen guest type
    // follows it.
    EXPECT_EQ(CountContaining(log, "Res/Prefab/Guest/guest", LogLevel::Error), 1);
}

// ---- without a bar

class GuestManagerPoolTest : public testing::Test {
protected:
    // Declared before world_, so it is constructed first and destroyed last and covers the whole
    // life of the world.
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_F(GuestManagerPoolTest, WithoutPoolsAddingAndRecyclingLogTheType) {
    // OnInit is left out on purpose, so guestPool has no entry for any type.
    GuestManager manager;
    EXPECT_EQ(manager.guestPath, "Res/Prefab/Guest/guest");
    LogCapture log;
    EXPECT_EQ(manager.AddGuest(), nullptr);
    EXPECT_EQ(manager.guestId, 0);
    EXPECT_TRUE(manager.guests.empty());
    EXPECT_EQ(CountContaining(log, "guestPool 没有此类型 Guest", LogLevel::Error), 1);

    Guest& guest = world_.world().CreateGameObject("guest").AddComponent<Guest>();
    // Drops the error from AddGuest, so the count below covers RecycleGuest alone. That message
    // can be matched with its type, because here the caller chooses it.
    log.lines.clear();
    manager.RecycleGuest(GuestType::Guest3, &guest);
    EXPECT_EQ(CountContaining(log, "guestPool 没有此类型 Guest3 的客人", LogLevel::Error), 1);
    // Recycling without a pool must stop before it deactivates the guest; otherwise the guest
    // would be hidden and yet in no pool.
    EXPECT_TRUE(guest.gameObject().activeSelf());
}

TEST_F(GuestManagerPoolTest, OnInitMakesAnEmptyPoolPerTypeAndStartsIdsAtZero) {
    GuestManager manager;
    // A value other than the default proves that OnInit itself sets the counter back.
    manager.guestId = 7;
    manager.OnInit();
    ASSERT_EQ(manager.guestPool.size(), 4u);
    for (GuestType type : {GuestType::Guest1, GuestType::Guest2, GuestType::Guest3, GuestType::Guest4}) {
        ASSERT_TRUE(manager.guestPool.contains(type));
        EXPECT_TRUE(manager.guestPool.at(type).empty());
    }
    EXPECT_EQ(manager.guestId, 0);
    EXPECT_EQ(manager.guestBornPoint, nullptr);  // no bar built
}

// ---- one run per guest per pass

// Counts its runs and does one thing the first time it runs.
class GuestManagerCountingGuest : public Guest {
public:
    void DoIdle() override {
        ++ticks;
        if (onFirstTick) {
            // The action is moved out and the member cleared before the call, so it runs once
            // only. The explicit nullptr matters because a moved-from std::function is not
            // guaranteed to be empty.
            std::function<void()> action = std::move(onFirstTick);
            onFirstTick = nullptr;
            action();
        }
    }
    int ticks = 0;
    std::function<void()> onFirstTick;
};

enum class GuestPassAction { None, LeaveItself, RemoveOther, BringNewGuest };

struct GuestPassCase {
    // Also becomes the test name, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<std::pair<int, GuestPassAction>> actions;  // guest index -> what it does on its run
    // An index into the six guests, read only for RemoveOther; the other cases pass 0 as a filler.
    int other;                                           // the guest RemoveOther takes out
    std::vector<int> firstPassTicks;                     // per guest, and the new guest last
    std::vector<int> stillIn;                            // indices in the bar after the pass
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const GuestPassCase& c, std::ostream* os) { *os << c.name; }

class GuestManagerPassTest : public testing::TestWithParam<GuestPassCase> {
protected:
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_P(GuestManagerPassTest, EveryGuestRunsOncePerPassWhileGuestsLeaveOrComeIn) {
    const GuestPassCase& c = GetParam();
    GuestManager& manager = GuestManager::instance();
    // Creates the pools that RecycleGuest needs; without them it would log an error and the guest
    // would not leave.
    manager.OnInit();
    std::vector<GuestManagerCountingGuest*> all;
    for (int i = 0; i < 6; ++i) {
        auto& guest = world_.world().CreateGameObject("g" + std::to_string(i)).AddComponent<GuestManagerCountingGuest>();
        // Id and index are the same, so the ids read back from the manager compare directly with
        // stillIn.
        guest.guestId = i;
        all.push_back(&guest);
    }
    GuestManagerCountingGuest* newcomer = all.back();
    // Guests go straight into the list, which avoids seats, templates and the spawn timer. The
    // sixth stays outside as the possible newcomer.
    for (int i = 0; i < 5; ++i) manager.guests.push_back(all[i]);
    for (const auto& [index, action] : c.actions) {
        GuestManagerCountingGuest* self = all[index];
        switch (action) {
            case GuestPassAction::LeaveItself:
                // Guest1 is used for every guest here; it only has to name an existing pool.
                self->onFirstTick = [&manager, self] { manager.RecycleGuest(GuestType::Guest1, self); };
                break;
            case GuestPassAction::RemoveOther:
                self->onFirstTick = [&manager, other = all[c.other]] { manager.RecycleGuest(GuestType::Guest1, other); };
                break;
            case GuestPassAction::BringNewGuest:
                // The list grows while OnUpdate is walking it, and the newcomer at its end is
                // expected to run in that same pass.
                self->onFirstTick = [&manager, newcomer] { manager.guests.push_back(newcomer); };
                break;
            case GuestPassAction::None: break;
        }
    }

    manager.OnUpdate();
    std::vector<int> ticks;
    for (auto* guest : all) ticks.push_back(guest->ticks);
    EXPECT_EQ(ticks, c.firstPassTicks);
    std::vector<int> in;
    // Read in list order, so the comparison also demands that the remaining guests keep their
    // order.
    for (Guest* guest : manager.guests) in.push_back(guest->guestId);
    EXPECT_EQ(in, c.stillIn);

    // The next pass runs exactly those still in.
    manager.OnUpdate();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool inBar = std::find(in.begin(), in.end(), static_cast<int>(i)) != in.end();
        // The one-time actions are spent, so the list no longer changes. When guest 1 takes out
        // guest 3, guest 3 stays at 0 while guest 4 goes from 1 to 2.
        EXPECT_EQ(all[i]->ticks, c.firstPassTicks[i] + (inBar ? 1 : 0)) << "guest " << i;
    }
}

// The cases cover the ways a changing list can upset a pass. When guest 2 leaves, guest 3 slides
// into its place, and a plain index step would skip it. When guest 2 takes out guest 0, everyone
// moves forward by one, with the same risk for guest 3. A guest taken out before its turn must not
// run at all, hence the 0 for guest 3.
INSTANTIATE_TEST_SUITE_P(
    Passes, GuestManagerPassTest,
    testing::Values(
        GuestPassCase{"NobodyLeaves", {}, 0, {1, 1, 1, 1, 1, 0}, {0, 1, 2, 3, 4}},
        GuestPassCase{"FirstLeaves", {{0, GuestPassAction::LeaveItself}}, 0, {1, 1, 1, 1, 1, 0}, {1, 2, 3, 4}},
        GuestPassCase{"MiddleLeaves", {{2, GuestPassAction::LeaveItself}}, 0, {1, 1, 1, 1, 1, 0}, {0, 1, 3, 4}},
        GuestPassCase{"LastLeaves", {{4, GuestPassAction::LeaveItself}}, 0, {1, 1, 1, 1, 1, 0}, {0, 1, 2, 3}},
        GuestPassCase{"TwoInARowLeave",
                      {{1, GuestPassAction::LeaveItself}, {2, GuestPassAction::LeaveItself}},
                      0,
                      {1, 1, 1, 1, 1, 0},
                      {0, 3, 4}},
        GuestPassCase{"AnEarlierGuestIsTakenOut", {{2, GuestPassAction::RemoveOther}}, 0, {1, 1, 1, 1, 1, 0},
                      {1, 2, 3, 4}},
        GuestPassCase{"ALaterGuestIsTakenOutBeforeItsRun", {{1, GuestPassAction::RemoveOther}}, 3,
                      {1, 1, 1, 0, 1, 0}, {0, 1, 2, 4}},
        GuestPassCase{"ANewGuestComesIn", {{1, GuestPassAction::BringNewGuest}}, 0, {1, 1, 1, 1, 1, 1},
                      {0, 1, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<GuestPassCase>& info) { return info.param.name; });

}  // namespace
