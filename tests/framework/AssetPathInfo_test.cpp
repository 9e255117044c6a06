// Path tables: rows in file order, defaults for missing members, rejected texts and repeated ids.
#include "framework/AssetPathInfo.h"

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace {

TEST(AssetPathInfoTest, RowsAreReadInFileOrder) {
    const auto rows = ParseAssetPathRows(R"([{"Id":102,"path":"Res/Sound/Gold"},{"path":"Res/Sound/Music","Id":101},
                                              {"Id":7,"path":"Res/Effect/Smoke","note":"ignored"}])");
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (std::vector<AssetPathInfo>{
                         {102, "Res/Sound/Gold"}, {101, "Res/Sound/Music"}, {7, "Res/Effect/Smoke"}}));
}

TEST(AssetPathInfoTest, MissingMembersKeepTheirDefaults) {
    const auto rows = ParseAssetPathRows(R"([{"Id":3},{"path":"p"},{}])");
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (std::vector<AssetPathInfo>{{3, ""}, {0, "p"}, {0, ""}}));
    EXPECT_EQ(ParseAssetPathRows("[]"), std::vector<AssetPathInfo>{});
}

TEST(AssetPathInfoTest, TextsThatAreNoTableAreRejectedWithAReason) {
    struct Case {
        const char* text;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"", ""},
        {"[{\"Id\":1,", ""},
        {R"({"Id":1,"path":"p"})", "array"},
        {R"([{"Id":"one","path":"p"}])", "row 0"},
        {R"([{"Id":1,"path":"p"},{"Id":2,"path":5}])", "row 1"},
        {R"([{"Id":1,"path":"p"},3])", "row 1"},
        {R"([{"Id":4294967296,"path":"p"}])", "row 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ParseAssetPathRows(c.text, &error), std::nullopt) << c.text;
        EXPECT_FALSE(error.empty()) << c.text;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(AssetPathInfoTest, TableMapsIdsToPathsAndKeepsTheFirstOfARepeatedId) {
    LogCapture log;
    const auto map = ParseAssetPathTable(R"([{"Id":1,"path":"a"},{"Id":2,"path":"b"},{"Id":1,"path":"c"}])",
                                         "SoundPath");
    EXPECT_EQ(map, (std::unordered_map<std::int32_t, std::string>{{1, "a"}, {2, "b"}}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Error);
    EXPECT_EQ(log.lines[0].text, "path table SoundPath: id 1 appears again; keeping \"a\"");
}

TEST(AssetPathInfoTest, UnreadableTableGivesAnEmptyMapAndAReport) {
    LogCapture log;
    EXPECT_TRUE(ParseAssetPathTable("not json", "EffectPath").empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Error);
    EXPECT_EQ(log.lines[0].text.rfind("path table EffectPath unreadable: ", 0), 0u) << log.lines[0].text;
}

}  // namespace
