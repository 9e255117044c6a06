// The heads-up display: its gold follows every change at once, shown or hidden, from the moment it is made.
#include "ui/MainPanel.h"

#include <gtest/gtest.h>

#include "framework/DataUtils.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "bar/BarManager.h"
#include "data/LocalizationManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "ui/PanelTestSupport.h"
#include "ui/Toast.h"

namespace mainpaneltest {

class MainPanelTest : public paneltest::PanelGameTest {
protected:
    MainPanel& Panel() {
        auto* panel = dynamic_cast<MainPanel*>(Panels().GetPanel(UIPanelType::MainPanel));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    std::string GoldText() { return Panel().goldText != nullptr ? Panel().goldText->text : "<none>"; }
};

TEST_F(MainPanelTest, TheGameStartsWithItOnMiddle2ShowingTheGoldOwned) {
    StartGame(false);
    EXPECT_EQ(Panels().PanelNames(UIPanelLayer::Middle_2), (std::vector<std::string>{"MainPanel"}));
    EXPECT_EQ(Panel().UIPanelLayer(), UIPanelLayer::Middle_2);
    EXPECT_EQ(Panel().transform().parent(), UIProbe::Canvas()->Find("Middle_2"));
    EXPECT_EQ(GoldText(), DataUtils::ConvertAmount(0));
    Settle();
    EXPECT_EQ(Panel().transform().localScale(), platform::Vector3::One());
}

TEST_F(MainPanelTest, EveryGoldChangeShowsAtOnceAbbreviated) {
    StartGame(false);
    for (int gold : {1234, 999, 0, 2500000, 40}) {
        SetGold(gold);
        EXPECT_EQ(GoldText(), DataUtils::ConvertAmount(gold)) << gold;
    }
    EXPECT_EQ(DataUtils::ConvertAmount(1234), "1.23K");
}

TEST_F(MainPanelTest, AHiddenPanelStillFollowsTheGold) {
    StartGame(false);
    Panels().PopPanel(UIPanelLayer::Middle_2);
    Settle();
    EXPECT_FALSE(Panel().gameObject().activeSelf());
    SetGold(1234);
    EXPECT_EQ(GoldText(), "1.23K");
}

TEST_F(MainPanelTest, TheGoldOfAStoredRecordIsShownFromTheFirstFrame) {
    // A record with gold, written the way the game writes it.
    {
        shelltest::StoreGuideRecord(dataDir, paneltest::kGuideDone);
        LoadMainScene();
        world->Step();
        SetGold(5600);
        ASSERT_TRUE(PlayerDataManager::instance().SaveData());
        world.reset();
    }
    StartGame(false);
    EXPECT_EQ(Gold(), 5600);
    EXPECT_EQ(GoldText(), "5.60K");
}

TEST_F(MainPanelTest, TheListenerGoesWithThePanelObject) {
    StartGame(false);
    const std::size_t listening = Messenger::ListenerCount(EventDefine::OWNED_GOLD_INFO);
    platform::GameObject::Destroy(Panel().gameObject());
    world->Step();
    EXPECT_EQ(Messenger::ListenerCount(EventDefine::OWNED_GOLD_INFO), listening - 1);
    SetGold(10);  // nothing reaches the gone panel
}

// Each piece of gold that lands pops the counter, which settles back; spending gold does not pop it.
TEST_F(MainPanelTest, GoldComingInPopsTheCounterAndSpendingDoesNot) {
    StartGame(false);
    ASSERT_NE(Panel().goldInfo, nullptr);
    Settle();
    const auto scale = [this] { return Panel().goldInfo->localScale().x; };
    struct GoldCase {
        int gold;
        bool pops;
    };
    for (GoldCase c : {GoldCase{10, true}, GoldCase{20, true}, GoldCase{5, false}, GoldCase{5000, true},
                       GoldCase{0, false}}) {
        SetGold(c.gold);
        if (c.pops) EXPECT_GT(scale(), 1.1f) << c.gold;
        else EXPECT_EQ(scale(), 1.0f) << c.gold;
        Settle();
        EXPECT_EQ(scale(), 1.0f) << c.gold;
    }
}

// A real piece collected in the bar: it flies for half a second, and the counter pops as it lands.
TEST_F(MainPanelTest, APieceLandingFromTheBarPopsTheCounter) {
    StartGame(true);
    Settle();
    PropSystem* props = BarManager::instance().propSystem();
    ASSERT_NE(props, nullptr);
    GoldBase* piece = props->GetGold(10);
    ASSERT_NE(piece, nullptr);
    const int before = Gold();
    piece->Recycle();
    world->StepFrames(15);
    EXPECT_EQ(Gold(), before);
    EXPECT_EQ(Panel().goldInfo->localScale().x, 1.0f);  // nothing landed yet
    for (int frame = 0; frame < 30 && Gold() == before; ++frame) world->Step();
    EXPECT_EQ(Gold(), before + 10);
    EXPECT_GT(Panel().goldInfo->localScale().x, 1.1f);
}

// "SHOW_TOAST" shows the text of its language id over everything, which fades out and hides after a moment.
TEST_F(MainPanelTest, AToastShowsItsWordsThenFadesAndHides) {
    StartGame(false);
    Toast* toast = Panel().toast;
    ASSERT_NE(toast, nullptr);
    ASSERT_NE(toast->text, nullptr);
    ASSERT_NE(toast->group, nullptr);
    EXPECT_FALSE(toast->isShown());
    Messenger::Broadcast<int>(EventDefine::Show_Toast, 910007);
    EXPECT_TRUE(toast->isShown());
    EXPECT_EQ(toast->text->text, "Not enough gold");
    // Over every layer, and never in the way of a press.
    platform::Canvas* own = toast->gameObject().GetComponent<platform::Canvas>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->overrideSorting);
    EXPECT_GT(own->sortingOrder, 51);  // above the guide's lifted button too
    EXPECT_FALSE(toast->group->blocksRaycasts);
    world->StepFrames(60);
    EXPECT_TRUE(toast->isShown());
    EXPECT_FLOAT_EQ(toast->group->alpha, 1.0f);
    world->StepFrames(15);
    EXPECT_LT(toast->group->alpha, 1.0f);
    EXPECT_GT(toast->group->alpha, 0.0f);
    // A new message takes over from one fading.
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    Messenger::Broadcast<int>(EventDefine::Show_Toast, 910007);
    EXPECT_EQ(toast->text->text, "金币不足");
    EXPECT_FLOAT_EQ(toast->group->alpha, 1.0f);
    world->StepFrames(80);
    EXPECT_TRUE(toast->isShown());
    world->StepFrames(20);
    EXPECT_FALSE(toast->isShown());
}

}  // namespace mainpaneltest
