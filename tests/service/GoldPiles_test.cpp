// Gold that a save must not lose: pieces in flight are credited before the save (once), and the piles in the
// checkout's and the seats' boxes are stored and come back at the next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/LogCapture.h"
#include "framework/RunStats.h"
#include "platform/core/Json.h"
#include "service/GoldBox.h"
#include "service/PropsTestSupport.h"

namespace goldpiles_test {

class GoldPilesTest : public propstest::PropsTest {
protected:
    static void AddPieces(GoldBox& box, int count) {
        for (int i = 0; i < count; ++i) box.AddGold();
    }
    // The seats' boxes are made half a second after the bar is built.
    void WaitForSeatBoxes() { world_.StepFrames(propstest::kJustAfterHalf); }
    std::string StoredPiles() { return store().GetString(goldpiles::kTag); }
    // The player data as the game starts it, so that saves have their file.
    void StartSaving() {
        bank().Setup(GameConfiguration{});
        GuideManager::instance().SetGuideState(GuideDefine::SendWine, GuideState::Finish);
    }
};

TEST_F(GoldPilesTest, GoldInFlightIsCreditedBeforeTheSaveAndOnlyOnce) {
    BuildAndStart();
    AllowCollecting();
    StartSaving();
    AddPieces(*bar_->checkOutGoldBox, 3);
    const int before = Gold();
    const auto collectedBefore = RunStats::instance().goldCollected;
    bar_->checkOutGoldBox->TakeOutAllGold();
    world_.StepFrames(5);
    ASSERT_EQ(Gold(), before) << "still flying";

    ASSERT_TRUE(bank().SaveData());
    EXPECT_EQ(Gold(), before + 30);
    const auto saved = PlayerDataFromJsonText(store().GetString(PlayerDataManager::kSavedRecordKey));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->currencyDic.at(CurrencyType::Gold), before + 30) << "the save holds the gold in flight";

    world_.StepFrames(propstest::kJustAfterHalf);
    EXPECT_EQ(Gold(), before + 30) << "landing does not credit it again";
    EXPECT_EQ(RunStats::instance().goldCollected, collectedBefore + 30);
    EXPECT_EQ(props().goldPool.size(), 3u) << "the pieces still land and go back to the pool";
    EXPECT_TRUE(props().goldInFlight.empty());
}

TEST_F(GoldPilesTest, ThePilesAreStoredWithTheSave) {
    BuildAndStart();
    WaitForSeatBoxes();
    StartSaving();
    AddPieces(*bar_->checkOutGoldBox, 9);
    AddPieces(*bar_->wineSeats[0]->goldBox, 6);
    AddPieces(*bar_->wineSeats[1]->goldBox, 3);
    ASSERT_TRUE(bank().SaveData());
    EXPECT_EQ(StoredPiles(), R"({"checkOut":9,"wineSeats":{"1":6,"2":3},"danceSeats":{}})");
}

// The piles' text is written straight out; it must stay what the JSON printer makes of the piles, also when two seats
// share an id (the object keeps one member, at the first seat's place, with the last seat's pile).
TEST_F(GoldPilesTest, ThePilesTextIsThePrintedJsonOfThePiles) {
    BuildAndStart();
    WaitForSeatBoxes();
    StartSaving();
    AddPieces(*bar_->checkOutGoldBox, 5);
    ASSERT_NE(bar_->wineSeats[2]->goldBox, nullptr);
    AddPieces(*bar_->wineSeats[2]->goldBox, 2);
    AddPieces(*bar_->wineSeats[0]->goldBox, 4);
    ASSERT_EQ(bar_->danceSeats[1]->goldBox, nullptr) << "a locked seat: its pile waits for its box";
    bar_->danceSeats[1]->pendingGold = 1;
    auto printed = [&] {
        auto piles = [](const auto& seats) {
            platform::Json object = platform::Json::object();
            for (const auto* seat : seats) {
                const int count = seat->goldBox != nullptr ? seat->goldBox->pieceCount() : seat->pendingGold;
                if (count > 0) object[std::to_string(seat->TemplateId)] = count;
            }
            return object;
        };
        platform::Json entry = platform::Json::object();
        entry["checkOut"] = bar_->checkOutGoldBox->pieceCount();
        entry["wineSeats"] = piles(bar_->wineSeats);
        entry["danceSeats"] = piles(bar_->danceSeats);
        return platform::json::Dump(entry);
    };
    EXPECT_EQ(goldpiles::ToJsonText(*bar_), printed());
    ASSERT_TRUE(bank().SaveData());
    EXPECT_EQ(StoredPiles(), printed());

    const int firstId = bar_->wineSeats[0]->TemplateId;
    const int thirdId = bar_->wineSeats[2]->TemplateId;
    bar_->wineSeats[2]->TemplateId = firstId;
    const std::string folded = printed();
    EXPECT_EQ(goldpiles::ToJsonText(*bar_), folded);
    EXPECT_NE(folded.find("\"" + std::to_string(firstId) + "\":2"), std::string::npos) << folded;
    ASSERT_TRUE(bank().SaveData());
    EXPECT_EQ(StoredPiles(), folded);
    bar_->wineSeats[2]->TemplateId = thirdId;
}

