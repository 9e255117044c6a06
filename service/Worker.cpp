// Workers: hiring, the tray, the upgrade values, the animation state and the progress bar.
#include "service/Worker.h"

#include "platform/ComponentRegistry.h"
#include "platform/NavMeshAgent.h"
#include "shell/GameConfiguration.h"

void Worker::Init() {
    isLocked = false;
    gameObject().SetActive(true);
    OnInit();
}

void Worker::OnUpdate() {
    if (isLocked) return;
    switch (workerState_) {
        case WorkerState::Idle: DoIdle(); break;
        case WorkerState::Walk: DoWalk(); break;
        case WorkerState::Dance: DoDance(); break;
    }
}

void Worker::DoWalk() {}
bool Worker::WineCountIsFull(std::int32_t) { return false; }
void Worker::GotWine(std::int32_t, platform::GameObject*) {}
void Worker::CutState(WorkerState workerState) { workerState_ = workerState; }

void Worker::SetCapacity(std::int32_t capacity) { capacity_ = capacity; }
void Worker::SetCollectSpeed(float collectSpeed) { collectSpeed_ = collectSpeed; }
void Worker::SetMoveSpeed(float moveSpeed) { moveSpeed_ = moveSpeed * GameConfig::baseWorkerMoveSpeed; }

bool Worker::GetWineById(std::int32_t, WineObjInfo& wineObjInfo) {
    wineObjInfo = WineObjInfo();
    return false;
}
void Worker::RefreshWinesLocalPos(std::size_t) {}
void Worker::WorkerProgress(bool, float, bool) {}

void Worker::BindFields(platform::FieldBinder& binder) {
    binder.Field("scangeRadius", scangeRadius);
    binder.Field("isLocked", isLocked);
    binder.Ref("trayObj", trayObj);
}
