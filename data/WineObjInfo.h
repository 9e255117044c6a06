// One bottle on a tray: its wine, its object and its spot in the tray's local space. Shared by the carriers and
// the guests they hand bottles to.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace platform {
class GameObject;
}

struct WineObjInfo {
    WineObjInfo() = default;
    WineObjInfo(std::int32_t id, platform::GameObject* obj, platform::Vector3 localPos)
        : id(id), obj(obj), localPos(localPos) {}

    std::int32_t id = 0;
    platform::GameObject* obj = nullptr;  // owned by the scene; pooled by the prop system
    platform::Vector3 localPos{};
};
