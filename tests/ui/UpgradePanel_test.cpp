// The upgrade panel in the shipped bar: its rows in type order, the two tabs, buying with gold, the last level,
// its part in the guide, and the upgrade switch that opens it.
#include "ui/UpgradePanel.h"

#include <gtest/gtest.h>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "data/UpgradeInfo.h"
#include "framework/LogCapture.h"
#include "guide/CircleGuidance.h"
#include "guide/GuideManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Material.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Image.h"
#include "service/Player.h"
#include "service/UnlockSwitch.h"
#include "service/WineSystem.h"
#include "ui/PanelTestSupport.h"

namespace upgradepaneltest {

constexpr const char* kPanel = "Middle_0/UpgradePanel";
constexpr const char* kClose = "Middle_0/UpgradePanel/CloseBtn";
constexpr const char* kStaffTab = "Middle_0/UpgradePanel/ToggleGroup/waiter";
constexpr const char* kPlayerTab = "Middle_0/UpgradePanel/ToggleGroup/player";

std::string GoldButton(const char* list, const char* row) {
    std::string path = "Middle_0/UpgradePanel/";
    path += list;
    path += "/Viewport/Content/";
    path += row;
    path += "/upgradeBtn/goldBtn";
    return path;
}

// The guide with UpgradePlayer (and so everything before it) at a state of choice.
std::string GuideWith(int upgradePlayer, int upgradeWorker) {
    std::string record = R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)";
    record += R"("UpgradePlayer":)";
    record += std::to_string(upgradePlayer);
    record += R"(,"UpgradeWorker":)";
    record += std::to_string(upgradeWorker);
    record += "}";
    return record;
}

