// Gold pieces and boxes: the checkout pile's layers and reuse of spots, the seat box of six, collecting with its
// flight and credit, the guide's checkout gate, and the cashier's scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/LogCapture.h"
#include "platform/render/TextLabel.h"
#include "service/Cashier.h"
#include "service/GoldBox.h"
#include "service/PropsTestSupport.h"

namespace {

using platform::Vector3;
using propstest::ExpectNearVector;

class GoldBoxTest : public propstest::PropsTest {
protected:
    InfiniteGoldBox& checkout() { return static_cast<InfiniteGoldBox&>(*bar_->checkOutGoldBox); }

    // The first wine seat's box, made half a second after the bar was built.
    GoldBox& SeatBox() {
        world_.StepFrames(propstest::kJustAfterHalf);
        GoldBox* box = bar_->wineSeats[0]->goldBox;
        EXPECT_NE(box, nullptr);
        return *box;
    }

    static void AddPieces(GoldBox& box, int count) {
        for (int i = 0; i < count; ++i) box.AddGold();
    }

    // The checkout pile's spot n (0-based): corners (+,+), (-,+), (-,-), (+,-) of a 0.6 square, 0.09 per layer.
    static Vector3 CheckoutSpot(int n) {
        static constexpr float kCornerX[4] = {0.3f, -0.3f, -0.3f, 0.3f};
        static constexpr float kCornerZ[4] = {0.3f, 0.3f, -0.3f, -0.3f};
        return kCheckoutPos + Vector3{kCornerX[n % 4], 0.09f * static_cast<float>(n / 4), kCornerZ[n % 4]};
    }
};

TEST_F(GoldBoxTest, CheckoutPileGrowsByLayersOfFour) {
    BuildAndStart();
    InfiniteGoldBox& box = checkout();
    EXPECT_EQ(box.layerCount, 1);
    EXPECT_EQ(box.allGoldPoint.size(), 4u);
    EXPECT_FALSE(box.IsHasGold());

    AddPieces(box, 9);
    ASSERT_EQ(box.goldBases.size(), 9u);
    for (int n = 0; n < 9; ++n) {
        SCOPED_TRACE(n);
        ExpectNearVector(box.goldBases[n]->transform().position(), CheckoutSpot(n));
        ExpectNearVector(box.usedGoldPoint[n], CheckoutSpot(n));
        EXPECT_EQ(box.goldBases[n]->value, 10);
        EXPECT_TRUE(box.goldBases[n]->gameObject().activeSelf());
    }
    EXPECT_EQ(box.layerCount, 3);
    EXPECT_FALSE(box.IsFull());
    // What is left of the third layer waits for the next pieces.
    ASSERT_EQ(box.allGoldPoint.size(), 3u);
    for (int n = 9; n < 12; ++n) ExpectNearVector(box.allGoldPoint[n - 9], CheckoutSpot(n));
    EXPECT_TRUE(box.IsHasGold());
}

TEST_F(GoldBoxTest, EmptiedCheckoutPileRefillsFromTheBottomWithoutANewLayer) {
    BuildAndStart();
    AllowCollecting();
    InfiniteGoldBox& box = checkout();
    AddPieces(box, 9);
    box.TakeOutAllGold();
    EXPECT_FALSE(box.IsHasGold());
    EXPECT_TRUE(box.usedGoldPoint.empty());
    ASSERT_EQ(box.allGoldPoint.size(), 12u);
    for (int n = 0; n < 12; ++n) ExpectNearVector(box.allGoldPoint[n], CheckoutSpot(n));

    AddPieces(box, 2);
    ASSERT_EQ(box.goldBases.size(), 2u);
    ExpectNearVector(box.goldBases[0]->transform().position(), CheckoutSpot(0));
    ExpectNearVector(box.goldBases[1]->transform().position(), CheckoutSpot(1));
    EXPECT_EQ(box.layerCount, 3);
}

TEST_F(GoldBoxTest, SeatBoxStacksSixPiecesTurnedLikeItsSeat) {
    BuildBar();
    bar_->wineSeats[0]->transform().SetEulerAngles({0, 90, 0});
    StartBar();
    GoldBox& box = SeatBox();
    EXPECT_EQ(box.seatBase, bar_->wineSeats[0]);
    const Vector3 base = box.transform().position();
    ASSERT_EQ(box.allGoldPoint.size(), 6u);

    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(box.IsFull()) << i;
        box.AddGold();
    }
    EXPECT_TRUE(box.IsFull());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ExpectNearVector(box.goldBases[i]->transform().position(), base + Vector3{0, 0.09f * static_cast<float>(i), 0});
        EXPECT_NEAR(box.goldBases[i]->transform().eulerAngles().y, 90.0f, 1e-2f);
    }
}

