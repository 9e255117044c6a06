// A bare panel with the usual pop-in and pop-out; no panel name refers to it, it is there to try a template with.
#pragma once

#include "ui/BasePanel.h"

class TestPanel : public BasePanel {
public:
    void OnEnter(const std::any& obj) override;
    void OnPause() override;
    void OnResume() override;
    void OnExit() override;
};
