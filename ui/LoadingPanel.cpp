// The loading bar.
#include "ui/LoadingPanel.h"

#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

void LoadingPanel::Awake() {
    InitUI();
    AddEvent();
}

void LoadingPanel::InitUI() {
    image_LodingPanel = Bind<platform::Image>("");
    image_bgImage = Bind<platform::Image>(kBgImagePath);
    slider_Slider = Bind<platform::Slider>(kSliderPath);
}

void LoadingPanel::AddEvent() {
    Messenger::AddListener<float>(EventDefine::LOADING, CallBackDelegate::Bind(this, &LoadingPanel::UpdateProgress));
}

void LoadingPanel::OnDestroy() {
    Messenger::RemoveListener<float>(EventDefine::LOADING, CallBackDelegate::Bind(this, &LoadingPanel::UpdateProgress));
    BasePanel::OnDestroy();
}

void LoadingPanel::UpdateProgress(float progress) {
    if (slider_Slider != nullptr) slider_Slider->SetValue(progress);
}

void LoadingPanel::OnEnter(const std::any&) {
    UpdateProgress(0);
    ShowAtOnce();
}

void LoadingPanel::OnPause() { HidePanelAnimation(); }
void LoadingPanel::OnResume() { ShowPanelAnimation(); }
void LoadingPanel::OnExit() { HideAtOnce(); }
