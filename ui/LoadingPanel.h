// A progress bar driven by the message "LOADING"; shown and hidden at once rather than popped.
#pragma once

#include "ui/BasePanel.h"

namespace platform {
class Image;
class Slider;
}  // namespace platform

class LoadingPanel : public BasePanel {
public:
    static constexpr const char* kBgImagePath = "bgImage";
    static constexpr const char* kSliderPath = "bgImage/Slider";

    platform::Image* image_LodingPanel = nullptr;
    platform::Image* image_bgImage = nullptr;
    platform::Slider* slider_Slider = nullptr;

    void UpdateProgress(float progress);

    void InitUI();
    void AddEvent();

    void Awake() override;
    void OnDestroy() override;
    void OnEnter(const std::any& obj) override;
    void OnPause() override;
    void OnResume() override;
    void OnExit() override;
};
