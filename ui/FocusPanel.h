// A panel that can be worked without a pointer: its controls are walked by a FocusNavigator, and Back (Escape, a
// pad's B) is its own to answer.
#pragma once

#include "ui/BasePanel.h"
#include "ui/FocusNavigator.h"

class FocusPanel : public BasePanel {
public:
    FocusNavigator& navigator() { return navigator_; }
    // Escape, or a pad's B.
    virtual void OnBack() = 0;

    // The usual life on the stack, with the focus's frame back on its control when shown again.
    void OnEnter(const std::any& obj) override;
    void OnPause() override;
    void OnResume() override;
    void OnExit() override;

protected:
    FocusNavigator navigator_;
};