TEST_F(GoldPilesTest, StoredPilesComeBackAtStart) {
    ASSERT_TRUE(store().SetString(goldpiles::kTag, R"({"checkOut":9,"wineSeats":{"1":6,"2":3},"danceSeats":{}})"));
    LogCapture log;
    BuildAndStart();
    EXPECT_EQ(bar_->checkOutGoldBox->pieceCount(), 9);
    // Saved again before the seats' boxes exist, the piles waiting for them still count.
    EXPECT_EQ(goldpiles::ToJsonText(*bar_), R"({"checkOut":9,"wineSeats":{"1":6,"2":3},"danceSeats":{}})");
    WaitForSeatBoxes();
    ASSERT_NE(bar_->wineSeats[0]->goldBox, nullptr);
    EXPECT_EQ(bar_->wineSeats[0]->goldBox->pieceCount(), 6);
    EXPECT_EQ(bar_->wineSeats[1]->goldBox->pieceCount(), 3);
    EXPECT_EQ(bar_->wineSeats[2]->goldBox->pieceCount(), 0);
    // A full box closes its seat, as it does in play.
    EXPECT_FALSE(bar_->wineSeats[0]->gameObject().activeSelf());
    EXPECT_FALSE(IsFree(wineSeatPart(), 1));
    EXPECT_TRUE(IsFree(wineSeatPart(), 2));
    EXPECT_EQ(goldpiles::ToJsonText(*bar_), R"({"checkOut":9,"wineSeats":{"1":6,"2":3},"danceSeats":{}})");
    EXPECT_TRUE(datatest::Errors(log).empty());
}

TEST_F(GoldPilesTest, OlderSavesWithoutTheEntryStartWithEmptyBoxes) {
    LogCapture log;
    BuildAndStart();
    WaitForSeatBoxes();
    EXPECT_EQ(bar_->checkOutGoldBox->pieceCount(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar_->wineSeats[static_cast<std::size_t>(i)]->goldBox->pieceCount(), 0);
    EXPECT_TRUE(datatest::Errors(log).empty());
}

struct DamagedPiles {
    const char* name;
    const char* stored;
    int checkOut;
    int firstSeat;
};

class GoldPilesDamaged : public GoldPilesTest, public testing::WithParamInterface<DamagedPiles> {};

TEST_P(GoldPilesDamaged, LoadWhatIsSoundWithAnErrorAndAKeptCopy) {
    ASSERT_TRUE(store().SetString(goldpiles::kTag, GetParam().stored));
    LogCapture log;
    BuildAndStart();
    WaitForSeatBoxes();
    EXPECT_EQ(bar_->checkOutGoldBox->pieceCount(), GetParam().checkOut);
    EXPECT_EQ(bar_->wineSeats[0]->goldBox->pieceCount(), GetParam().firstSeat);
    const auto errors = datatest::Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(goldpiles::kTag), std::string::npos) << errors[0];
    EXPECT_EQ(datatest::KeptEntries(store(), std::string(goldpiles::kTag) + ".corrupt"),
              std::vector<std::string>{GetParam().stored});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoldPilesDamaged,
    testing::Values(DamagedPiles{"NotJson", "gold!", 0, 0},
                    DamagedPiles{"NegativeCheckout", R"({"checkOut":-5,"wineSeats":{"1":2}})", 0, 2},
                    DamagedPiles{"HugeCheckout", R"({"checkOut":100000000})", goldpiles::kMaxCheckOutPieces, 0},
                    DamagedPiles{"OverfullSeat", R"({"checkOut":1,"wineSeats":{"1":99}})", 1, 6},
                    DamagedPiles{"LockedSeat", R"({"checkOut":2,"wineSeats":{"6":2}})", 2, 0},
                    DamagedPiles{"SeatsNotAnObject", R"({"checkOut":3,"wineSeats":[1,2]})", 3, 0},
                    DamagedPiles{"CountAsText", R"({"checkOut":"7"})", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace goldpiles_test
