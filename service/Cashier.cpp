// Cashiers: hiring and the gold scan.
#include "service/Cashier.h"

#include "platform/ComponentRegistry.h"

void Cashier::Init() {
    isLocked = false;
    gameObject().SetActive(true);
    OnInit();
}

void Cashier::ScanGold() {}

void Cashier::BindFields(platform::FieldBinder& binder) {
    binder.Field("isLocked", isLocked);
    binder.Field("scangeRadius", scangeRadius);
}
