// The heads-up display: the gold the player owns, kept up to date from "OWNED_GOLD_INFO" whether shown or not; the
// counter pops each time gold comes in. It also carries the toast that "SHOW_TOAST" puts over every panel.
#pragma once

#include <cstdint>

#include "ui/BasePanel.h"

namespace platform {
class Text;
}
class Toast;

class MainPanel : public BasePanel {
public:
    static constexpr const char* kGoldTextPath = "GoldInfo/value";
    static constexpr const char* kGoldInfoPath = "GoldInfo";
    static constexpr const char* kToastPath = "Toast";
    static constexpr float kGoldPopScale = 1.25f;
    static constexpr float kGoldPopSeconds = 0.25f;

    platform::Text* goldText = nullptr;
    platform::Transform* goldInfo = nullptr;  // the counter, which pops
    Toast* toast = nullptr;

    // Shows the amount abbreviated ("1.23K"); more than before pops the counter.
    void OwnedGoldInfo(std::int32_t amount);
    // The toast with the text of a language id.
    void ShowToast(std::int32_t languageId);

    void InitUI();
    void AddEvent();

    void Awake() override;
    void OnDestroy() override;
    void OnEnter(const std::any& obj) override;
    void OnPause() override;
    void OnResume() override;
    void OnExit() override;

private:
    void PopGold();

    std::int32_t shownGold_ = 0;
    bool hasShownGold_ = false;
};
