// Guests in a small bar: choosing drink or dance by the free seats, walking there, ordering half a second after
// arriving, taking the right wine only, drinking, tipping, paying at the checkout, dancing, leaving, jammed seats.
#include "bar/Guest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bar/GuestTestSupport.h"
#include "platform/scene/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/ui/Image.h"

namespace {

using gueststest::GuestBarSetup;

class GuestTest : public gueststest::GuestSceneTest {
protected:
    static platform::Animator& AnimatorOf(const Guest& guest) {
        return *guest.gameObject().GetComponentInChildren<platform::Animator>(true);
    }
};

// ---- choosing a seat

struct GuestChoiceCase {
    const char* name;
    std::set<int> wineSeats;
    std::set<int> danceSeats;
    bool expectWine;
    bool expectDance;
};

void PrintTo(const GuestChoiceCase& c, std::ostream* os) { *os << c.name; }

class GuestChoiceTest : public GuestTest, public testing::WithParamInterface<GuestChoiceCase> {};

TEST_P(GuestChoiceTest, IntentionFollowsTheKindsWithAFreeSeat) {
    const GuestChoiceCase& c = GetParam();
    GuestBarSetup setup;
    setup.wineSeats = c.wineSeats;
    setup.danceSeats = c.danceSeats;
    setup.unlockChair = GuideState::Ready;  // only the guests added here
    StartBar(setup);

    int wine = 0;
    int dance = 0;
    for (int round = 0; round < 40; ++round) {
        Guest* guest = Guests().AddGuest();
        ASSERT_NE(guest, nullptr);
        ASSERT_EQ(guest->guestState(), GuestState::Walk);
        ASSERT_NE(guest->partInfo(), nullptr);
        if (guest->guestIntention() == GuestIntention::GoToWine) {
            ++wine;
            EXPECT_EQ(WineSeatPart().busySeat().count(guest->partInfo()->id), 1u);
            EXPECT_EQ(guest->targetTrans(), &WineSeatOf(*guest).transform());
            WineSeatPart().LeaveSeat(*guest->partInfo());
        } else {
            ASSERT_EQ(guest->guestIntention(), GuestIntention::GoToDance);
            ++dance;
            EXPECT_EQ(DanceSeatPart().busySeat().count(guest->partInfo()->id), 1u);
            EXPECT_EQ(guest->targetTrans(), &DanceSeatOf(*guest).transform());
            DanceSeatPart().LeaveSeat(*guest->partInfo());
        }
        Guests().RecycleGuest(guest->guestType(), guest);
    }
    if (c.expectWine && c.expectDance) {
        // About half each.
        EXPECT_GT(wine, 8);
        EXPECT_GT(dance, 8);
    } else {
        EXPECT_EQ(wine > 0, c.expectWine);
        EXPECT_EQ(dance > 0, c.expectDance);
    }
}

INSTANTIATE_TEST_SUITE_P(FreeSeats, GuestChoiceTest,
                         testing::Values(GuestChoiceCase{"OnlyWine", {1, 2}, {}, true, false},
                                         GuestChoiceCase{"OnlyDance", {}, {1, 2}, false, true},
                                         GuestChoiceCase{"Both", {1}, {2}, true, true}),
                         [](const testing::TestParamInfo<GuestChoiceCase>& info) { return info.param.name; });

TEST_F(GuestTest, BeforeDrinkWineIsFinishedAGuestStandsAtTheSpawnPointWithoutASeat) {
    GuestBarSetup setup;
    setup.drinkWine = GuideState::Underway;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    Step(120);
    EXPECT_EQ(guest->guestIntention(), GuestIntention::None);
    EXPECT_EQ(guest->guestState(), GuestState::Idle);
    EXPECT_EQ(guest->partInfo(), nullptr);
    EXPECT_LT(DistanceTo(*guest, *TheBar().guestBornPoint), 0.01f);
    EXPECT_EQ(WineSeatPart().freeSeat().size(), 4u);
    EXPECT_TRUE(guest->gameObject().activeSelf());
    EXPECT_FALSE(guest->wineIcon()->gameObject().activeSelf());
}

// A guest let in before DrinkWine ends (seats bought early) keeps asking, and takes a seat once the step is done.
TEST_F(GuestTest, AGuestWaitingForDrinkWineTakesASeatOnceItIsFinished) {
    GuestBarSetup setup;
    setup.drinkWine = GuideState::Underway;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    Step(120);
    EXPECT_TRUE(guest->waitsForSeat());
    EXPECT_EQ(guest->partInfo(), nullptr);

    std::string record = GuideManager::instance().ToJsonText();
    record.replace(record.find(R"("DrinkWine":1)"), 13, R"("DrinkWine":2)");
    ASSERT_TRUE(GuideManager::instance().FromJsonText(record));
    Step();
    EXPECT_FALSE(guest->waitsForSeat());
    EXPECT_EQ(guest->guestIntention(), GuestIntention::GoToWine);
    ASSERT_NE(guest->partInfo(), nullptr);
    EXPECT_EQ(WineSeatPart().freeSeat().size(), 3u);
    ASSERT_TRUE(RunUntil([&] { return guest->guestState() == GuestState::Sit; }, 20.0f));
    EXPECT_FALSE(Book().IsWineOrderCompleted(guest->guestId)) << "an open order";
}

// One more waiting guest than seats: when DrinkWine ends the last one finds every seat taken, waits on, and sits
// in the first seat given back.
TEST_F(GuestTest, AWaitingGuestWithoutAFreeSeatTakesTheFirstOneGivenBack) {
    GuestBarSetup setup;
    setup.drinkWine = GuideState::Underway;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    std::vector<Guest*> guests;
    for (int i = 0; i < gueststest::kWineSeatCount + 1; ++i) {
        guests.push_back(Guests().AddGuest());
        ASSERT_NE(guests.back(), nullptr);
    }
    std::string record = GuideManager::instance().ToJsonText();
    record.replace(record.find(R"("DrinkWine":1)"), 13, R"("DrinkWine":2)");
    ASSERT_TRUE(GuideManager::instance().FromJsonText(record));
    Step();
    Guest* last = guests.back();
    EXPECT_TRUE(last->waitsForSeat());
    EXPECT_FALSE(WineSeatPart().IsHasFreeSeat());
    Step(120);
    EXPECT_TRUE(last->waitsForSeat()) << "nothing given back yet";

    Guest* first = guests.front();
    ASSERT_TRUE(RunUntil([&] { return first->GetIsCanGotWine(); }, 20.0f));
    ASSERT_TRUE(Serve(*first, first->GetWantWineId()));
    const std::int32_t seat = first->partInfo()->id;
    ASSERT_TRUE(RunUntil([&] { return !last->waitsForSeat(); }, 10.0f));
    ASSERT_NE(last->partInfo(), nullptr);
    EXPECT_EQ(last->partInfo()->id, seat);
    EXPECT_EQ(last->guestIntention(), GuestIntention::GoToWine);
}

// ---- drinking

TEST_F(GuestTest, DrinkerWalksToItsSeatAndOrdersHalfASecondAfterArriving) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    setup.wines = {2};
    StartBar(setup);
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    ASSERT_EQ(guest->guestIntention(), GuestIntention::GoToWine);
    EXPECT_TRUE(guest->agent()->enabled());
    WineSeat& seat = WineSeatOf(*guest);

