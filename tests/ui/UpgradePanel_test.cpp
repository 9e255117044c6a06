// The upgrade panel in the shipped bar: its rows in type order, the two tabs, buying with gold, the last level,
// its part in the guide, and the upgrade switch that opens it.
#include "ui/UpgradePanel.h"

#include <gtest/gtest.h>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "data/LocalizationManager.h"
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
#include "ui/MainPanel.h"
#include "ui/PanelTestSupport.h"
#include "ui/Toast.h"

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
    // Sounds of an id playing now.
    static int Sounds(std::int32_t id) {
        int playing = 0;
        for (const Framework::SoundObject* sound : Framework::SoundSystem::instance().soundObjects())
            playing += sound->soundInfo.id == id ? 1 : 0;
        return playing;
    }
    Toast& TheToast() {
        auto* hud = dynamic_cast<MainPanel*>(Panels().GetPanel(UIPanelType::MainPanel));
        EXPECT_NE(hud, nullptr);
        EXPECT_NE(hud->toast, nullptr);
        return *hud->toast;
    }
    bool ToastShows(const std::string& text) {
        Toast& toast = TheToast();
        return toast.isShown() && toast.text != nullptr && toast.text->text == text;
    }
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

// What each row says about its level and the next one, in both languages, from the shipped tables.
TEST_F(UpgradePanelTest, RowTextsNameTheLevelAndWhatTheNextGives) {
    StartGame(true);
    struct TextCase {
        UpgradeType type;
        std::int32_t level;
        const char* levelEn;
        const char* nextEn;
        const char* levelZh;
        const char* nextZh;
    };
    const TextCase cases[] = {
        {UpgradeType::PlayerCapacity, 0, "Lv 1 -> 2", "2 -> 3 bottles", "等级 1 -> 2", "2 -> 3 瓶"},
        {UpgradeType::PlayerCapacity, 1, "Lv 2 -> 3", "3 -> 4 bottles", "等级 2 -> 3", "3 -> 4 瓶"},
        {UpgradeType::PlayerCollectSpeed, 1, "Lv 2 -> 3", "0.9 -> 0.8 s a bottle", "等级 2 -> 3", "0.9 -> 0.8 秒/瓶"},
        {UpgradeType::PlayerMoveSpeed, 0, "Lv 1 -> 2", "speed 2.5 -> 2.7", "等级 1 -> 2", "速度 2.5 -> 2.7"},
        {UpgradeType::WaiterCount, 0, "Lv 1 -> 2", "0 -> 1 waiters", "等级 1 -> 2", "0 -> 1 名服务员"},
        {UpgradeType::WaiterMoveSpeed, 1, "Lv 2 -> 3", "speed 1.65 -> 1.8", "等级 2 -> 3", "速度 1.65 -> 1.8"},
        {UpgradeType::CashierCount, 2, "Lv 3 Max", "2 cashiers", "等级 3 已满级", "2 名收银员"},
        {UpgradeType::WaiterCapacity, 4, "Lv 5 Max", "5 bottles", "等级 5 已满级", "5 瓶"},
    };
    for (const TextCase& c : cases) {
        const UpgradeData data = DataManager::instance().GetUpgradeData(c.type, c.level);
        LocalizationManager::CutLanguageType(LanguageType::English);
        EXPECT_EQ(UpgradeUI::LevelText(c.level, data.isMax), c.levelEn) << EnumName(c.type) << " " << c.level;
        EXPECT_EQ(UpgradeUI::NextText(c.type, c.level, data), c.nextEn) << EnumName(c.type) << " " << c.level;
        LocalizationManager::CutLanguageType(LanguageType::Chinese);
        EXPECT_EQ(UpgradeUI::LevelText(c.level, data.isMax), c.levelZh) << EnumName(c.type) << " " << c.level;
        EXPECT_EQ(UpgradeUI::NextText(c.type, c.level, data), c.nextZh) << EnumName(c.type) << " " << c.level;
    }
}

// The row on screen follows its purchases and the language.
TEST_F(UpgradePanelTest, ARowShowsItsLevelAndNextAndFollowsTheLanguage) {
    StartGame(true);
    SetGold(1000);
    Open();
    UpgradeUI& row = Row(UpgradeType::PlayerCapacity);
    ASSERT_NE(row.levelText, nullptr);
    ASSERT_NE(row.nextText, nullptr);
    EXPECT_EQ(row.levelText->text, "Lv 1 -> 2");
    EXPECT_EQ(row.nextText->text, "2 -> 3 bottles");
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_EQ(row.levelText->text, "Lv 2 -> 3");
    EXPECT_EQ(row.nextText->text, "3 -> 4 bottles");
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    EXPECT_EQ(row.levelText->text, "等级 2 -> 3");
    EXPECT_EQ(row.nextText->text, "3 -> 4 瓶");
}

