// Workers: hiring, the tray, the upgrade values, the animation state and the progress bar.
#include "service/Worker.h"

#include <string>

#include "bar/BarManager.h"
#include "data/GameConfiguration.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/ui/Text.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Slider.h"

namespace {

// Holds what the tray carriers have in common: finding their components, switching animation state
// and keeping the bottles in order. The tray rests on two lists that work together: wineObjInfos
// holds the occupied spots from bottom to top, and winesLocalPos the free ones, next used first.
// Taking a bottle closes the gap and gives the top spot back to the free list. Init must run
// before the animator is driven, since it finds the animator and the parameter ids.
constexpr const char* kWorkerProgressPath = "Canvas/progress";
constexpr const char* kWorkerProgressValuePath = "Canvas/progress/progressValue";

// Gives null both when the path has no child and when the child lacks the component; the methods
// that use the bar and its text test for that.
template <typename T>
T* WorkerFindChildComponent(const platform::Transform& root, const char* path) {
    platform::Transform* child = root.Find(path);
    return child != nullptr ? child->gameObject().GetComponent<T>() : nullptr;
}

void WorkerSetShown(platform::GameObject& object, bool shown) {
    if (object.activeSelf() != shown) object.SetActive(shown);
}

}  // namespace

void Worker::Init() {
    isLocked = false;
    gameObject().SetActive(true);

    animator = gameObject().GetComponentInChildren<platform::Animator>(true);
    isIdleId = platform::Animator::StringToHash("IsIdle");
    isWalkId = platform::Animator::StringToHash("IsWalk");
    isDanceId = platform::Animator::StringToHash("IsDance");
    behaviorBlendId = platform::Animator::StringToHash("BehaviorBlend");

    agent = gameObject().GetComponent<platform::NavMeshAgent>();
    progress = WorkerFindChildComponent<platform::Slider>(transform(), kWorkerProgressPath);
    progressValue = WorkerFindChildComponent<platform::Text>(transform(), kWorkerProgressValuePath);

    // Comes last so that the kind's own setup can already use the animator, the agent and the
    // progress bar.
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

void Worker::DoWalk() {
    BarManager* manager = progress != nullptr ? BarManager::Existing() : nullptr;
    if (manager == nullptr) return;
    const platform::Camera* camera = manager->mainCamera();
    if (camera == nullptr) return;
    progress->transform().LookAt(camera->transform().position());
}

bool Worker::WineCountIsFull(std::int32_t) { return false; }

void Worker::GotWine(std::int32_t, platform::GameObject*) { RefreshProgressText(); }

void Worker::CutState(WorkerState workerState) {
    // Setting the same trigger again would restart the animation request. As workerState_ starts
    // as Idle, a first call with Idle fires nothing.
    if (workerState == workerState_) return;
    if (animator != nullptr) {
        switch (workerState) {
            case WorkerState::Dance: animator->SetTrigger(isDanceId); break;
            case WorkerState::Walk: animator->SetTrigger(isWalkId); break;
            case WorkerState::Idle: animator->SetTrigger(isIdleId); break;
        }
    }
    // Stored even without an animator, so OnUpdate still picks the right handler.
    workerState_ = workerState;
}

void Worker::SetCapacity(std::int32_t capacity) { capacity_ = capacity; }
void Worker::SetCollectSpeed(float collectSpeed) { collectSpeed_ = collectSpeed; }

void Worker::SetMoveSpeed(float moveSpeed) {
    moveSpeed_ = moveSpeed * GameConfig::baseWorkerMoveSpeed;
    // The speed may be set before Init has looked up the agent, so it is fetched here when still
    // null.
    if (agent == nullptr) agent = gameObject().GetComponent<platform::NavMeshAgent>();
    if (agent != nullptr) agent->speed = moveSpeed_;
}

bool Worker::GetWineById(std::int32_t wineId, WineObjInfo& wineObjInfo) {
    // Counts down from the top; the test runs before the decrement, so the unsigned index ends
    // cleanly at 0 and an empty tray skips the loop.
    for (std::size_t i = wineObjInfos.size(); i-- > 0;) {
        if (wineObjInfos[i].id != wineId) continue;
        // Copied out first, because closing the gap overwrites or removes this record. The bottle
        // object itself stays a child of the tray until the caller moves it.
        wineObjInfo = wineObjInfos[i];
        RefreshWinesLocalPos(i);
        if (wineObjInfos.empty()) {
            SetBehaviorBlend(0);
            ShowTray(false);
        }
        return true;
    }
    wineObjInfo = WineObjInfo();
    return false;
}

void Worker::RefreshWinesLocalPos(std::size_t index) {
    if (index >= wineObjInfos.size()) return;
    // Only id and obj move down; each localPos stays with its slot. With bottles A, B, C on spots
    // 0, 1, 2 and index 0, B goes to spot 0, C to spot 1, and spot 2 becomes free.
    for (std::size_t j = index; j + 1 < wineObjInfos.size(); ++j) {
        wineObjInfos[j].id = wineObjInfos[j + 1].id;
        wineObjInfos[j].obj = wineObjInfos[j + 1].obj;
        if (wineObjInfos[j].obj != nullptr) wineObjInfos[j].obj->transform().SetLocalPosition(wineObjInfos[j].localPos);
    }
    // The topmost spot is the one freed, and the next one used.
    winesLocalPos.insert(winesLocalPos.begin(), wineObjInfos.back().localPos);
    // By now the last record is either the removed bottle or a duplicate of the one moved down, so
    // dropping it loses nothing.
    wineObjInfos.pop_back();
}

void Worker::WorkerProgress(bool isShow, float value, bool isGotWine) {
    if (progress == nullptr) return;
    if (isShow) {
        if (!progress->gameObject().activeSelf()) {
            // The count is rebuilt only when the bar goes from hidden to shown; while it stays
            // visible, GotWine keeps the text current.
            RefreshProgressText();
            progress->gameObject().SetActive(true);
        }
        if (progressValue != nullptr) WorkerSetShown(progressValue->gameObject(), isGotWine);
    } else {
        WorkerSetShown(progress->gameObject(), false);
    }
    // Set when hiding too, so the bar holds this value the next time it appears.
    progress->SetValue(value);
}

void Worker::BindFields(platform::FieldBinder& binder) {
    binder.Field("scangeRadius", scangeRadius);
    binder.Field("isLocked", isLocked);
    binder.Ref("trayObj", trayObj);
}

void Worker::RefreshProgressText() {
    if (progressValue == nullptr) return;
    // Two bottles with a capacity of 4 give "2/4". The count comes from wineObjInfos, so a new
    // bottle has to be recorded there before the text is refreshed.
    progressValue->text = std::to_string(wineObjInfos.size()) + "/" + std::to_string(capacity_);
}

void Worker::SetBehaviorBlend(float value) {
    if (animator != nullptr) animator->SetFloat(behaviorBlendId, value);
}

void Worker::ShowTray(bool shown) {
    if (trayObj != nullptr) WorkerSetShown(*trayObj, shown);
}

void Worker::PutOnTray(platform::GameObject& wineObj, platform::Vector3 localPos) {
    // The parent is set first because the rotation and position below are local and have to count
    // from the tray.
    if (trayObj != nullptr) wineObj.transform().SetParent(&trayObj->transform(), true);
    wineObj.transform().SetLocalRotation(platform::Quaternion::Identity());
    wineObj.transform().SetLocalPosition(localPos);
}

platform::Vector3 Worker::TakeFreeSpot() {
    if (winesLocalPos.empty()) return platform::Vector3::Zero();
    // Taken from the front, where RefreshWinesLocalPos puts freed spots, so the spot freed last is
    // filled first and the stack grows without gaps.
    const platform::Vector3 spot = winesLocalPos.front();
    winesLocalPos.erase(winesLocalPos.begin());
    return spot;
}
