// The services' start-up and the game's analytics events: names, fields, log lines, and the settings kept secret.
#include "framework/SDkInitCtrl.h"

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "framework/LogCapture.h"
#include "platform/scene/Analytics.h"
#include "shell/ShellTestSupport.h"

namespace {

class SDkInitCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Analytics::Reset();
        platform::Analytics::SetFile(file);
    }
    void TearDown() override { platform::Analytics::Reset(); }

    // name and fields of every event sent, in order.
    std::vector<std::pair<std::string, std::string>> Events() const {
        std::vector<std::pair<std::string, std::string>> events;
        std::istringstream in(shelltest::ReadFile(file));
        for (std::string line; std::getline(in, line);) {
            const auto parsed = platform::json::Parse(line);
            if (!parsed) {
                ADD_FAILURE() << line;
                continue;
            }
            events.emplace_back((*parsed)["name"].get<std::string>(), platform::json::Dump((*parsed)["fields"]));
        }
        return events;
    }
    bool Logged(const LogCapture& log, platform::LogLevel level, const std::string& text) const {
        for (const auto& line : log.lines) {
            if (line.level == level && line.text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    test::TestWorld world;
    shelltest::TempFolder folder;
    std::string file = folder / "events.jsonl";
};

TEST_F(SDkInitCtrlTest, DesignEventsCarryTheirFields) {
    LogCapture log;
    SDkInitCtrl& sdk = SDkInitCtrl::instance();
    sdk.StartGameEvent();
    sdk.UnlockEvent("WINE_SEAT", 5);
    sdk.UpgradeEvent("WaiterCount", 1);
    sdk.AnalyticsDesignEvent("Custom", {{"a", 1}, {"b", "x"}});
    const auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], (std::pair<std::string, std::string>{"Start_Game", "{}"}));
    EXPECT_EQ(events[1], (std::pair<std::string, std::string>{"WINE_SEAT", R"({"Id":5})"}));
    EXPECT_EQ(events[2], (std::pair<std::string, std::string>{"WaiterCount", R"({"Level":1})"}));
    EXPECT_EQ(events[3], (std::pair<std::string, std::string>{"Custom", R"({"a":1,"b":"x"})"}));
    EXPECT_TRUE(Logged(log, platform::LogLevel::Info, "StartGameEvent  eventName = Start_Game"));
    EXPECT_TRUE(Logged(log, platform::LogLevel::Info, "UnlockEvent  eventName = WINE_SEAT id = 5"));
    EXPECT_TRUE(Logged(log, platform::LogLevel::Info, "UpgradeEvent  eventName = WaiterCount level = 1"));
}

TEST_F(SDkInitCtrlTest, ProgressionIsPaddedAndReachesTheKit) {
    struct Case {
        ProgressionStatus status;
        std::int32_t level;
        std::string progression;
        std::string kitEvent;  // "" when none follows
        std::string warning;
    };
    const std::vector<Case> cases = {
        {ProgressionStatus::Start, 12, "012", "kit.levelStart", "CorvelAnalytics_LevelStart 12"},
        {ProgressionStatus::Complete, 7, "007", "kit.levelComplete", "CorvelAnalytics_LevelComplete 7"},
        {ProgressionStatus::Fail, 1234, "1234", "kit.levelFail", "CorvelAnalytics_LevelFail 1234"},
        {ProgressionStatus::Undefined, 3, "003", "", ""},
    };
    for (const Case& c : cases) {
        platform::Analytics::Reset();
        std::filesystem::remove(file);
        platform::Analytics::SetFile(file);
        LogCapture log;
        SDkInitCtrl::instance().AnalyticsLogAppEvent(c.status, c.level);
        const auto events = Events();
        ASSERT_EQ(events.size(), c.kitEvent.empty() ? 1u : 2u) << c.progression;
        EXPECT_EQ(events[0].first, "progression");
        EXPECT_EQ(events[0].second, std::string(R"({"status":")") + EnumName(c.status) + R"(","progression":")" +
                                        c.progression + R"("})");
        EXPECT_TRUE(Logged(log, platform::LogLevel::Info, std::string(EnumName(c.status)) + " " + c.progression));
        if (!c.kitEvent.empty()) {
            EXPECT_EQ(events[1].first, c.kitEvent);
            EXPECT_EQ(events[1].second, R"({"level":)" + std::to_string(c.level) + R"(,"attempt":1})");
            EXPECT_TRUE(Logged(log, platform::LogLevel::Warning, c.warning));
        }
    }
}