    ASSERT_TRUE(RunUntil([&] { return guest->guestState() == GuestState::Idle; }, 20.0f));
    EXPECT_LE(DistanceTo(*guest, seat.transform()), 0.5f);
    EXPECT_FLOAT_EQ(guest->timer(), 0.5f);
    EXPECT_FALSE(guest->agent()->enabled());
    EXPECT_TRUE(Book().allWineOrderInfos().empty());
    EXPECT_EQ(guest->GetWantWineId(), -1);

    Step(29);
    EXPECT_EQ(guest->guestState(), GuestState::Idle);
    Step(2);  // 30 frames of 1/60 s, give or take the float sum's last bit
    ASSERT_EQ(guest->guestState(), GuestState::Sit);
    EXPECT_LT(DistanceTo(*guest, seat.transform()), 1e-4f);
    EXPECT_LT(platform::Quaternion::Angle(guest->transform().rotation(), seat.transform().rotation()), 0.01f);
    ASSERT_EQ(Book().allWineOrderInfos().count(guest->guestId), 1u);
    EXPECT_EQ(guest->wineInfo(), WineInfo::OfId(2));
    EXPECT_EQ(Book().allWineOrderInfos().at(guest->guestId)->wineInfo, WineInfo::OfId(2));
    EXPECT_EQ(guest->GetWantWineId(), 2);
    EXPECT_TRUE(guest->GetIsCanGotWine());

