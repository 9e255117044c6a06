// The tips dialog.
#include "ui/CommonTipsPanel.h"

#include <utility>

#include "data/LocalizationText.h"
#include "framework/SpritesManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Image.h"
#include "ui/UIPanelManager.h"

CommonTipsPanelInfo::CommonTipsPanelInfo(CommonTipsBgStyle commonTipsBgStyle, std::int32_t titleId,
                                         std::int32_t tipsId, std::string tipsFormat, std::int32_t sureId,
                                         std::int32_t cancelId, std::function<void()> sureAction,
                                         std::function<void()> cancelAction)
    : commonTipsBgStyle(commonTipsBgStyle),
      titleId(titleId),
      tipsId{tipsId},
      tipsFormat(std::move(tipsFormat)),
      sureId(sureId),
      cancelId(cancelId),
      sureAction(std::move(sureAction)),
      cancelAction(std::move(cancelAction)) {}

namespace {
// The words are written in the colour that reads on the style's background: dark on the light card, light on the
// dark one.
platform::Color TipsInkOf(CommonTipsBgStyle style) {
    return style == CommonTipsBgStyle::Style1 ? platform::Color(1.0f, 0.965f, 0.89f) : platform::Color(0.353f, 0.204f, 0.078f);
}
}  // namespace

void CommonTipsPanel::Awake() {
    InitUI();
    AddEvent();
}

void CommonTipsPanel::InitUI() {
    contentSizeFitter = Bind<platform::ContentSizeFitter>(kContentPath);
    verticalLayoutGroup = Bind<platform::VerticalLayoutGroup>(kContentPath);
    bgImg = Bind<platform::Image>(kContentPath);
    text_TitleText = Bind<LocalizationText>(kTitlePath);
    text_TipsText = Bind<LocalizationText>(kTipsPath);
    button_SureBtn = Bind<platform::Button>(kSureBtnPath);
    text_SureText = Bind<LocalizationText>(kSureTextPath);
    button_CancelBtn = Bind<platform::Button>(kCancelBtnPath);
    text_CancelText = Bind<LocalizationText>(kCancelTextPath);
}

void CommonTipsPanel::AddEvent() {
    if (button_SureBtn != nullptr) button_SureBtn->onClick.AddListener([this] { OnSureBtnClicked(); });
    if (button_CancelBtn != nullptr) button_CancelBtn->onClick.AddListener([this] { OnCancelBtnClicked(); });
}

void CommonTipsPanel::OnEnter(const std::any& obj) {
    const auto* info = std::any_cast<CommonTipsPanelInfo>(&obj);
    if (info != nullptr) commonTipsPanelInfo = *info;
    else commonTipsPanelInfo.reset();
    SetPanelUI();
    ShowPanelAnimation();
}

void CommonTipsPanel::SetPanelUI() {
    if (!commonTipsPanelInfo) return;
    const CommonTipsPanelInfo& info = *commonTipsPanelInfo;
    SpritesManager::GetCommonTipsBg(bgImg, static_cast<int>(info.commonTipsBgStyle));
    for (const LocalizationText* words : {text_TitleText, text_TipsText}) {
        if (words != nullptr && words->text != nullptr) words->text->color = TipsInkOf(info.commonTipsBgStyle);
    }
    if (text_TitleText != nullptr) {
        // -1 is the record's "no title": the line goes rather than showing a missing text.
        text_TitleText->gameObject().SetActive(info.titleId != -1);
        if (info.titleId != -1) text_TitleText->SetId(info.titleId);
    }
    if (text_TipsText != nullptr && !info.tipsId.empty()) text_TipsText->SetId(info.tipsId, info.tipsFormat);
    const auto showButton = [](platform::Button* button, LocalizationText* label, std::int32_t id) {
        if (button == nullptr) return;
        if (id != -1 && label != nullptr) label->SetId(id);
        button->gameObject().SetActive(id != -1);
    };
    showButton(button_SureBtn, text_SureText, info.sureId);
    showButton(button_CancelBtn, text_CancelText, info.cancelId);
}

void CommonTipsPanel::OnSureBtnClicked() { CloseThenRun(&CommonTipsPanelInfo::sureAction); }

void CommonTipsPanel::OnCancelBtnClicked() { CloseThenRun(&CommonTipsPanelInfo::cancelAction); }

void CommonTipsPanel::CloseThenRun(const std::function<void()> CommonTipsPanelInfo::*action) {
    // A second press while the dialog pops out would close whatever lies below it on Front.
    if (!isShowing()) return;
    // A copy: the action may push another dialog, which replaces the record it came from.
    std::function<void()> run = commonTipsPanelInfo ? (*commonTipsPanelInfo).*action : std::function<void()>{};
    UIPanelManager::instance().PopPanel(UIPanelLayer::Front);
    if (run) run();
}

void CommonTipsPanel::OnPause() { HidePanelAnimation(); }
void CommonTipsPanel::OnResume() { ShowPanelAnimation(); }
void CommonTipsPanel::OnExit() { HidePanelAnimation(); }