class UpgradePanelTest : public paneltest::PanelGameTest {
protected:
    void Open() {
        Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
        Settle();
    }
    UpgradePanel& Panel() {
        auto* panel = dynamic_cast<UpgradePanel*>(Panels().GetPanel(UIPanelType::UpgradePanel));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    WineSystem& Wines() { return *BarManager::instance().wineSystem(); }
    int Level(UpgradeType type) { return Wines().GetUpgradeInfo(type)->level; }
    UpgradeUI& Row(UpgradeType type) {
        UpgradeUI* row = Panel().RowOf(type);
        EXPECT_NE(row, nullptr);
        return *row;
    }
    GuideState Step(const char* step) { return GuideManager::instance().GetGuideState(step); }
    std::vector<std::string> Middle0() { return Panels().PanelNames(UIPanelLayer::Middle_0); }
};

TEST(UpgradeUITexts, ProgressHasTwoDecimalsAndThePriceALeadingBlank) {
    struct ProgressCase {
        float progress;
        const char* text;
    };
    for (ProgressCase c : {ProgressCase{0.25f, "25.00%"}, ProgressCase{1.0f / 3.0f, "33.33%"},
                           ProgressCase{1.0f, "100.00%"}, ProgressCase{0.0f, "0.00%"},
                           ProgressCase{1.0f / 12.0f, "8.33%"}, ProgressCase{2.0f / 3.0f, "66.67%"}}) {
        EXPECT_EQ(UpgradeUI::ProgressText(c.progress), c.text) << c.progress;
    }
    struct PriceCase {
        UpgradeData data;
        const char* text;
    };
    for (PriceCase c : {PriceCase{{1, 3, 120, false}, " 120"}, PriceCase{{0, 1, 20, false}, " 20"},
                        PriceCase{{12, 20, 0, true}, "MAX"}, PriceCase{{3, 1, -1, false}, " -1"}}) {
        EXPECT_EQ(UpgradeUI::PriceText(c.data), c.text);
    }
}

TEST_F(UpgradePanelTest, RowsFollowTheTypesInOrderWithEveryWidget) {
    StartGame(true);
    Open();
    const std::vector<UpgradeType> expected{UpgradeType::PlayerCapacity, UpgradeType::PlayerCollectSpeed,
                                            UpgradeType::PlayerMoveSpeed, UpgradeType::CashierCount,
                                            UpgradeType::WaiterCount,    UpgradeType::WaiterCapacity,
                                            UpgradeType::WaiterMoveSpeed};
    std::vector<UpgradeType> types;
    for (const auto& [type, ui] : Panel().upgradeUIs) {
        types.push_back(type);
        EXPECT_EQ(ui.upgradeType, type);
        EXPECT_NE(ui.progress, nullptr);
        EXPECT_NE(ui.progressValue, nullptr);
        EXPECT_NE(ui.adBtn, nullptr);
        EXPECT_NE(ui.goldBtn, nullptr);
        EXPECT_NE(ui.goldValue, nullptr);
    }
    EXPECT_EQ(types, expected);
    // Drawn from the stored state when made: level 0 of every table.
    EXPECT_EQ(Row(UpgradeType::PlayerCapacity).goldValue->text, " 20");
    EXPECT_EQ(Row(UpgradeType::WaiterCount).goldValue->text, " 250");
    EXPECT_EQ(Row(UpgradeType::CashierCount).progressValue->text, "0.00%");
    EXPECT_FALSE(Row(UpgradeType::PlayerCapacity).adBtn->gameObject().activeSelf());
}

TEST_F(UpgradePanelTest, ARowShowsTheAdvertForPriceMinusOneAndMaxAtTheLastLevel) {
    StartGame(true);
    Open();
    UpgradeUI& row = Row(UpgradeType::PlayerMoveSpeed);
    struct RefreshCase {
        UpgradeData data;
        float progress;
        bool advert;
        bool goldTakesInput;
        const char* price;
        const char* percent;
    };
    for (RefreshCase c : {RefreshCase{{2, 3.0f, -1, false}, 0.25f, true, true, " -1", "25.00%"},
                          RefreshCase{{3, 3.5f, 120, false}, 1.0f / 3.0f, false, true, " 120", "33.33%"},
                          RefreshCase{{9, 4.5f, 0, true}, 1.0f, false, false, "MAX", "100.00%"},
                          RefreshCase{{9, 4.5f, -1, true}, 1.0f, false, false, "MAX", "100.00%"}}) {
        Panel().RefreshUpgradeUI(UpgradeInfo(UpgradeType::PlayerMoveSpeed, c.data.level, c.progress, c.data));
        EXPECT_EQ(row.adBtn->gameObject().activeSelf(), c.advert) << c.price;
        EXPECT_NE(row.goldBtn->gameObject().activeSelf(), c.advert) << c.price;
        EXPECT_EQ(row.goldBtn->IsInteractable(), c.goldTakesInput) << c.price;
        EXPECT_EQ(row.goldValue->text, c.price);
        // The bar and the percentage glide there in a fifth of a second.
        world->StepFrames(13);
        EXPECT_FLOAT_EQ(row.progress->value(), c.progress) << c.price;
        EXPECT_EQ(row.progressValue->text, c.percent);
    }
}

TEST_F(UpgradePanelTest, TheGoldButtonBuysTheLevelTakesThePriceAndShowsTheNext) {
    StartGame(true);
    SetGold(1000);
    Open();
    const std::string button = GoldButton("UpgradePlayer", "PlayerCapacity");
    Tap(button);
    EXPECT_EQ(ClickSounds(), 1);
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 1);
    EXPECT_EQ(Gold(), 980);
    Settle();
    EXPECT_EQ(Row(UpgradeType::PlayerCapacity).goldValue->text, " 150");
    EXPECT_EQ(Row(UpgradeType::PlayerCapacity).progressValue->text, "8.33%");
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));  // open for the next purchase
    EXPECT_EQ(BarManager::instance().bar()->player->capacity(), 3);
}

TEST_F(UpgradePanelTest, TooLittleGoldBuysNothing) {
    StartGame(true);
    SetGold(10);
    Open();
    LogCapture log;
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 0);
    EXPECT_EQ(Gold(), 10);
    Settle();
    EXPECT_EQ(Row(UpgradeType::PlayerCapacity).goldValue->text, " 20");
}

