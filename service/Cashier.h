// A cashier: a hired gold collector standing beside the gold boxes.
#pragma once

#include "platform/Component.h"
#include "platform/GameObject.h"

// Hiring is what the upgrades and the bar's set-up call; the gold scan comes with the gold boxes.
class Cashier : public platform::Component {
public:
    // Hires the cashier: no longer locked, its object active, then OnInit.
    void Init() {
        isLocked = false;
        gameObject().SetActive(true);
        OnInit();
    }
    // Nothing to set up in the base.
    virtual void OnInit() {}

    bool isLocked = true;    // scene setting: not hired yet
    float scangeRadius = 2;  // scene setting: reach of the gold scan
};