TEST_F(GoldBoxTest, FullSeatBoxRefusesASeventhPieceAndChangesNothing) {
    BuildAndStart();
    GoldBox& box = SeatBox();
    AddPieces(box, 6);
    const std::vector<GoldBase*> before = box.goldBases;
    const std::size_t objects = world_.world().objectCount();
    const std::size_t pooled = props().goldPool.size();

    LogCapture log;
    box.AddGold();
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{"[MyLog]金币盒子已满，无法继续添加金币"}));
    EXPECT_EQ(box.goldBases, before);
    EXPECT_TRUE(box.allGoldPoint.empty());
    EXPECT_EQ(box.usedGoldPoint.size(), 6u);
    EXPECT_EQ(world_.world().objectCount(), objects);
    EXPECT_EQ(props().goldPool.size(), pooled);
}

TEST_F(GoldBoxTest, EmptyingAFullSeatBoxReopensItsSeat) {
    BuildAndStart();
    AllowCollecting();
    GoldBox& box = SeatBox();
    WineSeat& seat = *bar_->wineSeats[0];
    AddPieces(box, 6);
    seat.RefreshSeat();
    ASSERT_FALSE(seat.gameObject().activeSelf());
    ASSERT_FALSE(IsFree(wineSeatPart(), 1));

    box.TakeOutAllGold();
    EXPECT_FALSE(box.IsFull());
    EXPECT_EQ(box.allGoldPoint.size(), 6u);
    EXPECT_TRUE(seat.gameObject().activeSelf());
    EXPECT_TRUE(IsFree(wineSeatPart(), 1));
}

TEST_F(GoldBoxTest, CollectedPiecesFlyToTheCornerAndAreCreditedHalfASecondLater) {
    BuildAndStart();
    AllowCollecting();
    InfiniteGoldBox& box = checkout();
    AddPieces(box, 3);
    const std::vector<GoldBase*> pieces = box.goldBases;
    std::vector<Vector3> targets;
    for (GoldBase* piece : pieces) targets.push_back(GoldTarget(piece->transform().position()));
    const int goldBefore = Gold();

    box.TakeOutAllGold();
    EXPECT_TRUE(box.goldBases.empty());
    EXPECT_EQ(GuideManager::instance().GetGuideState(GuideDefine::CheckOut), GuideState::Finish);
    // Halfway through the flight the InQuart ease has covered a sixteenth of the way.
    world_.StepFrames(15);
    const Vector3 start = CheckoutSpot(0);
    ExpectNearVector(pieces[0]->transform().position(), start + (targets[0] - start) * (1.0f / 16.0f), 1e-2f);
    world_.StepFrames(propstest::kJustBeforeHalf - 15);
    EXPECT_EQ(Gold(), goldBefore);
    for (GoldBase* piece : pieces) EXPECT_TRUE(piece->gameObject().activeSelf());
    EXPECT_TRUE(props().goldPool.empty());

    world_.StepFrames(propstest::kJustAfterHalf - propstest::kJustBeforeHalf);
    EXPECT_EQ(Gold(), goldBefore + 30);
    ASSERT_EQ(props().goldPool, pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(pieces[i]->gameObject().activeSelf());
        ExpectNearVector(pieces[i]->transform().position(), targets[i], 1e-3f);
    }
    // Pooled pieces come back for the next payment.
    box.AddGold();
    EXPECT_EQ(box.goldBases.front(), pieces[0]);
    EXPECT_TRUE(pieces[0]->gameObject().activeSelf());
}

TEST_F(GoldBoxTest, PiecesTakenOutBeforeTheCheckoutStepStayWhereTheyLieUncounted) {
    BuildAndStart();
    InfiniteGoldBox& box = checkout();
    AddPieces(box, 2);
    const std::vector<GoldBase*> pieces = box.goldBases;

    box.TakeOutAllGold();
    world_.StepFrames(60);
    EXPECT_TRUE(box.goldBases.empty());
    EXPECT_EQ(Gold(), 0);
    EXPECT_EQ(GuideManager::instance().GetGuideState(GuideDefine::CheckOut), GuideState::Ready);
    EXPECT_TRUE(props().goldPool.empty());
    for (int n = 0; n < 2; ++n) {
        EXPECT_TRUE(pieces[n]->gameObject().activeSelf());
        ExpectNearVector(pieces[n]->transform().position(), CheckoutSpot(n));
    }
}

TEST_F(GoldBoxTest, PieceLabelShowsItsValue) {
    BuildAndStart();
    GoldBase* piece = props().GetGold(25);
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece->text, nullptr);
    EXPECT_EQ(piece->value, 25);
    EXPECT_EQ(piece->text->text, "25");
    piece->Init(10);
    EXPECT_EQ(piece->text->text, "10");
}