TEST_F(SDkInitCtrlTest, RestartHasItsOwnWarning) {
    LogCapture log;
    SDkInitCtrl::instance().CorvelAnalytics_LevelRestart(4, 2);
    EXPECT_EQ(Events().at(0), (std::pair<std::string, std::string>{"kit.levelRestart", R"({"level":4,"attempt":2})"}));
    EXPECT_TRUE(Logged(log, platform::LogLevel::Warning, "CorvelAnalytics_LevelRestart 4"));
}

TEST_F(SDkInitCtrlTest, StartsTheServicesInOrderWithoutRevealingTheirKeys) {
    SdkSettings settings;
    settings.attributionToken = "tok3nvalue99";
    settings.adSdkKey = std::string(86, 'k');
    LogCapture log;
    int callbacks = 0;
    SDkInitCtrl& sdk = SDkInitCtrl::instance();
    sdk.CallBackEvent = [&callbacks] { ++callbacks; };
    sdk.Init(settings);
    EXPECT_EQ(sdk.ToKen, "tok3nvalue99");
    EXPECT_TRUE(sdk.attributionStarted());
    EXPECT_TRUE(sdk.socialInitialized());
    EXPECT_TRUE(sdk.adMediationStarted());
    EXPECT_EQ(callbacks, 1);
    std::vector<std::string> names;
    for (const auto& [name, fields] : Events()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"attribution.start", "social.activateApp", "adMediation.start",
                                               "analytics.start", "kit.hideDebugOverlay", "kit.gameStart"}));
    EXPECT_TRUE(Logged(log, platform::LogLevel::Warning, "ads can be loaded"));
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.text.find("tok3nvalue99"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(settings.adSdkKey), std::string::npos) << line.text;
    }
    const std::string written = shelltest::ReadFile(file);
    EXPECT_EQ(written.find("tok3nvalue99"), std::string::npos);
    EXPECT_EQ(written.find(settings.adSdkKey), std::string::npos);
}

TEST_F(SDkInitCtrlTest, MissingSettingsOnlyKeepThoseServicesFromStarting) {
    SdkSettings settings;
    settings.attributionToken = "";
    settings.socialAppId = "";
    LogCapture log;
    int callbacks = 0;
    SDkInitCtrl& sdk = SDkInitCtrl::instance();
    sdk.CallBackEvent = [&callbacks] { ++callbacks; };
    sdk.Init(settings);
    EXPECT_FALSE(sdk.attributionStarted());
    EXPECT_FALSE(sdk.socialInitialized());
    EXPECT_FALSE(sdk.adMediationStarted());  // no key shipped
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(Logged(log, platform::LogLevel::Info, "social: initialisation failed"));
    EXPECT_FALSE(Logged(log, platform::LogLevel::Warning, "ads can be loaded"));
    for (const auto& line : log.lines) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    std::vector<std::string> names;
    for (const auto& [name, fields] : Events()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"attribution.start", "adMediation.start", "analytics.start",
                                               "kit.hideDebugOverlay", "kit.gameStart"}));
}

TEST(SdkSettings, EnvironmentOverridesTheDefaults) {
    ::unsetenv("NIGHTCAP_ATTRIBUTION_TOKEN");
    ::unsetenv("NIGHTCAP_AD_SDK_KEY");
    ::unsetenv("NIGHTCAP_SOCIAL_APP_ID");
    const SdkSettings defaults = SdkSettings::FromEnvironment();
    EXPECT_EQ(defaults.attributionToken, "m5hsydev8w11");
    EXPECT_EQ(defaults.adSdkKey, "");
    EXPECT_EQ(defaults.socialAppId, "nightcap");
    ::setenv("NIGHTCAP_ATTRIBUTION_TOKEN", "abcdefabcdef", 1);
    ::setenv("NIGHTCAP_AD_SDK_KEY", "key-_", 1);
    const SdkSettings set = SdkSettings::FromEnvironment();
    EXPECT_EQ(set.attributionToken, "abcdefabcdef");
    EXPECT_EQ(set.adSdkKey, "key-_");
    ::unsetenv("NIGHTCAP_ATTRIBUTION_TOKEN");
    ::unsetenv("NIGHTCAP_AD_SDK_KEY");
}

}  // namespace
