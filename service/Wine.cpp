// Wine stations: the queue of workers in the pick-up area and the bottle under way.
#include "service/Wine.h"

#include "platform/ComponentRegistry.h"
#include "service/Worker.h"

void Wine::OnInit() {}
void Wine::OnUpdate() {}
void Wine::UnlockObj(bool isInit) {
    UnlockModel::UnlockObj(isInit);
    gameObject().SetActive(true);
}
void Wine::ScanWorker() {}
void Wine::EndWoring() {
    timer = 0;
    isOn = false;
}
void Wine::BindFields(platform::FieldBinder& binder) {
    UnlockModel::BindFields(binder);
    binder.Ref("wineModel", wineModel);
    binder.Ref("scangeCenter", scangeCenter);
    binder.Field("scangeRadius", scangeRadius);
}
