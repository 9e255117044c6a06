// Tests of an unlockable item's stored form: the text written straight out is the JSON printer's.
#include "data/PartInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/Json.h"

namespace {

struct PartInfoTextCase {
    std::int32_t id;
    bool isUnlock;
};

class PartInfoText : public testing::TestWithParam<PartInfoTextCase> {};

TEST_P(PartInfoText, IsWhatThePrinterWritesForTheItemsJson) {
    const PartInfo info(GetParam().id, GetParam().isUnlock);
    std::string text = "prefix";
    AppendJsonText(text, info);
    EXPECT_EQ(text, "prefix" + platform::json::Dump(ToJson(info)));

    std::string member;
    AppendJsonMember(member, info);
    platform::Json object = platform::Json::object();
    object[std::to_string(info.id)] = ToJson(info);
    const std::string wrapped = platform::json::Dump(object);
    EXPECT_EQ(member, wrapped.substr(1, wrapped.size() - 2));
}

INSTANTIATE_TEST_SUITE_P(Items, PartInfoText,
                         testing::Values(PartInfoTextCase{1, true}, PartInfoTextCase{2, false},
                                         PartInfoTextCase{550, true}, PartInfoTextCase{0, false},
                                         PartInfoTextCase{-7, true},
                                         PartInfoTextCase{std::numeric_limits<std::int32_t>::max(), false},
                                         PartInfoTextCase{std::numeric_limits<std::int32_t>::min(), true}),
                         [](const auto& info) {
                             std::string name = info.param.isUnlock ? "Unlocked" : "Locked";
                             name += std::to_string(info.index);
                             return name;
                         });

}  // namespace