    // The icon pops in with the ordered wine's picture, then keeps facing the camera.
    platform::Image& icon = *guest->wineIcon();
    EXPECT_TRUE(icon.gameObject().activeSelf());
    EXPECT_EQ(icon.sprite, "wineicon/2");
    Step(31);
    EXPECT_NEAR(icon.transform().localScale().x, 1.0f, 1e-4f);
    const platform::Vector3 toCamera =
        (BarManager::instance().mainCamera()->transform().position() - icon.transform().position()).Normalized();
    EXPECT_NEAR(platform::Vector3::Dot(icon.transform().forward(), toCamera), 1.0f, 1e-3f);
    EXPECT_TRUE(AnimatorOf(*guest).IsInState("Sit"));

    // Seated without a time limit.
    Step(600);
    EXPECT_EQ(guest->guestState(), GuestState::Sit);
}

TEST_F(GuestTest, WrongWineIsRefusedAndTheRightOneDrunkAfterItsFlight) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = SeatedGuest();
    ASSERT_NE(guest, nullptr);
    ASSERT_EQ(guest->GetWantWineId(), 1);

    platform::GameObject* wrong = Props().GetWine(2);
    ASSERT_NE(wrong, nullptr);
    EXPECT_FALSE(guest->GotWine(WineObjInfo(2, wrong, {}), true));
    EXPECT_EQ(wrong->transform().parent(), nullptr);
    EXPECT_TRUE(guest->GetIsCanGotWine());
    EXPECT_FALSE(guest->isHasWine());
    EXPECT_FALSE(Book().IsWineOrderCompleted(guest->guestId));

    platform::GameObject* bottle = Props().GetWine(1);
    ASSERT_NE(bottle, nullptr);
    bottle->transform().SetPosition({1, 1, 1});
    ASSERT_TRUE(guest->GotWine(WineObjInfo(1, bottle, {}), true));
    EXPECT_TRUE(Book().IsWineOrderCompleted(guest->guestId));
    EXPECT_TRUE(guest->isHasWine());
    EXPECT_FALSE(guest->GetIsCanGotWine());
    EXPECT_EQ(guest->guestState(), GuestState::Sit);
    EXPECT_EQ(bottle->transform().parent(), guest->winePoint);
    EXPECT_LT((bottle->transform().position() - platform::Vector3{1, 1, 1}).Magnitude(), 1e-4f);
    // A second bottle on top is not taken.
    platform::GameObject* second = Props().GetWine(1);
    EXPECT_FALSE(guest->GotWine(WineObjInfo(1, second, {}), true));
    EXPECT_EQ(second->transform().parent(), nullptr);

    Step(11);
    EXPECT_EQ(guest->guestState(), GuestState::Sit);
    Step(2);
    ASSERT_EQ(guest->guestState(), GuestState::Drink);
    EXPECT_LT(bottle->transform().localPosition().Magnitude(), 1e-5f);
    EXPECT_EQ(bottle->transform().localScale(), platform::Vector3(1, 1, 1));
    EXPECT_FALSE(guest->wineIcon()->gameObject().activeSelf());
    EXPECT_EQ(WineSeatOf(*guest).goldBox->goldBases.size(), 1u);  // the tip
}

TEST_F(GuestTest, ServedGuestDrinksFourSecondsGivesItsSeatBackAndPaysItsWineAtTheCheckout) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    setup.wines = {3};
    StartBar(setup);
    Guest* guest = SeatedGuest();
    ASSERT_NE(guest, nullptr);
    ASSERT_EQ(guest->GetWantWineId(), 3);
    const int seatId = guest->partInfo()->id;
    ASSERT_TRUE(Serve(*guest, 3));
    ASSERT_TRUE(RunUntil([&] { return guest->guestState() == GuestState::Drink; }, 1.0f));
    platform::GameObject* bottle = guest->winePoint->GetChild(0) != nullptr
                                       ? &guest->winePoint->GetChild(0)->gameObject()
                                       : nullptr;
    ASSERT_NE(bottle, nullptr);

    Step(238);
    EXPECT_EQ(guest->guestState(), GuestState::Drink);
    EXPECT_FALSE(IsFree(WineSeatPart(), seatId));
    Step(3);
    ASSERT_EQ(guest->guestIntention(), GuestIntention::GoToCheckOut);
    EXPECT_EQ(guest->guestState(), GuestState::Walk);
    EXPECT_EQ(guest->targetTrans(), TheBar().checkPoint);
    EXPECT_TRUE(IsFree(WineSeatPart(), seatId));
    EXPECT_FALSE(bottle->activeSelf());  // back in its pool
    EXPECT_EQ(bottle->transform().parent(), nullptr);

    const std::size_t before = CheckOutPieces();
    ASSERT_TRUE(RunUntil([&] { return guest->guestIntention() == GuestIntention::Leave; }, 20.0f));
    EXPECT_LE(DistanceTo(*guest, *TheBar().checkPoint), 0.5f);
    ASSERT_EQ(CheckOutPieces(), before + 3);
    int paid = 0;
    for (std::size_t i = before; i < CheckOutPieces(); ++i) paid += TheBar().checkOutGoldBox->goldBases[i]->value;
    EXPECT_EQ(paid, 30);
    EXPECT_EQ(guest->targetTrans(), TheBar().guestBornPoint);

    ASSERT_TRUE(RunUntil([&] { return !guest->gameObject().activeSelf(); }, 20.0f));
    EXPECT_LE(DistanceTo(*guest, *TheBar().guestBornPoint), 0.5f);
    EXPECT_EQ(guest->guestState(), GuestState::Idle);
    EXPECT_TRUE(Guests().guests.empty());
    const auto& pool = Guests().guestPool.at(guest->guestType());
    EXPECT_EQ(std::count(pool.begin(), pool.end(), guest), 1);
}