// A pile speaks with one label: its newest piece's, saying what the whole pile is worth, over the middle of the
// pile's top; the pieces under it say nothing, and neither do pieces in flight. Emptied and refilled, it starts over.
TEST_F(GoldBoxTest, APileShowsOneLabelSayingWhatItIsWorth) {
    BuildAndStart();
    AllowCollecting();
    struct Case {
        const char* box;
        int pieces;
    };
    for (const Case& c : {Case{"checkout", 1}, Case{"checkout", 6}, Case{"checkout", 9}, Case{"seat", 4}}) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.pieces));
        GoldBox& box = std::string(c.box) == "seat" ? SeatBox() : static_cast<GoldBox&>(checkout());
        AddPieces(box, c.pieces);
        ASSERT_EQ(box.goldBases.size(), static_cast<std::size_t>(c.pieces));
        const platform::TextLabel* shown = nullptr;
        int labelled = 0;
        Vector3 middle{};
        float top = -1e9f;
        for (GoldBase* piece : box.goldBases) {
            ASSERT_NE(piece->text, nullptr);
            const Vector3 at = piece->transform().position();
            middle = middle + at * (1.0f / static_cast<float>(c.pieces));
            top = std::max(top, at.y);
            if (!piece->text->text.empty()) {
                ++labelled;
                shown = piece->text;
            }
        }
        ASSERT_EQ(labelled, 1) << "one label for the pile";
        EXPECT_EQ(shown, box.goldBases.back()->text);
        EXPECT_EQ(shown->text, std::to_string(10 * c.pieces));
        const Vector3 label = shown->transform().position();
        EXPECT_NEAR(label.x, middle.x, 1e-4f);
        EXPECT_NEAR(label.z, middle.z, 1e-4f);
        EXPECT_NEAR(label.y, top + box.goldBases.back()->labelLift(), 1e-4f);
        EXPECT_GT(box.goldBases.back()->labelLift(), 0) << "the template's label sits above its piece";

        const std::vector<GoldBase*> flying = box.goldBases;
        box.TakeOutAllGold();
        for (const GoldBase* piece : flying) EXPECT_TRUE(piece->text->text.empty()) << "in flight";
        world_.StepFrames(propstest::kJustAfterHalf);
        // Refilled from the pool: the new pile's label, where the new pile is.
        AddPieces(box, 2);
        labelled = 0;
        for (GoldBase* piece : box.goldBases) labelled += piece->text->text.empty() ? 0 : 1;
        EXPECT_EQ(labelled, 1);
        EXPECT_EQ(box.goldBases.back()->text->text, "20");
        box.TakeOutAllGold();
        world_.StepFrames(propstest::kJustAfterHalf);
    }
}

TEST_F(GoldBoxTest, CashierEmptiesTheBoxesWithinItsReachOnly) {
    BuildAndStart();
    AllowCollecting();
    platform::GameObject& object = Object("Cashier");
    object.SetActive(false);
    Cashier& cashier = object.AddComponent<Cashier>();
    cashier.transform().SetPosition(kCheckoutPos + Vector3{1.5f, 0, 0});
    cashier.Init();
    EXPECT_FALSE(cashier.isLocked);
    EXPECT_TRUE(object.activeSelf());

    GoldBox& seatBox = SeatBox();  // several metres away
    AddPieces(checkout(), 3);
    AddPieces(seatBox, 2);
    cashier.ScanGold();
    EXPECT_FALSE(checkout().IsHasGold());
    EXPECT_EQ(seatBox.goldBases.size(), 2u);

    world_.StepFrames(propstest::kJustAfterHalf);
    EXPECT_EQ(Gold(), 30);
    // Nothing left to take: a second scan changes nothing.
    cashier.ScanGold();
    world_.StepFrames(propstest::kJustAfterHalf);
    EXPECT_EQ(Gold(), 30);
}

TEST_F(GoldBoxTest, ScanOnTheSameFrameAfterAnotherCollectorFindsTheBoxEmpty) {
    BuildAndStart();
    AllowCollecting();
    platform::GameObject& object = Object("Cashier");
    Cashier& cashier = object.AddComponent<Cashier>();
    cashier.transform().SetPosition(kCheckoutPos);
    cashier.Init();
    AddPieces(checkout(), 2);

    checkout().TakeOutAllGold();  // the player's scan runs first in the bar's step
    cashier.ScanGold();
    world_.StepFrames(propstest::kJustAfterHalf);
    EXPECT_EQ(Gold(), 20);
    EXPECT_EQ(props().goldPool.size(), 2u);
}

}  // namespace
