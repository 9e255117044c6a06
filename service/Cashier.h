// A cashier: a hired gold collector standing beside the gold boxes.
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace platform {
class Collider;
class FieldBinder;
}  // namespace platform

class Cashier : public platform::Component {
public:
    // Hires the cashier: no longer locked, its object active, then OnInit.
    void Init();
    virtual void OnInit() {}
    // Every box within reach that holds gold is emptied.
    void ScanGold();

    void BindFields(platform::FieldBinder& binder) override;

    bool isLocked = true;    // scene setting: not hired yet
    float scangeRadius = 2;  // scene setting: reach of the gold scan

private:
    std::uint32_t goldMask_ = 0;  // the game's layer bit, found once
    std::vector<platform::Collider*> scanned_;  // reused by every scan
};