// A row at its last level takes no input: a tap on it gives no sound and buys nothing.
TEST_F(UpgradePanelTest, ARowAtMaxGivesNoSoundAndNoPurchase) {
    StartGame(true);
    SetGold(1000000);
    for (int i = 0; i < 12; ++i) Wines().UpgradePart(UpgradeType::PlayerCapacity);
    ASSERT_TRUE(Wines().GetUpgradeInfo(UpgradeType::PlayerCapacity)->upgradeData.isMax);
    Open();
    world->StepFrames(60);  // earlier sounds end
    const int gold = Gold();
    const int sounds = ClickSounds();
    UpgradeUI& row = Row(UpgradeType::PlayerCapacity);
    EXPECT_EQ(row.goldValue->text, "MAX");
    LogCapture log;
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    Panel().OnGoldBtnClicked(UpgradeType::PlayerCapacity);  // even reached directly
    EXPECT_EQ(ClickSounds(), sounds);
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 12);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(UpgradePanelTest, TheStaffTabShowsTheStaffListAndBack) {
    StartGame(true);
    Open();
    EXPECT_TRUE(Shown("Middle_0/UpgradePanel/UpgradePlayer"));
    EXPECT_FALSE(Shown("Middle_0/UpgradePanel/UpgradeWorker"));
    Tap(kStaffTab);
    EXPECT_FALSE(Shown("Middle_0/UpgradePanel/UpgradePlayer"));
    EXPECT_TRUE(Shown("Middle_0/UpgradePanel/UpgradeWorker"));
    EXPECT_TRUE(Panel().toggle_waiter->isOn());
    EXPECT_FALSE(Panel().toggle_player->isOn());
    EXPECT_GE(ClickSounds(), 1);
    SetGold(1000);
    Tap(GoldButton("UpgradeWorker", "WaiterCount"));
    EXPECT_EQ(Level(UpgradeType::WaiterCount), 1);
    Tap(kPlayerTab);
    EXPECT_TRUE(Shown("Middle_0/UpgradePanel/UpgradePlayer"));
    // Closed on the staff tab, it opens on the player tab again.
    Tap(kStaffTab);
    Tap(kClose);
    Settle();
    EXPECT_TRUE(Middle0().empty());
    EXPECT_FALSE(Panel().gameObject().activeSelf());
    Open();
    EXPECT_TRUE(Shown("Middle_0/UpgradePanel/UpgradePlayer"));
    EXPECT_TRUE(Panel().toggle_player->isOn());
    EXPECT_TRUE(Panel().upgradePlayer->vertical);
}

TEST_F(UpgradePanelTest, DuringUpgradePlayerTheHandPointsAtCapacityAndItsPressClosesFinishesAndBuys) {
    StartGame(true, GuideWith(1, 0).c_str());
    SetGold(100);
    ASSERT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Underway);
    LogCapture log;
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(29);
    EXPECT_FALSE(Panel().isGuiding());
    world->StepFrames(2);
    EXPECT_TRUE(Panel().isGuiding());
    EXPECT_TRUE(Shown("Middle_0/UpgradePanel/UpgradePlayer"));
    // The hand on capacity's gold button, the highlight around its row.
    platform::GameObject* hand = GuideManager::instance().handObj.get();
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->activeInHierarchy());
    EXPECT_EQ(hand->transform().parent(), &Row(UpgradeType::PlayerCapacity).goldBtn->transform());
    ASSERT_NE(GuideManager::instance().circleGuidance.get(), nullptr);
    EXPECT_EQ(GuideManager::instance().circleGuidance->target(),
              &Row(UpgradeType::PlayerCapacity).progress->transform().parent()->gameObject());
    for (const LogLine& line : log.lines) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_FALSE(Panel().isGuiding());
    EXPECT_FALSE(hand->activeInHierarchy());
    EXPECT_FALSE(GuideManager::instance().circleGuidance->isShown());
    EXPECT_TRUE(Middle0().empty());
    EXPECT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Finish);
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 1);
    Settle();
    EXPECT_FALSE(Panel().gameObject().activeSelf());
    // The purchase's refresh still reached the hidden panel.
    EXPECT_EQ(Row(UpgradeType::PlayerCapacity).goldValue->text, " 150");
}

TEST_F(UpgradePanelTest, DuringUpgradeWorkerItOpensOnTheStaffTabAtWaiterCount) {
    StartGame(true, GuideWith(2, 1).c_str());
    SetGold(1000);
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(40);
    EXPECT_TRUE(Shown("Middle_0/UpgradePanel/UpgradeWorker"));
    EXPECT_FALSE(Shown("Middle_0/UpgradePanel/UpgradePlayer"));
    EXPECT_TRUE(Panel().isGuiding());
    Tap(GoldButton("UpgradeWorker", "WaiterCount"));
    EXPECT_TRUE(Middle0().empty());
    EXPECT_EQ(Step(GuideDefine::UpgradeWorker), GuideState::Finish);
    EXPECT_EQ(Level(UpgradeType::WaiterCount), 1);
}

