// Guests in the shipped bar: spawning each second while seats are free, walking the navmesh to their seats,
// ordering, drinking, paying at the checkout, dancing, leaving to the pool, and a full seat box jamming its seat.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/WineSystem.h"
#include "shell/GameManager.h"
#include "shell/ShellTestSupport.h"

namespace {

// Guests come in freely; the serving steps are done, so no step's camera move pauses the bar under the timings.
constexpr const char* kBarGuestsGuide =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":0,"UnlockChair":2,"GotWine":2,"UpgradePlayer":0,"UpgradeWorker":0})";

class BarGuestsTest : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        shelltest::StoreGuideRecord(dataDir, kBarGuestsGuide);
    }

    void StartBar(const char* danceSeats = nullptr) {
        if (danceSeats != nullptr) {
            auto store = platform::KeyValueStore::Open(dataDir);
            ASSERT_NE(store, nullptr);
            ASSERT_TRUE(store->SetString("DANCE_SEAT", danceSeats));
        }
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        world->Step();  // Main starts the game in the first frame
        ASSERT_EQ(GameManager::instance().gameState, GameState::Play);
        ASSERT_NE(BarManager::instance().bar(), nullptr);
    }

    // Steps until the condition holds; false after `seconds` of game time without it.
    bool RunUntil(const std::function<bool()>& condition, float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            world->Step();
        }
        return condition();
    }

    static Bar& TheBar() { return *BarManager::instance().bar(); }
    static GuestManager& Guests() { return GuestManager::instance(); }
    static Guest* FirstWith(const std::function<bool(const Guest&)>& test) {
        for (Guest* guest : Guests().guests)
            if (test(*guest)) return guest;
        return nullptr;
    }
    static float Distance(const Guest& guest, const platform::Transform& target) {
        return (guest.transform().position() - target.position()).Magnitude();
    }
    // Hands the guest a fresh bottle of the wine it ordered, as a worker would.
    static bool Serve(Guest& guest) {
        const std::int32_t wine = guest.GetWantWineId();
        platform::GameObject* bottle = BarManager::instance().propSystem()->GetWine(wine);
        return bottle != nullptr && guest.GotWine(WineObjInfo(wine, bottle, {}), true);
    }
};

TEST_F(BarGuestsTest, OneGuestASecondWhileSeatsAreFreeEachWalkingToItsOwnSeat) {
    StartBar();
    // Four wine seats, no dance seat: at the fourth second the bar is full and spawning stops.
    ASSERT_TRUE(RunUntil([] { return Guests().guests.size() == 1; }, 1.1f));
    EXPECT_EQ(Guests().guests[0]->guestIntention(), GuestIntention::GoToWine);
    ASSERT_TRUE(RunUntil([] { return Guests().guests.size() == 4; }, 3.1f));
    world->StepFrames(180);
    EXPECT_EQ(Guests().guests.size(), 4u);
    EXPECT_EQ(Guests().guestId, 4);
    EXPECT_FALSE(BarManager::instance().wineSystem()->seatPart().IsHasFreeSeat());

    std::vector<std::int32_t> seats;
    for (Guest* guest : Guests().guests) seats.push_back(guest->partInfo()->id);
    std::sort(seats.begin(), seats.end());
    EXPECT_EQ(seats, (std::vector<std::int32_t>{1, 2, 3, 4}));

    // Every guest reaches its seat on the navmesh and sits with an order of an unlocked wine.
    ASSERT_TRUE(RunUntil([] {
        return std::all_of(Guests().guests.begin(), Guests().guests.end(),
                           [](const Guest* g) { return g->guestState() == GuestState::Sit; });
    }, 30.0f));
    for (Guest* guest : Guests().guests) {
        EXPECT_LE(Distance(*guest, TheBar().wineSeats[guest->partInfo()->id - 1]->transform()), 0.5f);
        EXPECT_EQ(guest->wineInfo().id, 1);  // only wine 1 is unlocked in a fresh bar
        EXPECT_FALSE(BarManager::instance().wineSystem()->IsWineOrderCompleted(guest->guestId));
    }
}

