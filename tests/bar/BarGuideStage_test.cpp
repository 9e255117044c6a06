// The tutorial's markers in the shipped bar: what each step puts in and takes out, from a fresh start and from
// stored records, with steps overlapping.
#include "bar/BarGuideStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "framework/LogCapture.h"
#include "guide/GuideManager.h"
#include "input/CameraMove.h"
#include "platform/io/KeyValueStore.h"
#include "platform/navigation/Navigation.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Wine.h"
#include "service/WineSystem.h"
#include "shell/GameManager.h"
#include "shell/ShellTestSupport.h"

namespace barguidestagetest {

constexpr GuideState R = GuideState::Ready;
constexpr GuideState U = GuideState::Underway;
constexpr GuideState F = GuideState::Finish;

class BarGuideStageTest : public shelltest::ShellSceneTest {
protected:
    // A fresh data folder unless a guide record is given.
    void StartBar(const char* guideRecord = nullptr, const char* wineSeats = nullptr) {
        if (guideRecord != nullptr) shelltest::StoreGuideRecord(dataDir, guideRecord);
        if (wineSeats != nullptr) {
            auto store = platform::KeyValueStore::Open(dataDir);
            ASSERT_NE(store, nullptr);
            ASSERT_TRUE(store->SetString("WINE_SEAT", wineSeats));
        }
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        world->Step();  // Main starts the game in the first frame
        ASSERT_NE(BarManager::instance().bar(), nullptr);
        stage = dynamic_cast<BarGuideStage*>(Guide().stage());
        ASSERT_NE(stage, nullptr);
    }
    bool RunUntil(const std::function<bool()>& condition, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) + 1; ++frame) {
            if (condition()) return true;
            world->Step();
        }
        return condition();
    }
    static GuideManager& Guide() { return GuideManager::instance(); }
    static Bar& TheBar() { return *BarManager::instance().bar(); }
    static CameraMove& Camera() { return *BarManager::instance().cameraMove(); }
    static bool MovingOrQueued() { return Camera().IsForceMoving() || Camera().QueuedForceMoves() > 0; }
    static int ActiveArrows() {
        int count = 0;
        for (platform::Component* c : platform::World::Current().components())
            if (auto* arrow = dynamic_cast<ArrowBase*>(c); arrow != nullptr && arrow->gameObject().activeInHierarchy())
                ++count;
        return count;
    }
    static void ExpectArrowAt(const ArrowBase* arrow, platform::Vector3 at) {
        ASSERT_NE(arrow, nullptr);
        const platform::Vector3 p = arrow->transform().position();
        // Arrows bob: the height may have moved a little since they were placed.
        EXPECT_NEAR(p.x, at.x, 1e-3f);
        EXPECT_NEAR(p.z, at.z, 1e-3f);
        EXPECT_NEAR(p.y, at.y, 0.6f);
    }

    BarGuideStage* stage = nullptr;
};

// A first start hands over two bottles of wine 1 and seats two guests who drink at once, with no order and no tip;
// their leaving starts CheckOut, whose arrow stands over the check point until a gold piece is taken; then two
// guests come in for OrderWine.
TEST_F(BarGuideStageTest, AFreshStartPlaysTheFirstStepsThroughToOrderWine) {
    LogCapture log;
    StartBar();
    EXPECT_EQ(Guide().GetGuideState(GuideDefine::DrinkWine), U);
    Player& player = *TheBar().player;
    ASSERT_EQ(player.wineObjInfos.size(), 2u);
    EXPECT_EQ(player.wineObjInfos[0].id, 1);
    EXPECT_EQ(player.wineObjInfos[1].id, 1);
    ASSERT_NE(stage->guest1, nullptr);
    ASSERT_NE(stage->guest2, nullptr);
    for (Guest* guest : {stage->guest1, stage->guest2}) {
        EXPECT_EQ(guest->guestState(), GuestState::Sit);
        EXPECT_TRUE(BarManager::instance().wineSystem()->IsWineOrderCompleted(guest->guestId)) << "no order";
    }
    EXPECT_EQ(ActiveArrows(), 0);

    ASSERT_TRUE(RunUntil([] { return Guide().GetGuideState(GuideDefine::DrinkWine) == F; }, 40.0f));
    EXPECT_EQ(Guide().GetGuideState(GuideDefine::CheckOut), U);
    ASSERT_EQ(stage->ArrowsOf(GuideDefine::CheckOut).size(), 1u);
    ExpectArrowAt(stage->ArrowsOf(GuideDefine::CheckOut)[0],
                  TheBar().checkPoint->position() + platform::Vector3::Up());
    EXPECT_TRUE(MovingOrQueued());
    for (Guest* guest : {stage->guest1, stage->guest2}) {
        ASSERT_NE(guest->partInfo(), nullptr);
        const auto& seat = *TheBar().wineSeats[guest->partInfo()->id - 1];
        if (seat.goldBox != nullptr) {
            EXPECT_TRUE(seat.goldBox->goldBases.empty()) << "no tip for a forced drink";
        }
    }

    // The player walks to the checkout's box: the first piece ends CheckOut.
    player.transform().SetPosition(TheBar().checkPoint->position());
    ASSERT_TRUE(RunUntil([] { return Guide().GetGuideState(GuideDefine::CheckOut) == F; }, 20.0f));
    EXPECT_TRUE(stage->ArrowsOf(GuideDefine::CheckOut).empty());
    EXPECT_EQ(Guide().GetGuideState(GuideDefine::OrderWine), U);
    ASSERT_NE(stage->guest1, nullptr);
    EXPECT_GE(GuestManager::instance().guestId, 4);
    EXPECT_TRUE(std::none_of(log.lines.begin(), log.lines.end(),
                             [](const LogLine& l) { return l.level == platform::LogLevel::Error; }))
        << "a normal tutorial logs no error";
}