TEST_F(UpgradePanelTest, CapacityOutsideItsStepFinishesTheStepAndStaysOpen) {
    StartGame(true, GuideWith(0, 0).c_str());
    SetGold(100);
    Open();
    EXPECT_FALSE(Panel().isGuiding());
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
    EXPECT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Finish);
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 1);
}

TEST_F(UpgradePanelTest, OtherRowsNeverTouchTheGuide) {
    StartGame(true, GuideWith(1, 0).c_str());
    SetGold(1000);
    Open();
    Tap(GoldButton("UpgradePlayer", "PlayerMoveSpeed"));
    EXPECT_EQ(Level(UpgradeType::PlayerMoveSpeed), 1);
    EXPECT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Underway);
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
    world->StepFrames(30);
    EXPECT_TRUE(Panel().isGuiding());
    Panel().OnGoldBtnClicked(UpgradeType::PlayerCollectSpeed);
    EXPECT_EQ(Level(UpgradeType::PlayerCollectSpeed), 1);
    EXPECT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Underway);
    EXPECT_TRUE(Panel().isGuiding());
}

// Closed before the hand's half second is up: the hand does not appear over the bar afterwards.
TEST_F(UpgradePanelTest, ClosingBeforeTheHandAppearsCancelsIt) {
    StartGame(true, GuideWith(1, 0).c_str());
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(15);
    Tap(kClose);
    world->StepFrames(60);
    EXPECT_FALSE(Panel().isGuiding());
    ASSERT_NE(GuideManager::instance().circleGuidance.get(), nullptr);
    EXPECT_FALSE(GuideManager::instance().circleGuidance->isShown());
    EXPECT_TRUE(Middle0().empty());
    EXPECT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Underway);
}

// While the hand is up only the pointed button takes a press: the close button and the other tab under the veil
// do nothing, so the step cannot be left half done behind the panel's back.
TEST_F(UpgradePanelTest, WhileGuidedTheTabsTheOtherRowsAndCloseTakeNoPress) {
    StartGame(true, GuideWith(1, 0).c_str());
    SetGold(1000);
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(90);
    ASSERT_TRUE(Panel().isGuiding());
    Tap(GoldButton("UpgradePlayer", "PlayerCollectSpeed"));
    Tap(kStaffTab);
    Tap(kClose);
    Settle();
    EXPECT_EQ(Level(UpgradeType::PlayerCollectSpeed), 0);
    EXPECT_TRUE(Shown("Middle_0/UpgradePanel/UpgradePlayer"));
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
    EXPECT_EQ(Gold(), 1000);
    EXPECT_TRUE(Panel().isGuiding());
    // The hole is centred on the pointed button.
    const platform::Vector2 button = Centre(GoldButton("UpgradePlayer", "PlayerCapacity"));
    const platform::Vector4 centre = GuideManager::instance().circleGuidance->material->GetVector("_Center");
    const float scale = GuideManager::instance().circleGuidance->canvas->scaleFactor();
    EXPECT_NEAR(centre.x * scale, button.x, 1.0f);
    EXPECT_NEAR(centre.y * scale, button.y, 1.0f);
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_TRUE(Middle0().empty());
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 1);
}

// The step fell back to Ready under the hand (as a gold drop makes it): the pointed press still takes the hand, the
// veil and the panel away, and finishes the step with the purchase.
TEST_F(UpgradePanelTest, APointedPressAfterTheStepFellBackToReadyStillClosesEverything) {
    StartGame(true, GuideWith(1, 0).c_str());
    SetGold(100);
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(40);
    ASSERT_TRUE(Panel().isGuiding());
    GuideManager::instance().SetGuideState(GuideDefine::UpgradePlayer, GuideState::Ready);
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_FALSE(Panel().isGuiding());
    EXPECT_FALSE(GuideManager::instance().circleGuidance->isShown());
    EXPECT_FALSE(GuideManager::instance().handObj->activeInHierarchy());
    EXPECT_TRUE(Middle0().empty());
    EXPECT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Finish);
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 1);
}