TEST_F(BarGuestsTest, DrinkerOrdersHalfASecondAfterArrivingThenDrinksPaysAndIsPooled) {
    StartBar();
    ASSERT_TRUE(RunUntil([] { return !Guests().guests.empty(); }, 1.1f));
    Guest* guest = Guests().guests[0];
    ASSERT_TRUE(RunUntil([&] { return guest->guestState() == GuestState::Idle &&
                                      guest->guestIntention() == GuestIntention::GoToWine; }, 30.0f));
    // Arrived: within the arrival distance, the order half a second later.
    WineSeat& seat = *TheBar().wineSeats[guest->partInfo()->id - 1];
    EXPECT_LE(Distance(*guest, seat.transform()), 0.5f);
    world->StepFrames(29);
    EXPECT_EQ(guest->guestState(), GuestState::Idle);
    world->StepFrames(2);
    ASSERT_EQ(guest->guestState(), GuestState::Sit);
    EXPECT_EQ(guest->GetWantWineId(), 1);
    EXPECT_TRUE(guest->GetIsCanGotWine());

    ASSERT_TRUE(Serve(*guest));
    EXPECT_TRUE(BarManager::instance().wineSystem()->IsWineOrderCompleted(guest->guestId));
    EXPECT_FALSE(guest->GetIsCanGotWine());
    world->StepFrames(13);
    ASSERT_EQ(guest->guestState(), GuestState::Drink);
    ASSERT_NE(seat.goldBox, nullptr);
    EXPECT_EQ(seat.goldBox->goldBases.size(), 1u);  // the tip

    // Four seconds of drinking, then off to the checkout with the seat given back.
    world->StepFrames(235);
    EXPECT_EQ(guest->guestState(), GuestState::Drink);
    world->StepFrames(6);
    EXPECT_EQ(guest->guestIntention(), GuestIntention::GoToCheckOut);
    EXPECT_TRUE(BarManager::instance().wineSystem()->seatPart().IsHasFreeSeat() ||
                Guests().guests.size() > 4);

    GoldBox& checkout = *TheBar().checkOutGoldBox;
    const std::size_t before = checkout.goldBases.size();
    ASSERT_TRUE(RunUntil([&] { return guest->guestIntention() == GuestIntention::Leave; }, 30.0f));
    EXPECT_EQ(checkout.goldBases.size(), before + 1);  // wine 1: one piece of 10
    ASSERT_TRUE(RunUntil([&] { return !guest->gameObject().activeSelf(); }, 30.0f));
    const auto& pool = Guests().guestPool.at(guest->guestType());
    EXPECT_NE(std::find(pool.begin(), pool.end(), guest), pool.end());
    EXPECT_EQ(std::find(Guests().guests.begin(), Guests().guests.end(), guest), Guests().guests.end());
    EXPECT_EQ(Guests().GetGuestById(guest->guestId), nullptr);
}

TEST_F(BarGuestsTest, DancerDancesTenSecondsPaysAtItsSeatAndLeaves) {
    // Only a dance seat is free once the four wine seats are taken.
    std::string danceSeats = R"({"1":{"id":1,"isUnlock":true})";
    for (int id = 2; id <= 50; ++id)
        danceSeats += ",\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"isUnlock\":false}";
    StartBar((danceSeats + "}").c_str());
    ASSERT_TRUE(RunUntil([] { return FirstWith([](const Guest& g) {
                                         return g.guestIntention() == GuestIntention::GoToDance;
                                     }) != nullptr; }, 20.0f));
    Guest* dancer = FirstWith([](const Guest& g) { return g.guestIntention() == GuestIntention::GoToDance; });
    ASSERT_TRUE(RunUntil([&] { return dancer->guestState() == GuestState::Dance; }, 30.0f));
    DanceSeat& seat = *TheBar().danceSeats[dancer->partInfo()->id - 1];
    EXPECT_LE(Distance(*dancer, seat.transform()), 0.2f);
    ASSERT_NE(seat.goldBox, nullptr);
    const std::size_t before = seat.goldBox->goldBases.size();
    world->StepFrames(595);
    EXPECT_EQ(dancer->guestState(), GuestState::Dance);
    world->StepFrames(10);
    EXPECT_EQ(dancer->guestIntention(), GuestIntention::Leave);
    EXPECT_EQ(seat.goldBox->goldBases.size(), before + 1);
    EXPECT_EQ(dancer->targetTrans(), TheBar().guestBornPoint);
}

TEST_F(BarGuestsTest, SeatWhoseBoxIsFullWhenItsGuestStandsUpIsJammed) {
    StartBar();
    ASSERT_TRUE(RunUntil([] { return !Guests().guests.empty(); }, 1.1f));
    Guest* guest = Guests().guests[0];
    ASSERT_TRUE(RunUntil([&] { return guest->guestState() == GuestState::Sit; }, 30.0f));
    WineSeat& seat = *TheBar().wineSeats[guest->partInfo()->id - 1];
    ASSERT_NE(seat.goldBox, nullptr);
    for (int i = 0; i < 5; ++i) seat.AddGold();
    ASSERT_TRUE(Serve(*guest));  // the tip is the sixth piece
    ASSERT_TRUE(RunUntil([&] { return guest->guestIntention() == GuestIntention::GoToCheckOut; }, 6.0f));
    EXPECT_TRUE(seat.goldBox->IsFull());
    EXPECT_FALSE(seat.gameObject().activeSelf());
    const auto& free = BarManager::instance().wineSystem()->seatPart().freeSeat();
    EXPECT_TRUE(std::none_of(free.begin(), free.end(), [&](const PartInfo* p) { return p->id == seat.TemplateId; }));
    // Held out of use: no new guest is given it while the box stays full.
    world->StepFrames(300);
    for (Guest* other : Guests().guests) {
        if (other != guest && other->partInfo() != nullptr && other->guestIntention() == GuestIntention::GoToWine) {
            EXPECT_NE(other->partInfo()->id, seat.TemplateId);
        }
    }
}

}  // namespace
