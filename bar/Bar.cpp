// The bar scene's object index and its door.
#include "bar/Bar.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Transform.h"
#include "platform/core/Tween.h"
#include "service/Cashier.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Waiter.h"
#include "service/Wine.h"

namespace {

void BarSwingDoor(platform::Transform* door, float yawDegrees) {
    if (door == nullptr) return;
    platform::Tweens::To([door] { return door->localRotation(); },
                         [door](platform::Quaternion q) { door->SetLocalRotation(q); },
                         platform::Quaternion::Euler({0, yawDegrees, 0}), 1.0f)
        .SetEase(platform::Ease::Linear)
        .SetTarget(door);
}

}  // namespace

void Bar::OpenDoor() {
    BarSwingDoor(leftDoor, -150.0f);
    BarSwingDoor(rightDoor, 150.0f);
}

void Bar::BindFields(platform::FieldBinder& binder) {
    binder.Ref("player", player);
    binder.RefList("waiters", waiters);
    binder.RefList("cashiers", cashiers);
    binder.RefList("plots", plots);
    binder.RefList("wines", wines);
    binder.RefList("wineSeats", wineSeats);
    binder.RefList("danceSeats", danceSeats);
    binder.Ref("upgradeSwitch", upgradeSwitch);
    binder.Ref("guestBornPoint", guestBornPoint);
    binder.Ref("checkPoint", checkPoint);
    binder.Ref("checkOutGoldBox", checkOutGoldBox);
    binder.Ref("leftDoor", leftDoor);
    binder.Ref("rightDoor", rightDoor);
}
