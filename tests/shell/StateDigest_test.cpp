// The state digest: its byte form, what in the live game moves it, that equal worlds agree, and its place in the
// run report.
#include "shell/StateDigest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/GuestManager.h"
#include "bar/GuestTestSupport.h"
#include "data/PlayerDataManager.h"
#include "guide/GuideManager.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "service/Player.h"
#include "service/WineSystem.h"
#include "shell/GameManager.h"
#include "shell/RunReport.h"
#include "shell/ShellTestSupport.h"
#include "support/TestWorld.h"

namespace {

std::string DigestOfText(std::string_view text) {
    StateDigest digest;
    digest.AddBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return digest.Hex();
}

std::string DigestOfFloat(float value) {
    StateDigest digest;
    digest.AddFloat(value);
    return digest.Hex();
}

bool IsDigestHex(const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(StateDigestBytes, IsFnv1a64AsSixteenLowercaseDigits) {
    // The published FNV-1a 64 values of these texts.
    EXPECT_EQ(DigestOfText(""), "cbf29ce484222325");
    EXPECT_EQ(DigestOfText("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(DigestOfText("foobar"), "85944171f73967e8");
}

TEST(StateDigestBytes, StringsCannotRunIntoEachOther) {
    StateDigest split1;
    split1.AddString("ab");
    split1.AddString("c");
    StateDigest split2;
    split2.AddString("a");
    split2.AddString("bc");
    EXPECT_NE(split1.value(), split2.value());
}

TEST(StateDigestBytes, FloatsByTheirBitsWithZeroAndNanFolded) {
    EXPECT_NE(DigestOfFloat(1.0f), DigestOfFloat(std::nextafter(1.0f, 2.0f)));
    EXPECT_EQ(DigestOfFloat(-0.0f), DigestOfFloat(0.0f));
    EXPECT_EQ(DigestOfFloat(std::numeric_limits<float>::quiet_NaN()),
              DigestOfFloat(-std::numeric_limits<float>::quiet_NaN()));
    EXPECT_NE(DigestOfFloat(0.0f), DigestOfFloat(std::numeric_limits<float>::denorm_min()));
}

// The small bar of the guest tests, built once per object, so that one test can hold two worlds in turn.
class DigestBar : public gueststest::GuestSceneTest {
public:
    void TestBody() override {}
    void Start() { StartBar(); }
    void Frames(int frames) { Step(frames); }
    void Gold(int gold) { SetGold(gold); }
    static GuestManager& Visitors() { return Guests(); }
    static WineSystem& Orders() { return Book(); }
    static SeatPart& Seats() { return WineSeatPart(); }
};

// The digest of a fresh small bar after `play`.
std::string DigestAfter(const std::function<void(DigestBar&)>& play) {
    DigestBar bar;
    bar.Start();
    play(bar);
    return StateDigest::OfLiveGame().Hex();
}

class StateDigestBar : public gueststest::GuestSceneTest {
protected:
    static std::string Now() { return StateDigest::OfLiveGame().Hex(); }
};

TEST_F(StateDigestBar, GoldMovesItAndTheSameGoldBringsItBack) {
    StartBar();
    const std::string before = Now();
    EXPECT_TRUE(IsDigestHex(before)) << before;
    SetGold(40);
    const std::string rich = Now();
    EXPECT_NE(rich, before);
    SetGold(0);
    EXPECT_EQ(Now(), before);
}

TEST_F(StateDigestBar, AGuestMovingMovesIt) {
    StartBar();
    Guest* guest = Guests().AddGuest();
    ASSERT_NE(guest, nullptr);
    const platform::Vector3 spawn = guest->transform().position();
    const std::string atSpawn = Now();
    guest->transform().SetPosition(spawn + platform::Vector3(0.25f, 0, 0));
    EXPECT_NE(Now(), atSpawn);
    guest->transform().SetPosition(spawn);
    EXPECT_EQ(Now(), atSpawn);

    // Walking to its seat on its own, too.
    Step(30);
    ASSERT_GT((guest->transform().position() - spawn).Magnitude(), 0.1f);
    EXPECT_NE(Now(), atSpawn);
}

TEST_F(StateDigestBar, AQueuedOrderMovesIt) {
    StartBar();
    PartInfo* seat = WineSeatPart().UseFreeSeat();
    ASSERT_NE(seat, nullptr);
    const std::string noOrder = Now();
    const WineInfo wine = Book().AddWineOrder(7, *seat);
    ASSERT_EQ(Book().undistributedWineOrderInfos().size(), 1u);
    ASSERT_EQ(wine.id, 1);
    EXPECT_NE(Now(), noOrder);
}

TEST(StateDigestWorlds, TwoIdenticalWorldsAgree) {
    const auto play = [](DigestBar& bar) {
        bar.Gold(30);
        bar.Frames(180);  // guests come each second and walk to their seats
        ASSERT_GE(DigestBar::Visitors().guests.size(), 2u);
    };
    const std::string first = DigestAfter(play);
    const std::string second = DigestAfter(play);
    EXPECT_TRUE(IsDigestHex(first)) << first;
    EXPECT_EQ(first, second);
}

TEST(StateDigestWorlds, TheOrderQueueItsGuestsAndSeatsCount) {
    // Two orders booked in either order: the same book, but the waiters would be offered them the other way round.
    const auto book = [](int firstGuest, int secondGuest, int firstSeat, int secondSeat) {
        return [=](DigestBar&) {
            PartInfo* seatA = DigestBar::Seats().GetPartInfo(firstSeat);
            PartInfo* seatB = DigestBar::Seats().GetPartInfo(secondSeat);
            ASSERT_NE(seatA, nullptr);
            ASSERT_NE(seatB, nullptr);
            DigestBar::Orders().AddWineOrder(firstGuest, *seatA);
            DigestBar::Orders().AddWineOrder(secondGuest, *seatB);
        };
    };
    const std::string fiveThenSix = DigestAfter(book(5, 6, 1, 2));
    EXPECT_EQ(DigestAfter(book(5, 6, 1, 2)), fiveThenSix);
    EXPECT_NE(DigestAfter(book(6, 5, 2, 1)), fiveThenSix);  // the same pairs, queued the other way
    EXPECT_NE(DigestAfter(book(5, 6, 1, 3)), fiveThenSix);  // another seat
    EXPECT_NE(DigestAfter(book(5, 8, 1, 2)), fiveThenSix);  // another guest
}

class StateDigestShippedBar : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        world->Step();
        ASSERT_EQ(GameManager::instance().gameState, GameState::Play);
        ASSERT_NE(BarManager::instance().bar(), nullptr);
    }
};

TEST_F(StateDigestShippedBar, ThePlayerMovingAndAWaiterHiredMoveIt) {
    Bar& bar = *BarManager::instance().bar();
    ASSERT_NE(bar.player, nullptr);
    const std::string start = StateDigest::OfLiveGame().Hex();
    const platform::Vector3 at = bar.player->transform().position();
    bar.player->transform().SetPosition(at + platform::Vector3(0, 0, 0.5f));
    EXPECT_NE(StateDigest::OfLiveGame().Hex(), start);
    bar.player->transform().SetPosition(at);
    EXPECT_EQ(StateDigest::OfLiveGame().Hex(), start);

    ASSERT_FALSE(bar.waiters.empty());
    ASSERT_TRUE(bar.waiters[0]->isLocked);
    bar.waiters[0]->Init();
    EXPECT_NE(StateDigest::OfLiveGame().Hex(), start);
}

TEST(StateDigestReport, CollectedFactsCarryTheLiveDigestIntoTheReport) {
    test::TestWorld world;
    GuideManager::instance().SetGuideState(GuideDefine::DrinkWine, GuideState::Underway);
    const RunFacts facts = CollectRunFacts(1, 0.1, 0.01, {});
    EXPECT_TRUE(IsDigestHex(facts.stateHash)) << facts.stateHash;
    EXPECT_EQ(facts.stateHash, StateDigest::OfLiveGame().Hex());
    EXPECT_EQ(RunReportJson(facts)["stateHash"], facts.stateHash);

    // The guide's step states are part of it.
    ASSERT_TRUE(GuideManager::instance().FromJsonText(
        R"({"DrinkWine":2,"OrderWine":0,"SendWine":0,"CheckOut":0,"UnlockChair":0,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"));
    EXPECT_NE(CollectRunFacts(1, 0.1, 0.01, {}).stateHash, facts.stateHash);
}

TEST(StateDigestReport, FactsWithoutADigestLeaveTheKeyOut) {
    EXPECT_FALSE(RunReportJson(RunFacts{}).contains("stateHash"));
}

}  // namespace
