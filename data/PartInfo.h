// One unlockable item of the bar (a seat, a wine, a plot): its number and whether the player has unlocked it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Json.h"

// Owned by its part; guests and orders refer to it, so it is never copied around.
class PartInfo {
public:
    PartInfo(std::int32_t id, bool isUnlock) : id(id), isUnlock(isUnlock) {}
    PartInfo(const PartInfo&) = delete;
    PartInfo& operator=(const PartInfo&) = delete;

    std::int32_t id;  // from 1 up; the scene object of item id stands at index id - 1 of its array
    bool isUnlock;
};

// {"id":..,"isUnlock":..}
platform::Json ToJson(const PartInfo& info);
// The same text as platform::json::Dump(ToJson(info)), written at the end of `out`: a save writes every seat, and
// building a JSON value per item to print it would allocate several times per seat.
void AppendJsonText(std::string& out, const PartInfo& info);
// `"<id>":` then the item's text, the member under which a part stores it.
void AppendJsonMember(std::string& out, const PartInfo& info);