// A pointed press that cannot buy (too little gold) closes the panel all the same, and leaves the step open: it
// is recorded done only with the level bought.
TEST_F(UpgradePanelTest, APointedPressWithTooLittleGoldClosesButDoesNotFinishTheStep) {
    StartGame(true, GuideWith(2, 1).c_str());
    // A record from before the gold fell (a gold change would have moved the step back to Ready).
    SetGold(100);
    GuideManager::instance().SetGuideState(GuideDefine::UpgradeWorker, GuideState::Underway);
    ASSERT_EQ(Step(GuideDefine::UpgradeWorker), GuideState::Underway);
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(40);
    ASSERT_TRUE(Panel().isGuiding());
    LogCapture log;
    Tap(GoldButton("UpgradeWorker", "WaiterCount"));
    EXPECT_FALSE(GuideManager::instance().circleGuidance->isShown());
    EXPECT_TRUE(Middle0().empty());
    EXPECT_EQ(Level(UpgradeType::WaiterCount), 0);
    EXPECT_EQ(Gold(), 100);
    EXPECT_EQ(Step(GuideDefine::UpgradeWorker), GuideState::Underway);
    // Without the hand the same press outside the step leaves it as it is too.
    GuideManager::instance().SetGuideState(GuideDefine::UpgradeWorker, GuideState::Ready);
    Settle();
    Open();
    ASSERT_FALSE(Panel().isGuiding());
    Tap(kStaffTab);
    Tap(GoldButton("UpgradeWorker", "WaiterCount"));
    EXPECT_EQ(Step(GuideDefine::UpgradeWorker), GuideState::Ready);
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
}

// A guided row whose button cannot be pressed (bought to the last level) gets no hand and no veil: the panel stays
// usable and closes with its own button.
TEST_F(UpgradePanelTest, NoHandOverAGuidedButtonThatCannotBePressed) {
    StartGame(true, GuideWith(0, 0).c_str());
    SetGold(1000000);
    for (int i = 0; i < 12; ++i) Wines().UpgradePart(UpgradeType::PlayerCapacity);
    ASSERT_TRUE(Wines().GetUpgradeInfo(UpgradeType::PlayerCapacity)->upgradeData.isMax);
    GuideManager::instance().SetGuideState(GuideDefine::UpgradePlayer, GuideState::Underway);
    ASSERT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Underway);
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(60);
    EXPECT_FALSE(Panel().isGuiding());
    EXPECT_FALSE(GuideManager::instance().circleGuidance->isShown());
    Tap(kClose);
    Settle();
    EXPECT_TRUE(Middle0().empty());
}

class UpgradeSwitchWithPanel : public UpgradePanelTest {
protected:
    void StandOnSwitch(bool on) {
        Bar& bar = *BarManager::instance().bar();
        platform::Vector3 at = bar.upgradeSwitch->transform().position();
        if (!on) at.x += 3;
        platform::NavMeshAgent* agent = bar.player->gameObject().GetComponent<platform::NavMeshAgent>();
        ASSERT_NE(agent, nullptr);
        agent->Warp(at);
        bar.player->transform().SetPosition(at);
    }
};

TEST_F(UpgradeSwitchWithPanel, OpensOncePerStayAndCloseButtonClosesIt) {
    StartGame(true);
    StandOnSwitch(true);
    world->StepFrames(62);
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
    Settle();
    Tap(kClose);
    world->StepFrames(120);
    EXPECT_TRUE(Middle0().empty());  // still on the switch: not again
    StandOnSwitch(false);
    world->StepFrames(5);
    StandOnSwitch(true);
    world->StepFrames(62);
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
}

// The door the started game gives the bar: up while this panel is on the Middle_0 stack, and a push there.
TEST_F(UpgradeSwitchWithPanel, TheGameGivesTheBarADoorOntoThisPanel) {
    StartGame(true);
    const UpgradePanelDoor& door = BarManager::instance().upgradePanelDoor();
    ASSERT_TRUE(door.isOpen);
    ASSERT_TRUE(door.open);
    EXPECT_FALSE(door.isOpen());
    door.open();
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
    EXPECT_TRUE(door.isOpen());
    Settle();
    Tap(kClose);
    Settle();
    EXPECT_FALSE(door.isOpen());
}

// Walking off and back on with the panel still up (a drag that began before it opened) leaves one panel, closed by
// one press.
TEST_F(UpgradeSwitchWithPanel, AnOpenPanelIsNotStackedOnItself) {
    StartGame(true);
    StandOnSwitch(true);
    world->StepFrames(62);
    StandOnSwitch(false);
    world->StepFrames(5);
    StandOnSwitch(true);
    world->StepFrames(120);
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
    Settle();
    Tap(kClose);
    Settle();
    EXPECT_TRUE(Middle0().empty());
    EXPECT_FALSE(Panel().gameObject().activeSelf());
}

}  // namespace upgradepaneltest
