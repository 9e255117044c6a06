// Cashiers: hiring and the gold scan.
#include "service/Cashier.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "service/GoldBox.h"

void Cashier::Init() {
    isLocked = false;
    gameObject().SetActive(true);
    OnInit();
}

void Cashier::ScanGold() {
    if (goldMask_ == 0) goldMask_ = platform::LayerMask::GetMask({"Gold"});
    const std::uint32_t goldMask = goldMask_;
    // The overlap buffer is shared by every query; keep our own copy while emptying boxes.
    const auto& found = platform::Physics::OverlapSphere(transform().position(), scangeRadius, goldMask);
    scanned_.assign(found.begin(), found.end());
    for (platform::Collider* collider : scanned_) {
        GoldBox* box = collider->gameObject().GetComponentInParent<GoldBox>();
        if (box != nullptr && box->IsHasGold()) box->TakeOutAllGold();
    }
    scanned_.clear();
}

void Cashier::BindFields(platform::FieldBinder& binder) {
    binder.Field("isLocked", isLocked);
    binder.Field("scangeRadius", scangeRadius);
}
