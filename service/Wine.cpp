// Wine stations: the queue of workers in the pick-up area and the bottle under way.
#include "service/Wine.h"

#include <algorithm>

#include "bar/BarManager.h"
#include "framework/SoundSystem.h"
#include "framework/TimeUtils.h"
#include "platform/core/Ease.h"
#include "platform/scene/Object.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "service/PropSystem.h"
#include "service/Worker.h"

namespace {

constexpr float kWinePulseScale = 1.1f;
constexpr float kWinePulseSeconds = 0.2f;
constexpr float kWineUnlockPopSeconds = 0.5f;

}  // namespace

void Wine::OnInit() {
    // An active tween is kept, so a repeated call does not stack a second one on the model. It is
    // made paused and ScanWorker starts it.
    if (wineModel == nullptr || workingTweener.IsActive()) return;
    platform::Transform* model = wineModel;
    workingTweener = platform::Tweens::To([model] { return model->localScale(); },
                                          [model](platform::Vector3 s) { model->SetLocalScale(s); },
                                          platform::Vector3{kWinePulseScale, kWinePulseScale, kWinePulseScale},
                                          kWinePulseSeconds)
                         .SetEase(platform::Ease::Linear)
                         .SetLoops(-1, platform::LoopType::Restart)
                         .SetAutoKill(false)
                         .SetTarget(model)
                         .Pause();
}

void Wine::OnUpdate() {
    if (isLocked) return;
    ScanWorker();
    if (!isOn || workerQueue.empty()) return;

    timer += platform::Time::deltaTime();
    Worker* front = workerQueue.front();
    if (targetWorker != nullptr && targetWorker != front) {
        // The next in the queue takes over the bottle under way.
        targetWorker->WorkerProgress(false, 0, true);
        targetWorker = front;
    } else if (targetWorker == nullptr) {
        targetWorker = front;
    }

    const float collectSpeed = targetWorker->collectSpeed();
    targetWorker->WorkerProgress(true, collectSpeed > 0 ? timer / collectSpeed : 1.0f, true);
    // Frame times summed in floats fall a hair short of a whole count: the same slack as the bar's other timers.
    if (timer + TimeUtils::frameTimerSlack < collectSpeed) return;

    timer = 0;
    targetWorker->WorkerProgress(false, 0, true);
    PropSystem* props = BarManager::HasInstance() ? BarManager::instance().propSystem() : nullptr;
    platform::GameObject* bottle = props != nullptr ? props->GetWine(TemplateId) : nullptr;
    if (bottle != nullptr) targetWorker->GotWine(TemplateId, bottle);
}

void Wine::UnlockObj(bool isInit) {
    UnlockModel::UnlockObj(isInit);
    gameObject().SetActive(true);
    if (!isInit) PopIn();
}

void Wine::PopIn() {
    Framework::SoundSystem::instance().Play(SoundDefine::UNLOCK);
    if (wineModel == nullptr) return;
    // Only the model grows: the station and its pick-up area stand where they are from the first frame.
    wineModel->SetLocalScale(platform::Vector3::Zero());
    platform::Ref<Wine> self(this);
    platform::Tweens::To([self] { return self && self->wineModel ? self->wineModel->localScale() : platform::Vector3::One(); },
                         [self](platform::Vector3 scale) {
                             // A worker's pulse, once started, owns the model's scale.
                             if (self && self->wineModel && !self->isOn) self->wineModel->SetLocalScale(scale);
                         },
                         platform::Vector3::One(), kWineUnlockPopSeconds)
        .SetEase(platform::Ease::OutBack)
        .SetTarget(this);
}

void Wine::ScanWorker() {
    // Layer numbers belong to the game, so the mask is kept per station rather than per process.
    if (workerMask_ == 0) workerMask_ = platform::LayerMask::GetMask({"Player", "Waiter"});
    const platform::Transform& center = scangeCenter != nullptr ? *scangeCenter : transform();
    inRange_.clear();
    for (platform::Collider* collider : platform::Physics::OverlapSphere(center.position(), scangeRadius, workerMask_)) {
        Worker* worker = collider->gameObject().GetComponentInParent<Worker>();
        // A worker that needs no more of this wine counts as out of range, so the erase below
        // drops it and the next in the queue is served.
        if (worker == nullptr || worker->WineCountIsFull(TemplateId)) continue;
        // A worker with several colliders in the area is hit more than once but must be listed
        // once.
        if (std::find(inRange_.begin(), inRange_.end(), worker) != inRange_.end()) continue;
        inRange_.push_back(worker);
        // Newcomers join at the back and those already queued keep their place, so service follows
        // arrival.
        if (std::find(workerQueue.begin(), workerQueue.end(), worker) == workerQueue.end()) workerQueue.push_back(worker);
    }
    // Whoever left the area loses its place and rejoins at the back. Pointers are only compared
    // here, not followed.
    std::erase_if(workerQueue, [this](Worker* worker) {
        return std::find(inRange_.begin(), inRange_.end(), worker) == inRange_.end();
    });

    if (!workerQueue.empty()) {
        // Only the change from empty to occupied resets the timer; a second worker joining does
        // not cost the first its progress.
        if (!isOn) {
            timer = 0;
            isOn = true;
            workingTweener.Restart();
        }
    } else if (isOn) {
        EndWoring();
    }
}

void Wine::EndWoring() {
    timer = 0;
    isOn = false;
    workingTweener.Pause();
    transform().SetLocalScale(platform::Vector3::One());
    if (targetWorker != nullptr) targetWorker->WorkerProgress(false, 0, true);
}

void Wine::BindFields(platform::FieldBinder& binder) {
    UnlockModel::BindFields(binder);
    binder.Ref("wineModel", wineModel);
    binder.Ref("scangeCenter", scangeCenter);
    binder.Field("scangeRadius", scangeRadius);
}