TEST_F(GuestTest, SeatWhoseBoxIsFullWhenItsGuestStandsUpIsJammed) {
    GuestBarSetup setup;
    setup.wineSeats = {1};
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = SeatedGuest();
    ASSERT_NE(guest, nullptr);
    WineSeat& seat = WineSeatOf(*guest);
    for (int i = 0; i < 5; ++i) seat.AddGold();
    ASSERT_TRUE(Serve(*guest, 1));  // the tip is the sixth piece
    ASSERT_TRUE(RunUntil([&] { return guest->guestIntention() == GuestIntention::GoToCheckOut; }, 6.0f));
    EXPECT_TRUE(seat.goldBox->IsFull());
    EXPECT_FALSE(seat.gameObject().activeSelf());
    EXPECT_FALSE(WineSeatPart().IsHasFreeSeat());

    // Until the box is emptied, the only seat is out of use and nobody comes in.
    GuestManager::instance().timer = 0;
    GuideManager::instance().FromJsonText(
        R"({"DrinkWine":2,"OrderWine":0,"SendWine":0,"CheckOut":0,"UnlockChair":2,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})");
    const std::int32_t nextId = Guests().guestId;
    Step(180);
    EXPECT_EQ(Guests().guestId, nextId);
    seat.goldBox->TakeOutAllGold();
    EXPECT_TRUE(IsFree(WineSeatPart(), seat.TemplateId));
    ASSERT_TRUE(RunUntil([&] { return Guests().guestId == nextId + 1; }, 1.1f));
    EXPECT_EQ(Guests().guests.back()->partInfo()->id, seat.TemplateId);
}

// ---- the tutorial's guests

TEST_F(GuestTest, ForcedDrinkerSitsWithWineOneWithoutOrderOrTipAndPaysOnePiece) {
    GuestBarSetup setup;
    setup.drinkWine = GuideState::Underway;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    guest->ForceDrink();
    ASSERT_NE(guest->partInfo(), nullptr);
    WineSeat& seat = WineSeatOf(*guest);
    EXPECT_LT(DistanceTo(*guest, seat.transform()), 1e-4f);
    EXPECT_EQ(guest->wineInfo(), WineInfo::OfId(1));
    EXPECT_TRUE(guest->isHasWine());
    EXPECT_TRUE(Book().allWineOrderInfos().empty());
    ASSERT_EQ(guest->winePoint->childCount(), 1);

    ASSERT_TRUE(RunUntil([&] { return guest->guestState() == GuestState::Drink; }, 1.0f));
    EXPECT_TRUE(seat.goldBox->goldBases.empty());  // no tip
    const std::size_t before = CheckOutPieces();
    ASSERT_TRUE(RunUntil([&] { return guest->guestIntention() == GuestIntention::Leave; }, 30.0f));
    EXPECT_EQ(CheckOutPieces(), before + 1);
    EXPECT_TRUE(seat.goldBox->goldBases.empty());
}

TEST_F(GuestTest, FirstGuestToLeaveFinishesDrinkWineAndLaterOnesChangeNothing) {
    GuestBarSetup setup;
    setup.drinkWine = GuideState::Underway;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    std::vector<std::string> steps;
    GuideManager::instance().stepObserver = [&](std::string_view step) { steps.emplace_back(step); };
    Guest* first = Guests().AddGuest();
    Guest* second = Guests().AddGuest();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->ForceDrink();
    Step(60);
    second->ForceDrink();

    ASSERT_TRUE(RunUntil([&] { return first->guestIntention() == GuestIntention::Leave; }, 30.0f));
    EXPECT_EQ(second->guestIntention(), GuestIntention::GoToCheckOut);
    EXPECT_EQ(GuideManager::instance().GetGuideState(GuideDefine::DrinkWine), GuideState::Finish);
    ASSERT_TRUE(RunUntil([&] { return second->guestIntention() == GuestIntention::Leave; }, 30.0f));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "DrinkWine_CutFinish"), 1);
    GuideManager::instance().stepObserver = nullptr;
}