TEST_F(BarGuideStageTest, ARestartInUnlockChairBringsBothSeatArrowsAndTheCameraBack) {
    StartBar(R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":1,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})");
    const auto& arrows = stage->ArrowsOf(GuideDefine::UnlockChair);
    ASSERT_EQ(arrows.size(), 2u);
    ExpectArrowAt(arrows[0], TheBar().wineSeats[39]->transform().position() + platform::Vector3::Up());
    ExpectArrowAt(arrows[1], TheBar().wineSeats[4]->transform().position() + platform::Vector3::Up());
    EXPECT_TRUE(MovingOrQueued());
    Guide().SetGuideState(GuideDefine::UnlockChair, F);
    EXPECT_TRUE(stage->ArrowsOf(GuideDefine::UnlockChair).empty());
    EXPECT_EQ(ActiveArrows(), 0);
}

// Two quits before 40 gold: the first left UnlockChair Ready, the second came after the two guests of that restart
// had ordered (GotWine under way) and before the first bottle. This start must still lead on: the two guests come
// again, the first station is there with its arrow, its bottles serve them, and their pay reaches UnlockChair.
TEST_F(BarGuideStageTest, ARestartWithGotWineUnderwayBeforeUnlockChairBringsTheStationAndLeadsOn) {
    LogCapture log;
    StartBar(R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":1,"UpgradePlayer":0,"UpgradeWorker":0})");
    PlayerDataManager& data = PlayerDataManager::instance();
    data.ChangeCurrency(CurrencyType::Gold, 30 - static_cast<int>(data.GetCurrency(CurrencyType::Gold)));
    ASSERT_EQ(Guide().GetGuideState(GuideDefine::UnlockChair), R);

    Wine& station = *TheBar().wines[0];
    EXPECT_TRUE(station.gameObject().activeInHierarchy()) << "the first station is shown";
    EXPECT_FALSE(station.isLocked);
    const platform::Transform& center = station.scangeCenter != nullptr ? *station.scangeCenter : station.transform();
    ASSERT_EQ(stage->ArrowsOf(GuideDefine::GotWine).size(), 1u);
    ExpectArrowAt(stage->ArrowsOf(GuideDefine::GotWine)[0], center.position() + platform::Vector3::Up());
    ASSERT_EQ(GuestManager::instance().guests.size(), 2u);
    std::vector<Guest*> guests = GuestManager::instance().guests;
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(guests.begin(), guests.end(), [](Guest* g) { return g->GetIsCanGotWine(); });
    }, 40.0f)) << "both guests sit and order";

    Player& player = *TheBar().player;
    player.transform().SetPosition(center.position());
    ASSERT_TRUE(RunUntil([] { return Guide().GetGuideState(GuideDefine::GotWine) == F; }, 20.0f));
    ASSERT_TRUE(RunUntil([&] { return player.wineObjInfos.size() >= 2; }, 20.0f));
    for (Guest* guest : guests) {
        player.transform().SetPosition(guest->transform().position());
        ASSERT_TRUE(RunUntil([&] { return guest->isHasWine(); }, 5.0f)) << "guest " << guest->guestId;
    }
    ASSERT_TRUE(RunUntil([] { return GuestManager::instance().guests.empty(); }, 60.0f)) << "both paid and left";
    player.transform().SetPosition(TheBar().checkPoint->position());
    ASSERT_TRUE(RunUntil([] { return Guide().GetGuideState(GuideDefine::UnlockChair) == U; }, 30.0f))
        << "gold " << data.GetCurrency(CurrencyType::Gold);
    EXPECT_TRUE(std::none_of(log.lines.begin(), log.lines.end(),
                             [](const LogLine& l) { return l.level == platform::LogLevel::Error; }));
}

