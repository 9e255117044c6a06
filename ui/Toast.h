// A short message over everything else: it pops up, stays a moment, fades out and hides itself. A newer message
// takes over from one still showing.
#pragma once

#include <string>

#include "platform/core/Tween.h"
#include "platform/scene/Component.h"

namespace platform {
class CanvasGroup;
class Text;
}  // namespace platform

class Toast : public platform::Component {
public:
    static constexpr const char* kTextPath = "text";
    static constexpr float kPopSeconds = 0.15f;
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.5f;

    platform::Text* text = nullptr;          // the child "text"
    platform::CanvasGroup* group = nullptr;  // on the toast's own object; fades it

    void Show(const std::string& message);
    // Shown now (until the fade has ended).
    bool isShown() const;

    void Awake() override;
    void OnDestroy() override;

private:
    platform::Sequence life_;
};
