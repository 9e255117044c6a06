// The stored form of an unlockable item.
#include "data/PartInfo.h"

#include <charconv>
#include <iterator>

platform::Json ToJson(const PartInfo& info) {
    platform::Json object = platform::Json::object();
    object["id"] = info.id;
    object["isUnlock"] = info.isUnlock;
    return object;
}

namespace {

void PartInfoAppendInt(std::string& out, std::int32_t value) {
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

}  // namespace

void AppendJsonText(std::string& out, const PartInfo& info) {
    out += "{\"id\":";
    PartInfoAppendInt(out, info.id);
    out += info.isUnlock ? ",\"isUnlock\":true}" : ",\"isUnlock\":false}";
}

void AppendJsonMember(std::string& out, const PartInfo& info) {
    out += '"';
    PartInfoAppendInt(out, info.id);
    out += "\":";
    AppendJsonText(out, info);
}
