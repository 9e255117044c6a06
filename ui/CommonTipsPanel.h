// The general dialog: a background style, a title, a body made of language texts and up to two buttons, each
// closing the dialog (it pops the layer Front) and then running its action.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/BasePanel.h"

namespace platform {
class Button;
class ContentSizeFitter;
class Image;
class VerticalLayoutGroup;
}  // namespace platform

class LocalizationText;

enum class CommonTipsBgStyle : std::int32_t { Style0 = 0, Style1 = 1 };

// What a push of "CommonTipsPanel" shows.
class CommonTipsPanelInfo {
public:
    // One body text: tipsId is kept as an array of that one id.
    CommonTipsPanelInfo(CommonTipsBgStyle commonTipsBgStyle, std::int32_t titleId, std::int32_t tipsId,
                        std::string tipsFormat, std::int32_t sureId, std::int32_t cancelId,
                        std::function<void()> sureAction, std::function<void()> cancelAction);

    CommonTipsBgStyle commonTipsBgStyle = CommonTipsBgStyle::Style0;
    std::int32_t titleId = -1;         // -1: no title
    std::vector<std::int32_t> tipsId;  // the body's texts, in the order of the format's placeholders
    std::string tipsFormat;
    std::int32_t sureId = -1;    // -1 hides the confirm button
    std::int32_t cancelId = -1;  // -1 hides the cancel button
    std::function<void()> sureAction;
    std::function<void()> cancelAction;
};

class CommonTipsPanel : public BasePanel {
public:
    static constexpr const char* kContentPath = "content";
    static constexpr const char* kTitlePath = "content/TitleText";
    static constexpr const char* kTipsPath = "content/TipsText";
    static constexpr const char* kSureBtnPath = "content/Btns/SureBtn";
    static constexpr const char* kSureTextPath = "content/Btns/SureBtn/SureText";
    static constexpr const char* kCancelBtnPath = "content/Btns/CancelBtn";
    static constexpr const char* kCancelTextPath = "content/Btns/CancelBtn/CancelText";

    platform::ContentSizeFitter* contentSizeFitter = nullptr;
    platform::VerticalLayoutGroup* verticalLayoutGroup = nullptr;
    platform::Image* bgImg = nullptr;
    LocalizationText* text_TitleText = nullptr;
    LocalizationText* text_TipsText = nullptr;
    platform::Button* button_SureBtn = nullptr;
    LocalizationText* text_SureText = nullptr;
    platform::Button* button_CancelBtn = nullptr;
    LocalizationText* text_CancelText = nullptr;
    // The record of the latest push; empty when that push brought none.
    std::optional<CommonTipsPanelInfo> commonTipsPanelInfo;

    void SetPanelUI();
    void OnSureBtnClicked();
    void OnCancelBtnClicked();

    void InitUI();
    void AddEvent();

    void Awake() override;
    void OnEnter(const std::any& obj) override;
    void OnPause() override;
    void OnResume() override;
    void OnExit() override;

private:
    // Closes the dialog, then runs the action the record had when the button was pressed.
    void CloseThenRun(const std::function<void()> CommonTipsPanelInfo::*action);
};
