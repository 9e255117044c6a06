// A wine station: workers in its pick-up area queue up and receive bottles of its wine, one per their
// collecting time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Tween.h"
#include "service/UnlockModel.h"

class Worker;
namespace platform {
class Transform;
}

class Wine : public UnlockModel {
public:
    void OnInit() override;            // makes the paused pulse of wineModel
    void OnUpdate() override;          // scan, then the bottle under way
    void UnlockObj(bool isInit) override;

    void ScanWorker();
    void EndWoring();
    // Bought in play: the unlock sound and the model popping up from nothing.
    void PopIn();

    void BindFields(platform::FieldBinder& binder) override;

    platform::Transform* wineModel = nullptr;
    platform::Transform* scangeCenter = nullptr;
    float scangeRadius = 1;
    platform::Tween workingTweener;
    std::vector<Worker*> workerQueue;
    Worker* targetWorker = nullptr;
    bool isOn = false;
    float timer = 0;

private:
    std::uint32_t workerMask_ = 0;
    std::vector<Worker*> inRange_;  // this frame's scan, reused
};
