// The tips dialog as a player meets it: its texts in the language, the buttons a record asks for, a press closes
// it before its action runs, and the faults a hurried finger would find.
#include "ui/CommonTipsPanel.h"

#include <gtest/gtest.h>

#include "data/LocalizationManager.h"
#include "data/LocalizationText.h"
#include "framework/LogCapture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/Image.h"
#include "ui/PanelTestSupport.h"

namespace commontipspaneltest {

constexpr const char* kTips = "Front/CommonTipsPanel";
constexpr const char* kSure = "Front/CommonTipsPanel/content/Btns/SureBtn";
constexpr const char* kCancel = "Front/CommonTipsPanel/content/Btns/CancelBtn";

class CommonTipsPanelTest : public paneltest::PanelGameTest {
protected:
    CommonTipsPanel& Panel() {
        auto* panel = dynamic_cast<CommonTipsPanel*>(Panels().GetPanel(UIPanelType::CommonTipsPanel));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    void PushTips(CommonTipsPanelInfo info) {
        Push(UIPanelLayer::Front, UIPanelType::CommonTipsPanel, std::move(info));
        Settle();
    }
    static std::string TextOf(const LocalizationText* text) {
        return text != nullptr && text->text != nullptr ? text->text->text : "<none>";
    }
    std::vector<std::string> FrontStack() { return Panels().PanelNames(UIPanelLayer::Front); }
};

CommonTipsPanelInfo F3Record() {
    return CommonTipsPanelInfo(CommonTipsBgStyle::Style0, 900007, 930001, "{0}", -1, 900004, nullptr, nullptr);
}

TEST_F(CommonTipsPanelTest, TheRecordsConstructorKeepsOneBodyId) {
    const CommonTipsPanelInfo info(CommonTipsBgStyle::Style1, 1, 2, "<{0}>", 3, 4, nullptr, [] {});
    EXPECT_EQ(info.commonTipsBgStyle, CommonTipsBgStyle::Style1);
    EXPECT_EQ(info.titleId, 1);
    EXPECT_EQ(info.tipsId, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(info.tipsFormat, "<{0}>");
    EXPECT_EQ(info.sureId, 3);
    EXPECT_EQ(info.cancelId, 4);
    EXPECT_FALSE(info.sureAction);
    EXPECT_TRUE(info.cancelAction);
}

TEST_F(CommonTipsPanelTest, TextsAndButtonsFollowTheRecordInEitherLanguage) {
    struct LanguageCase {
        const char* device;
        const char* title;
        const char* body;
        const char* cancel;
    };
    for (LanguageCase c : {LanguageCase{"en", "Tips", "This is a test tip.", "Cancel"},
                           LanguageCase{"zh", "提示", "这是一条测试提示。", "取消"}}) {
        language = c.device;
        StartGame(false);
        PushTips(F3Record());
        CommonTipsPanel& panel = Panel();
        EXPECT_EQ(TextOf(panel.text_TitleText), c.title) << c.device;
        EXPECT_EQ(TextOf(panel.text_TipsText), c.body) << c.device;
        EXPECT_EQ(TextOf(panel.text_CancelText), c.cancel) << c.device;
        // Sure id -1: only the cancel button.
        EXPECT_FALSE(Shown(kSure)) << c.device;
        EXPECT_TRUE(Shown(kCancel)) << c.device;
        EXPECT_EQ(panel.bgImg->sprite, "commontipsbg/0");
        world.reset();
    }
}

TEST_F(CommonTipsPanelTest, TheStyleChoosesTheBackground) {
    StartGame(false);
    PushTips(CommonTipsPanelInfo(CommonTipsBgStyle::Style1, 900007, 930002, "{0}", 900005, 900003, nullptr, nullptr));
    EXPECT_EQ(Panel().bgImg->sprite, "commontipsbg/1");
    // Light words on the dark card, dark ones on the light card.
    const platform::Color onDark = Panel().text_TipsText->text->color;
    EXPECT_GT(onDark.r + onDark.g + onDark.b, 2.5f);
    EXPECT_EQ(Panel().text_TitleText->text->color, onDark);
    EXPECT_TRUE(Shown(kSure));
    EXPECT_TRUE(Shown(kCancel));
    Tap(kCancel);
    PushTips(F3Record());
    EXPECT_EQ(Panel().bgImg->sprite, "commontipsbg/0");
    const platform::Color onLight = Panel().text_TipsText->text->color;
    EXPECT_LT(onLight.r + onLight.g + onLight.b, 1.0f);
}

TEST_F(CommonTipsPanelTest, CancelPopsFrontThenRunsItsAction) {
    StartGame(false);
    std::vector<std::string> seen;
    CommonTipsPanelInfo info = F3Record();
    info.cancelAction = [&] {
        seen.push_back(FrontStack().empty() ? "closed" : "still open");
        seen.push_back(Panel().isShowing() ? "showing" : "going");
    };
    PushTips(info);
    Tap(kCancel);
    EXPECT_EQ(seen, (std::vector<std::string>{"closed", "going"}));
    Settle();
    EXPECT_FALSE(Panel().gameObject().activeSelf());
    // The main panel on its own layer heard nothing of it.
    EXPECT_EQ(Panels().PanelNames(UIPanelLayer::Middle_2), (std::vector<std::string>{"MainPanel"}));
    EXPECT_TRUE(Panels().GetPanel(UIPanelType::MainPanel)->gameObject().activeSelf());
}

TEST_F(CommonTipsPanelTest, WithoutActionsEitherButtonOnlyCloses) {
    StartGame(false);
    for (const char* button : {kSure, kCancel}) {
        PushTips(CommonTipsPanelInfo(CommonTipsBgStyle::Style0, 900007, 930002, "{0}", 900005, 900003, nullptr, nullptr));
        LogCapture log;
        Tap(button);
        EXPECT_TRUE(FrontStack().empty()) << button;
        EXPECT_TRUE(log.lines.empty()) << button;
        Settle();
    }
}

TEST_F(CommonTipsPanelTest, ATitleIdOfZeroKeepsTheTitleMinusOneHidesIt) {
    StartGame(false);
    PushTips(F3Record());
    Tap(kCancel);
    Settle();
    CommonTipsPanelInfo keep = F3Record();
    keep.titleId = 0;
    keep.tipsId = {930002};
    PushTips(keep);
    EXPECT_EQ(TextOf(Panel().text_TitleText), "Tips");
    EXPECT_EQ(TextOf(Panel().text_TipsText), "Do you want to continue the game?");
    Tap(kCancel);
    Settle();
    CommonTipsPanelInfo none = F3Record();
    none.titleId = -1;
    LogCapture log;
    PushTips(none);
    EXPECT_FALSE(Shown("Front/CommonTipsPanel/content/TitleText"));
    EXPECT_TRUE(log.lines.empty());  // no lookup of a missing text
}

TEST_F(CommonTipsPanelTest, AnEmptyBodyKeepsThePreviousOneAndFormatsJoinSeveral) {
    StartGame(false);
    CommonTipsPanelInfo two = F3Record();
    two.tipsId = {900005, 900003};
    two.tipsFormat = "{0} / {1}";
    PushTips(two);
    EXPECT_EQ(TextOf(Panel().text_TipsText), "Continue / Give up");
    Tap(kCancel);
    Settle();
    CommonTipsPanelInfo empty = F3Record();
    empty.tipsId.clear();
    PushTips(empty);
    EXPECT_EQ(TextOf(Panel().text_TipsText), "Continue / Give up");
}

TEST_F(CommonTipsPanelTest, SwitchingTheLanguageRefillsAnOpenDialogAtOnce) {
    StartGame(false);
    PushTips(F3Record());
    TapKey(platform::Key::F1);
    EXPECT_EQ(TextOf(Panel().text_TitleText), "提示");
    EXPECT_EQ(TextOf(Panel().text_CancelText), "取消");
    TapKey(platform::Key::F2);
    EXPECT_EQ(TextOf(Panel().text_TipsText), "This is a test tip.");
}

// The action opens the next dialog: the new one stays up, its own record answers its buttons.
TEST_F(CommonTipsPanelTest, AnActionThatOpensAnotherDialogLeavesItShown) {
    StartGame(false);
    int second = 0;
    CommonTipsPanelInfo first = F3Record();
    first.cancelAction = [&] {
        CommonTipsPanelInfo next(CommonTipsBgStyle::Style1, 900007, 930002, "{0}", 900005, -1,
                                 [&second] { ++second; }, nullptr);
        Push(UIPanelLayer::Front, UIPanelType::CommonTipsPanel, next);
    };
    PushTips(first);
    Tap(kCancel);
    Settle();
    EXPECT_EQ(FrontStack(), (std::vector<std::string>{"CommonTipsPanel"}));
    EXPECT_TRUE(Panel().gameObject().activeSelf());
    EXPECT_EQ(Panel().transform().localScale(), platform::Vector3::One());
    EXPECT_FALSE(Shown(kCancel));
    Tap(kSure);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(FrontStack().empty());
}

// A second press while the dialog pops out must neither close what lies below it on Front nor act twice.
TEST_F(CommonTipsPanelTest, APressWhilePoppingOutDoesNothing) {
    StartGame(false);
    Push(UIPanelLayer::Front, UIPanelType::LoadingPanel);
    int cancels = 0;
    CommonTipsPanelInfo info = F3Record();
    info.cancelAction = [&cancels] { ++cancels; };
    PushTips(info);
    const platform::Vector2 at = Centre(kCancel);
    PressAt(at);
    ReleaseAt(at);
    PressAt(at);
    ReleaseAt(at);
    Panel().OnCancelBtnClicked();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(FrontStack(), (std::vector<std::string>{"LoadingPanel"}));
}

// A press that starts on one button and ends on the other clicks neither.
TEST_F(CommonTipsPanelTest, APressSlidingFromOneButtonToTheOtherClicksNeither) {
    StartGame(false);
    int sure = 0, cancel = 0;
    PushTips(CommonTipsPanelInfo(CommonTipsBgStyle::Style1, 900007, 930002, "{0}", 900005, 900003,
                                 [&sure] { ++sure; }, [&cancel] { ++cancel; }));
    PressAt(Centre(kCancel));
    MoveTo(Centre(kSure));
    ReleaseAt(Centre(kSure));
    PressAt(Centre(kSure));
    ReleaseAt(Centre(kCancel));
    Settle();
    EXPECT_EQ(sure, 0);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(FrontStack(), (std::vector<std::string>{"CommonTipsPanel"}));
    // Back on the button it began on: that is a click.
    PressAt(Centre(kSure));
    MoveTo(Centre(kCancel));
    ReleaseAt(Centre(kSure));
    EXPECT_EQ(sure, 1);
}

TEST_F(CommonTipsPanelTest, ThePressesBesideTheCardAreTakenByTheVeil) {
    StartGame(false);
    int cancel = 0;
    CommonTipsPanelInfo info = F3Record();
    info.cancelAction = [&cancel] { ++cancel; };
    PushTips(info);
    EXPECT_TRUE(platform::IsPointerOverUI({540, 200}));
    Tap(kTips);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(FrontStack(), (std::vector<std::string>{"CommonTipsPanel"}));
}

}  // namespace commontipspaneltest
