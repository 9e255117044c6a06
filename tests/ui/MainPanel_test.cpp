// The heads-up display: its gold follows every change at once, shown or hidden, from the moment it is made.
#include "ui/MainPanel.h"

#include <gtest/gtest.h>

#include "framework/DataUtils.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "platform/ui/Text.h"
#include "ui/PanelTestSupport.h"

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

}  // namespace mainpaneltest