// A price beyond the gold looks it: red on a greyed button that still takes the press (to say why it buys nothing);
// gold coming in or going out redraws it at once.
TEST_F(UpgradePanelTest, APriceBeyondTheGoldLooksShortUntilTheGoldCoversIt) {
    StartGame(true);
    Open();
    UpgradeUI& row = Row(UpgradeType::PlayerCapacity);  // 20 at level 0
    ASSERT_NE(row.goldImage, nullptr);
    SetGold(5000);
    const platform::Color price = row.goldValue->color;
    const platform::Color face = row.goldImage->color;
    EXPECT_NE(price, UpgradeUI::kShortPriceColor);
    struct GoldCase {
        int gold;
        bool looksShort;
    };
    for (GoldCase c : {GoldCase{0, true}, GoldCase{19, true}, GoldCase{20, false}, GoldCase{5000, false},
                       GoldCase{10, true}}) {
        SetGold(c.gold);
        EXPECT_EQ(row.looksShort(), c.looksShort) << c.gold;
        EXPECT_EQ(row.goldValue->color, c.looksShort ? UpgradeUI::kShortPriceColor : price) << c.gold;
        EXPECT_EQ(row.goldImage->color, c.looksShort ? UpgradeUI::kShortButtonColor : face) << c.gold;
        EXPECT_TRUE(row.goldBtn->IsInteractable()) << c.gold;
        EXPECT_EQ(row.goldValue->text, " 20") << c.gold;
    }
    // Every row against 100 gold: capacity's 20 and the two speeds' 100 are covered, the staff's prices are not.
    SetGold(100);
    for (const auto& [type, ui] : Panel().upgradeUIs) {
        const bool covered = type == UpgradeType::PlayerCapacity || type == UpgradeType::PlayerCollectSpeed ||
                             type == UpgradeType::PlayerMoveSpeed;
        EXPECT_EQ(ui.looksShort(), !covered) << EnumName(type);
    }
    // Neither the last level nor an advert row is ever short.
    struct RowCase {
        UpgradeData data;
        bool affordable;
    };
    for (RowCase c : {RowCase{{0, 1, 20, false}, false}, RowCase{{0, 1, 0, true}, true},
                      RowCase{{0, 1, -1, false}, true}, RowCase{{0, 1, 10, false}, true}}) {
        EXPECT_EQ(UpgradeUI::Affordable(c.data, 10), c.affordable) << c.data.upgradeGold << " " << c.data.isMax;
    }
}

// A press on a price beyond the gold buzzes, says so in a toast over the panel and changes nothing; the toast is
// gone again a moment later.
TEST_F(UpgradePanelTest, APressWithTooLittleGoldIsRefusedWithABuzzAndAToast) {
    StartGame(true);
    SetGold(10);
    Open();
    world->StepFrames(60);  // the tab's click has ended
    LogCapture log;
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_EQ(Sounds(SoundDefine::REFUSE), 1);
    EXPECT_EQ(Sounds(SoundDefine::ON_CLICK), 0);
    EXPECT_EQ(Sounds(SoundDefine::LEVEL_UP), 0);
    EXPECT_TRUE(ToastShows("Not enough gold"));
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 0);
    EXPECT_EQ(Gold(), 10);
    EXPECT_EQ(Middle0(), (std::vector<std::string>{"UpgradePanel"}));
    for (const LogLine& line : log.lines) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    world->StepFrames(60);
    EXPECT_TRUE(TheToast().isShown());  // still readable after a second
    world->StepFrames(40);
    EXPECT_FALSE(TheToast().isShown());
    // In the other language the toast says it in that language.
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_TRUE(ToastShows("金币不足"));
}

// A purchase chimes and flashes its row, which then fades back to its own colour.
TEST_F(UpgradePanelTest, APurchaseChimesAndFlashesItsRow) {
    StartGame(true);
    SetGold(1000);
    Open();
    UpgradeUI& row = Row(UpgradeType::PlayerMoveSpeed);
    ASSERT_NE(row.rowImage, nullptr);
    const platform::Color ground = row.rowImage->color;
    Tap(GoldButton("UpgradePlayer", "PlayerMoveSpeed"));
    EXPECT_EQ(Level(UpgradeType::PlayerMoveSpeed), 1);
    EXPECT_EQ(Sounds(SoundDefine::LEVEL_UP), 1);
    EXPECT_EQ(Sounds(SoundDefine::REFUSE), 0);
    EXPECT_NE(row.rowImage->color, ground);
    EXPECT_FALSE(TheToast().isShown());
    world->StepFrames(40);
    EXPECT_EQ(row.rowImage->color, ground);
    // The other rows did not flash.
    EXPECT_EQ(Row(UpgradeType::PlayerCapacity).rowImage->color, ground);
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

// The pointed press with too little gold is refused like any other (a buzz and the toast, which stays over the bar
// as the panel closes), and buys nothing.
TEST_F(UpgradePanelTest, APointedPressWithTooLittleGoldIsRefusedAsTheHandGoes) {
    StartGame(true, GuideWith(1, 0).c_str());
    SetGold(5);
    GuideManager::instance().SetGuideState(GuideDefine::UpgradePlayer, GuideState::Underway);
    Push(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    world->StepFrames(40);
    ASSERT_TRUE(Panel().isGuiding());
    Tap(GoldButton("UpgradePlayer", "PlayerCapacity"));
    EXPECT_EQ(Sounds(SoundDefine::REFUSE), 1);
    EXPECT_TRUE(ToastShows("Not enough gold"));
    EXPECT_FALSE(Panel().isGuiding());
    EXPECT_TRUE(Middle0().empty());
    Settle();
    EXPECT_TRUE(TheToast().isShown());
    EXPECT_EQ(Level(UpgradeType::PlayerCapacity), 0);
    EXPECT_EQ(Gold(), 5);
    EXPECT_EQ(Step(GuideDefine::UpgradePlayer), GuideState::Underway);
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
