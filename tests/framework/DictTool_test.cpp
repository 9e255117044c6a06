// DictTool: the stored value, or the value type's default for a missing key.
#include "framework/DictTool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>

namespace {

struct Template {};

TEST(DictToolTest, StoredValueOrDefault) {
    Template t;
    const std::unordered_map<int, Template*> templates{{1, &t}};
    EXPECT_EQ(DictTool::GetValue(templates, 1), &t);
    EXPECT_EQ(DictTool::GetValue(templates, 2), nullptr);

    const std::map<std::string, int> counts{{"a", 3}, {"zero", 0}};
    EXPECT_EQ(DictTool::GetValue(counts, "a"), 3);
    EXPECT_EQ(DictTool::GetValue(counts, "b"), 0);

    const std::unordered_map<int, std::string> paths{{101, "Res/Sound/Music"}};
    EXPECT_EQ(DictTool::GetValue(paths, 101), "Res/Sound/Music");
    EXPECT_EQ(DictTool::GetValue(paths, 102), "");
}

}  // namespace