// ---- dancing

TEST_F(GuestTest, DancerDancesTenSecondsPaysOnePieceAtItsSeatAndWalksStraightOut) {
    GuestBarSetup setup;
    setup.wineSeats = {};
    setup.danceSeats = {1, 2};
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* dancer = Guests().AddGuest();
    ASSERT_NE(dancer, nullptr);
    ASSERT_EQ(dancer->guestIntention(), GuestIntention::GoToDance);
    DanceSeat& seat = DanceSeatOf(*dancer);

    ASSERT_TRUE(RunUntil([&] { return dancer->guestState() == GuestState::Dance; }, 20.0f));
    EXPECT_LE(DistanceTo(*dancer, seat.transform()), 0.2f);
    EXPECT_FALSE(dancer->agent()->enabled());
    // Turned about the vertical only.
    EXPECT_NEAR(dancer->transform().up().y, 1.0f, 1e-4f);
    const float blend = AnimatorOf(*dancer).GetFloat("DanceBlend");
    EXPECT_EQ(blend, std::floor(blend));
    EXPECT_GE(blend, 0.0f);
    EXPECT_LT(blend, 4.0f);
    EXPECT_FLOAT_EQ(dancer->timer(), 10.0f);

    const std::size_t checkout = CheckOutPieces();
    Step(590);
    EXPECT_EQ(dancer->guestState(), GuestState::Dance);
    EXPECT_TRUE(seat.goldBox->goldBases.empty());
    Step(15);
    ASSERT_EQ(dancer->guestIntention(), GuestIntention::Leave);
    EXPECT_EQ(dancer->guestState(), GuestState::Walk);
    EXPECT_EQ(seat.goldBox->goldBases.size(), 1u);
    EXPECT_TRUE(IsFree(DanceSeatPart(), seat.TemplateId));
    EXPECT_EQ(dancer->targetTrans(), TheBar().guestBornPoint);
    // The dance also ends the tutorial's first step.
    EXPECT_EQ(GuideManager::instance().GetGuideState(GuideDefine::DrinkWine), GuideState::Finish);

    ASSERT_TRUE(RunUntil([&] { return !dancer->gameObject().activeSelf(); }, 20.0f));
    EXPECT_EQ(CheckOutPieces(), checkout);
}

// ---- arrival settings

struct GuestPriorityCase {
    std::int32_t guestId;
    int priority;
};

void PrintTo(const GuestPriorityCase& c, std::ostream* os) { *os << "id " << c.guestId; }

class GuestPriorityTest : public GuestTest, public testing::WithParamInterface<GuestPriorityCase> {};

TEST_P(GuestPriorityTest, AvoidancePriorityIsTheIdClampedToTheAgentsRange) {
    GuestBarSetup setup;
    setup.drinkWine = GuideState::Ready;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    guest->OnEnabled(GetParam().guestId, GuestType::Guest2);
    EXPECT_EQ(guest->guestId, GetParam().guestId);
    EXPECT_EQ(guest->guestType(), GuestType::Guest2);
    EXPECT_EQ(guest->agent()->avoidancePriority, GetParam().priority);
}

INSTANTIATE_TEST_SUITE_P(Ids, GuestPriorityTest,
                         testing::Values(GuestPriorityCase{0, 0}, GuestPriorityCase{42, 42},
                                         GuestPriorityCase{99, 99}, GuestPriorityCase{100, 99},
                                         GuestPriorityCase{5000, 99}));

TEST_F(GuestTest, InitFindsTheAnimatorAgentAndIconAndDrinkTimeIsFourSeconds) {
    GuestBarSetup setup;
    setup.unlockChair = GuideState::Ready;
    StartBar(setup);
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    EXPECT_FLOAT_EQ(guest->drinkSpeed(), 4.0f);
    ASSERT_NE(guest->agent(), nullptr);
    ASSERT_NE(guest->wineIcon(), nullptr);
    EXPECT_EQ(guest->wineIcon()->gameObject().name(), "wineImg");
    ASSERT_NE(guest->winePoint, nullptr);
    EXPECT_EQ(guest->winePoint->gameObject().name(), "Hand");
    Step(2);
    EXPECT_TRUE(AnimatorOf(*guest).IsInState("Walk"));
}

}  // namespace
