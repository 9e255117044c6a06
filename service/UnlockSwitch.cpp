// Unlock switches charge while the player stands on them with the price in gold, then buy their items; the
// upgrade switch opens the upgrade panel once per stay.
#include "service/UnlockSwitch.h"

#include "framework/TimeUtils.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "bar/BarManager.h"
#include "data/PlayerDataManager.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "service/UnlockModel.h"

namespace {

constexpr float kUnlockSwitchChargeSeconds = 2.0f;
constexpr float kUpgradeSwitchChargeSeconds = 1.0f;
// Frame times summed in floats fall a hair short of a whole second count; without this slack a 2 s charge at
// 60 fps would take one frame more.
constexpr float kSwitchChargeSlack = TimeUtils::frameTimerSlack;

void SwitchBroadcastProgress(bool show, float fill) {
    Messenger::Broadcast<bool, float>(EventDefine::Player_Progress, show, fill);
}

bool SwitchPlayerWithin(platform::Vector3 center, float radius) {
    const std::uint32_t playerMask = platform::LayerMask::GetMask({"Player"});
    return !platform::Physics::OverlapSphere(center, radius, playerMask).empty();
}

}  // namespace

// ---- UnlockSwitch

void UnlockSwitch::BindFields(platform::FieldBinder& binder) {
    binder.Field("ulockTypes", ulockTypes_);
    binder.RefList<::UnlockModel>("ulockModels", ulockModels_);
    binder.Ref<platform::GameObject>("obstacleObj", obstacleObj);
    binder.Field("unlockGold", unlockGold);
    binder.Field("scangeRadius", scangeRadius);
}

void UnlockSwitch::Awake() {
    if (ulockTypes_.empty() && ulockModels_.empty()) return;
    if (ulockTypes_.size() != ulockModels_.size()) {
        MyDebuger::LogErrorFormat("{0} 的ulockTypes与ulockModels数量不同 {1} {2}", gameObject().name(),
                                  ulockTypes_.size(), ulockModels_.size());
    }
    const std::size_t count = std::min(ulockTypes_.size(), ulockModels_.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (ulockModels_[i] == nullptr) {
            MyDebuger::LogErrorFormat("{0} 的ulockModels没有此项 {1}", gameObject().name(), i);
            continue;
        }
        ulockTypeAndModels.push_back({static_cast<UnlockType>(ulockTypes_[i]), ulockModels_[i]});
    }
    ulockTypes_.clear();
    ulockModels_.clear();
}

void UnlockSwitch::Update() {
    ScanPlayer();
    if (!isOn) return;
    timer += platform::Time::deltaTime();
    SwitchBroadcastProgress(true, timer * (1.0f / kUnlockSwitchChargeSeconds));
    if (timer + kSwitchChargeSlack >= kUnlockSwitchChargeSeconds) DoUnlockSwitch();
}

void UnlockSwitch::ScanPlayer() {
    if (SwitchPlayerWithin(transform().position(), scangeRadius)) {
        if (transform().localScale() != localScale2) transform().SetLocalScale(localScale2);
        // Nothing left to sell (an earlier sale unlocked every item): no charge, so the price is never taken twice.
        if (!isOn && HasLockedItem() &&
            PlayerDataManager::instance().JudgeCurrencyIsEnough(CurrencyType::Gold, unlockGold)) {
            timer = 0;
            isOn = true;
        }
    } else {
        if (transform().localScale() != localScale1) transform().SetLocalScale(localScale1);
        if (isOn) {
            timer = 0;
            isOn = false;
            SwitchBroadcastProgress(false, 0.0f);
        }
    }
}

bool UnlockSwitch::HasLockedItem() const {
    // A switch without items is a plain pad: it charges and sells nothing, as before.
    if (ulockTypeAndModels.empty()) return true;
    return std::any_of(ulockTypeAndModels.begin(), ulockTypeAndModels.end(), [](const UnlockTypeAndModel& entry) {
        return entry.unlockModel != nullptr && entry.unlockModel->isLocked;
    });
}

void UnlockSwitch::DoUnlockSwitch() {
    // The gold may have been spent during the charge: then nothing is sold, and a new charge starts once the
    // gold suffices again.
    PlayerDataManager& bank = PlayerDataManager::instance();
    const bool paid = bank.JudgeCurrencyIsEnough(CurrencyType::Gold, unlockGold) &&
                      bank.ChangeCurrency(CurrencyType::Gold, -unlockGold);
    if (paid) UnlockModel();
    // A sale ends the charge: another sale needs another charge and another gold test.
    timer = 0;
    isOn = false;
    SwitchBroadcastProgress(false, 0.0f);
}

void UnlockSwitch::UnlockModel() {
    // Items may remove this switch; the removal waits for the end of the frame, so every item is unlocked.
    for (const UnlockTypeAndModel& entry : ulockTypeAndModels) {
        if (entry.unlockModel == nullptr) continue;
        entry.unlockModel->UnlockObj(false);
        BarManager::instance().UnlockPart(entry.unlockType, entry.unlockModel->TemplateId);
    }
}

void UnlockSwitch::DestroySelf() {
    if (obstacleObj != nullptr && !obstacleObj->destroyed()) platform::GameObject::Destroy(*obstacleObj);
    if (!gameObject().destroyed()) platform::GameObject::Destroy(gameObject());
}

void UnlockSwitch::UpdateText() {
    if (auto* label = gameObject().GetComponentInChildren<platform::TextLabel>(true)) {
        label->text = std::to_string(unlockGold);
    }
}

// ---- UpgradeSwitch

void UpgradeSwitch::BindFields(platform::FieldBinder& binder) { binder.Field("scangeRadius", scangeRadius); }

void UpgradeSwitch::OnUpdate() {
    FindPlayer();
    if (!isEnable || isPanelOpen) return;
    const UpgradePanelDoor& door = BarManager::instance().upgradePanelDoor();
    // Still up from an earlier stay (the player walked off and back with the panel open): it counts as opened on
    // this one, so the panel is never stacked on itself and one close is enough.
    if (door.isOpen && door.isOpen()) {
        isPanelOpen = true;
        return;
    }
    timer += platform::Time::deltaTime();
    SwitchBroadcastProgress(true, timer * (1.0f / kUpgradeSwitchChargeSeconds));
    if (timer + kSwitchChargeSlack >= kUpgradeSwitchChargeSeconds) {
        timer = 0;
        SwitchBroadcastProgress(false, 0.0f);
        isPanelOpen = true;
        if (door.open) door.open();
    }
}

void UpgradeSwitch::FindPlayer() {
    const bool found = SwitchPlayerWithin(transform().position(), scangeRadius);
    if (found && !isEnable) {
        timer = 0;
        isEnable = true;
    } else if (!found && isEnable) {
        timer = 0;
        isEnable = false;
        isPanelOpen = false;
        SwitchBroadcastProgress(false, 0.0f);
    }
}