// A step under way behind the first one gets no markers back at a restart, but what it had put in the bar is
// there: the first station behind UnlockChair (gold piles collected after a restart before UnlockChair), the
// upgrade switch behind GotWine.
TEST_F(BarGuideStageTest, ARestartBringsTheStationOfGotWineUnderwayBehindUnlockChair) {
    StartBar(R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":1,"GotWine":1,"UpgradePlayer":0,"UpgradeWorker":0})");
    EXPECT_EQ(stage->ArrowsOf(GuideDefine::UnlockChair).size(), 2u);
    EXPECT_TRUE(stage->ArrowsOf(GuideDefine::GotWine).empty());
    EXPECT_TRUE(TheBar().wines[0]->gameObject().activeInHierarchy());
    EXPECT_FALSE(TheBar().wines[0]->isLocked);
    EXPECT_TRUE(TheBar().wines[1]->isLocked) << "the other stations as their part says";
    EXPECT_FALSE(TheBar().upgradeSwitch->gameObject().activeSelf());
}

TEST_F(BarGuideStageTest, ARestartBringsTheSwitchOfUpgradePlayerUnderwayBehindGotWine) {
    StartBar(R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":1,"UpgradePlayer":1,"UpgradeWorker":0})",
             R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":true},"4":{"id":4,"isUnlock":true},"5":{"id":5,"isUnlock":true},"6":{"id":6,"isUnlock":true}})");
    EXPECT_EQ(stage->ArrowsOf(GuideDefine::GotWine).size(), 1u);
    EXPECT_TRUE(stage->ArrowsOf(GuideDefine::UpgradePlayer).empty());
    EXPECT_TRUE(TheBar().upgradeSwitch->gameObject().activeSelf());
}

TEST_F(BarGuideStageTest, ARestartBeforeGotWineLeavesTheStationsAndTheSwitchAsTheSceneHasThem) {
    StartBar(R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":1,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})");
    EXPECT_TRUE(TheBar().wines[0]->isLocked);
    EXPECT_FALSE(TheBar().upgradeSwitch->gameObject().activeSelf());
}

// GotWine and UpgradePlayer out at once: each step returns its own arrow, once; a finish with nothing out returns
// nothing.
TEST_F(BarGuideStageTest, OverlappingStepsEachReturnTheirOwnArrowOnce) {
    StartBar(R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})");
    ASSERT_EQ(ActiveArrows(), 0);
    Guide().SetGuideState(GuideDefine::GotWine, U);
    EXPECT_TRUE(TheBar().wines[0]->gameObject().activeSelf()) << "the first station is shown";
    Guide().SetGuideState(GuideDefine::UpgradePlayer, U);
    EXPECT_TRUE(TheBar().upgradeSwitch->gameObject().activeSelf());
    EXPECT_EQ(ActiveArrows(), 2);
    Guide().SetGuideState(GuideDefine::GotWine, F);
    EXPECT_EQ(ActiveArrows(), 1);
    ASSERT_EQ(stage->ArrowsOf(GuideDefine::UpgradePlayer).size(), 1u);
    ExpectArrowAt(stage->ArrowsOf(GuideDefine::UpgradePlayer)[0],
                  TheBar().upgradeSwitch->transform().position() + platform::Vector3::Up() * 2.5f);
    Guide().SetGuideState(GuideDefine::UpgradeWorker, F);  // never shown: nothing to return
    EXPECT_EQ(ActiveArrows(), 1);
    Guide().SetGuideState(GuideDefine::UpgradePlayer, F);
    EXPECT_EQ(ActiveArrows(), 0);
    EXPECT_TRUE(TheBar().upgradeSwitch->gameObject().activeSelf()) << "the switch stays";
}

// Six wine seats open and UpgradePlayer not done: gold 25 -> 15 -> 30 shows, takes away and shows the arrow again,
// with a camera move each time it shows.
TEST_F(BarGuideStageTest, UpgradePlayerFollowsTheGoldUpDownAndUpAgain) {
    StartBar(R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":0,"UpgradeWorker":0})",
             R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":true},"3":{"id":3,"isUnlock":true},"4":{"id":4,"isUnlock":true},"5":{"id":5,"isUnlock":true},"6":{"id":6,"isUnlock":true}})");
    ASSERT_TRUE(BarManager::instance().wineSystem()->IsUnlockFirstDesk());
    auto moveTo = [&](int gold) {
        PlayerDataManager& data = PlayerDataManager::instance();
        data.ChangeCurrency(CurrencyType::Gold, gold - static_cast<int>(data.GetCurrency(CurrencyType::Gold)));
    };
    moveTo(25);
    EXPECT_EQ(Guide().GetGuideState(GuideDefine::UpgradePlayer), U);
    EXPECT_EQ(ActiveArrows(), 1);
    EXPECT_TRUE(MovingOrQueued());
    ASSERT_TRUE(RunUntil([] { return !MovingOrQueued(); }, 20.0f));
    moveTo(15);
    EXPECT_EQ(Guide().GetGuideState(GuideDefine::UpgradePlayer), R);
    EXPECT_EQ(ActiveArrows(), 0);
    EXPECT_TRUE(TheBar().upgradeSwitch->gameObject().activeSelf());
    moveTo(30);
    EXPECT_EQ(Guide().GetGuideState(GuideDefine::UpgradePlayer), U);
    EXPECT_EQ(ActiveArrows(), 1);
    EXPECT_TRUE(MovingOrQueued());
}

}  // namespace barguidestagetest
