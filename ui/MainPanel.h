// The heads-up display: the gold the player owns, kept up to date from "OWNED_GOLD_INFO" whether shown or not.
#pragma once

#include <cstdint>

#include "ui/BasePanel.h"

namespace platform {
class Text;
}

class MainPanel : public BasePanel {
public:
    static constexpr const char* kGoldTextPath = "GoldInfo/value";

    platform::Text* goldText = nullptr;

    // Shows the amount abbreviated ("1.23K").
    void OwnedGoldInfo(std::int32_t amount);

    void InitUI();
    void AddEvent();

    void Awake() override;
    void OnDestroy() override;
    void OnEnter(const std::any& obj) override;
    void OnPause() override;
    void OnResume() override;
    void OnExit() override;
};
