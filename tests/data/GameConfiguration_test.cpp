// The configuration asset, read strictly: members it lacks keep their defaults, a member of the wrong type or an
// unknown one refuses the whole asset, and Load names the file in its error line.
#include "data/GameConfiguration.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/DataTestSupport.h"
#include "platform/scene/Resources.h"
#include "shell/ShellTestSupport.h"

namespace {

using datatest::AnyLineContains;

TEST(GameConfigurationText, MembersItLacksKeepTheirDefaults) {
    const auto config = GameConfiguration::FromJsonText(R"({"saveDataWay":1,"minBundleVersion":2})");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->saveDataWay, SaveDataWay::KeyValueStore);
    EXPECT_FLOAT_EQ(config->minBundleVersion, 2.0f);
    EXPECT_EQ(config->saveDataFileName, "PlayerData.txt");
    EXPECT_FALSE(config->isEncrypt);
    EXPECT_EQ(config->offlineCapHours, 8.0);
}

TEST(GameConfigurationText, ReadsTheOfflineCap) {
    for (const auto& [text, hours] : {std::pair{R"({"offlineCapHours":2.5})", 2.5}, std::pair{R"({"offlineCapHours":0})", 0.0},
                                      std::pair{R"({"offlineCapHours":24})", 24.0}}) {
        const auto config = GameConfiguration::FromJsonText(text);
        ASSERT_TRUE(config.has_value()) << text;
        EXPECT_EQ(config->offlineCapHours, hours) << text;
    }
}

struct BadConfigCase {
    const char* name;
    const char* text;
    const char* says;
};

class GameConfigurationRefusal : public testing::TestWithParam<BadConfigCase> {};

TEST_P(GameConfigurationRefusal, RefusesWithTheMemberNamed) {
    const BadConfigCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(GameConfiguration::FromJsonText(c.text, &error).has_value());
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Members, GameConfigurationRefusal,
    testing::Values(BadConfigCase{"EncryptAsText", R"({"isEncrypt":"yes"})", R"("isEncrypt" must be true or false, not "yes")"},
                    BadConfigCase{"WayAsText", R"({"saveDataWay":"1"})", R"("saveDataWay" must be 0)"},
                    BadConfigCase{"WayOutOfRange", R"({"saveDataWay":2})", "not 2"},
                    BadConfigCase{"KeyAsNumber", R"({"key":7})", R"("key" must be a string, not 7)"},
                    BadConfigCase{"FileNameAsPath", R"({"saveDataFileName":"../x.txt"})", "plain file name"},
                    BadConfigCase{"FileNameEmpty", R"({"saveDataFileName":""})", "plain file name"},
                    BadConfigCase{"VersionAsFraction", R"({"maxBundleVersion":1.5})", R"("maxBundleVersion")"},
                    BadConfigCase{"ClearAsNull", R"({"isClearData":null})", R"("isClearData" must be true or false, not null)"},
                    BadConfigCase{"CapAsText", R"({"offlineCapHours":"8"})", R"("offlineCapHours" must be a number of hours)"},
                    BadConfigCase{"CapNegative", R"({"offlineCapHours":-1})", R"("offlineCapHours" must be a number of hours in 0..8760)"},
                    BadConfigCase{"CapBeyondAYear", R"({"offlineCapHours":9000})", "0..8760"},
                    BadConfigCase{"UnknownMember", R"({"isEncrpyt":true})", R"(unknown member "isEncrpyt")"},
                    BadConfigCase{"NotObject", "[1]", "not a JSON object"},
                    BadConfigCase{"NotJson", "{", "not valid JSON"}),
    [](const testing::TestParamInfo<BadConfigCase>& info) { return std::string(info.param.name); });

class GameConfigurationFileTest : public testing::Test {
protected:
    void TearDown() override {
        GameConfiguration::SetOverrideFile("");
        platform::Resources::SetRoot({});
    }
    shelltest::TempFolder folder;
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_F(GameConfigurationFileTest, DamagedOverrideIsAnErrorNamingTheFile) {
    const std::string file = folder / "config.json";
    shelltest::WriteFile(file, R"({"isEncrypt":"yes"})");
    GameConfiguration::SetOverrideFile(file);
    EXPECT_EQ(GameConfiguration::Check(), file + R"(: "isEncrypt" must be true or false, not "yes")");
    LogCapture log;
    EXPECT_FALSE(GameConfiguration::Load().has_value());
    EXPECT_TRUE(AnyLineContains(log, "configuration " + file, platform::LogLevel::Error));
}

TEST_F(GameConfigurationFileTest, OverrideThatIsAFifoIsRefusedAtOnce) {
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    GameConfiguration::SetOverrideFile(fifo);
    EXPECT_NE(GameConfiguration::Check().find("is a FIFO"), std::string::npos);
    EXPECT_FALSE(GameConfiguration::Load().has_value());
}

TEST_F(GameConfigurationFileTest, AbsentResourceIsNoProblemButADamagedOneIs) {
    platform::Resources::SetRoot(folder.path());
    EXPECT_EQ(GameConfiguration::Check(), "") << "without the asset the defaults stand in";
    shelltest::WriteFile(folder / "GameConfiguration.json", R"({"saveDataWay":"0"})");
    const std::string problem = GameConfiguration::Check();
    EXPECT_NE(problem.find((folder.path() / "GameConfiguration.json").generic_string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("saveDataWay"), std::string::npos) << problem;
}

TEST_F(GameConfigurationFileTest, ShippedResourceIsSound) {
    platform::Resources::SetRoot(shelltest::ResDir());
    EXPECT_EQ(GameConfiguration::Check(), "");
    EXPECT_TRUE(GameConfiguration::Load().has_value());
}

}  // namespace
