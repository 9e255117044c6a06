// The stored form of an unlockable item.
#include "data/PartInfo.h"

platform::Json ToJson(const PartInfo& info) {
    platform::Json object = platform::Json::object();
    object["id"] = info.id;
    object["isUnlock"] = info.isUnlock;
    return object;
}
