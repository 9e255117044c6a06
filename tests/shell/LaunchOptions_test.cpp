// The command line: what parses, what each bad input says, and the file checks that run before a start.
#include "shell/LaunchOptions.h"

#include <filesystem>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/ShellTestSupport.h"

namespace {

std::variant<LaunchOptions, std::string> ParseArgs(std::vector<std::string> args) {
    args.insert(args.begin(), "nightcap");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return LaunchOptions::Parse(static_cast<int>(argv.size()), argv.data());
}

LaunchOptions ParseLaunchOk(std::vector<std::string> args) {
    auto parsed = ParseArgs(std::move(args));
    if (auto* error = std::get_if<std::string>(&parsed)) {
        ADD_FAILURE() << "unexpected error: " << *error;
        return {};
    }
    return std::get<LaunchOptions>(parsed);
}

TEST(LaunchOptionsParse, ReadsEveryOption) {
    const LaunchOptions o = ParseLaunchOk({"--headless", "--frames", "120", "--seconds", "2.5", "--fps", "30", "--data-dir",
                                     "/tmp/d", "--config", "c.json", "--seed", "18446744073709551615", "--script",
                                     "s.txt", "--report", "-", "--language", "zh", "--res", "r", "--analytics",
                                     "a.jsonl", "--verbose"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.configFile, "c.json");
    ASSERT_TRUE(o.seed.has_value());
    EXPECT_EQ(*o.seed, 18446744073709551615ULL);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.reportFile, "-");
    EXPECT_EQ(o.language, "zh");
    EXPECT_EQ(o.resDir, "r");
    EXPECT_EQ(o.analyticsFile, "a.jsonl");
    EXPECT_TRUE(o.verbose);
    EXPECT_FALSE(o.help);
}

TEST(LaunchOptionsParse, QualityIsALevelOrAutoAndOptional) {
    EXPECT_FALSE(ParseLaunchOk({"--headless"}).quality.has_value());
    const std::pair<const char*, platform::QualityChoice> cases[] = {{"low", platform::QualityChoice::Low},
                                                                     {"medium", platform::QualityChoice::Medium},
                                                                     {"high", platform::QualityChoice::High},
                                                                     {"auto", platform::QualityChoice::Auto}};
    for (const auto& [word, choice] : cases) EXPECT_EQ(ParseLaunchOk({"--quality", word}).quality, choice) << word;
    // The last one given counts, as for every other option.
    EXPECT_EQ(ParseLaunchOk({"--quality", "low", "--quality", "high"}).quality, platform::QualityChoice::High);
    EXPECT_NE(std::string(LaunchUsage()).find("--quality low|medium|high|auto"), std::string::npos);
    EXPECT_NE(std::string(LaunchUsage()).find("window.quality"), std::string::npos);
}

TEST(LaunchOptionsParse, AwayIsSecondsAndOptional) {
    EXPECT_FALSE(ParseLaunchOk({"--headless"}).awaySeconds.has_value());
    const LaunchOptions o = ParseLaunchOk({"--away", "3600.5"});
    ASSERT_TRUE(o.awaySeconds.has_value());
    EXPECT_EQ(*o.awaySeconds, 3600.5);
}

TEST(LaunchOptionsParse, ASeedOfZeroIsASeedGiven) {
    const LaunchOptions o = ParseLaunchOk({"--seed", "0"});
    ASSERT_TRUE(o.seed.has_value());
    EXPECT_EQ(*o.seed, 0u);
}

TEST(SeedFromClock, DrawsAnotherSeedEachTimeBelowTwoToThe32) {
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t seed = SeedFromClock();
        EXPECT_LT(seed, std::uint64_t{1} << 32);
        seen.insert(seed);
    }
    // Drawn within microseconds of each other, and still all apart.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(LaunchOptionsParse, DefaultsWithoutOptions) {
    const LaunchOptions o = ParseLaunchOk({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.frames.has_value());
    EXPECT_FALSE(o.seconds.has_value());
    EXPECT_EQ(o.fps, 60);
    // No seed: the run draws one from the clock.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_TRUE(o.reportFile.empty());
    EXPECT_TRUE(o.language.empty());
}

TEST(LaunchOptionsParse, HelpAndVersion) {
    EXPECT_TRUE(ParseLaunchOk({"--help"}).help);
    EXPECT_TRUE(ParseLaunchOk({"-h"}).help);
    EXPECT_TRUE(ParseLaunchOk({"--version"}).version);
    EXPECT_NE(std::string(LaunchUsage()).find("--analytics FILE"), std::string::npos);
    for (const char* part : {"--record FILE", "--screenshot FILE", "--size WxH", "F11 or Alt+Enter", "window.width",
                             "game controller's left stick"}) {
        EXPECT_NE(std::string(LaunchUsage()).find(part), std::string::npos) << part;
    }
}

TEST(LaunchOptionsParse, AutoplayIsOffUnlessAsked) {
    EXPECT_FALSE(ParseLaunchOk({}).autoplay);
    EXPECT_TRUE(ParseLaunchOk({"--headless", "--autoplay"}).autoplay);
    EXPECT_NE(std::string(LaunchUsage()).find("--autoplay"), std::string::npos);
}

TEST(LaunchOptionsParse, DebugKeysAreOffUnlessAsked) {
    EXPECT_FALSE(ParseLaunchOk({}).debugKeys);
    EXPECT_TRUE(ParseLaunchOk({"--debug-keys"}).debugKeys);
    EXPECT_NE(std::string(LaunchUsage()).find("--debug-keys"), std::string::npos);
}

TEST(LaunchOptionsParse, ZeroFramesIsAllowed) { EXPECT_EQ(ParseLaunchOk({"--frames", "0"}).frames, 0); }

TEST(LaunchOptionsParse, DumpUiTakesAFile) {
    EXPECT_EQ(ParseLaunchOk({"--dump-ui", "/tmp/ui.json"}).dumpUiFile, "/tmp/ui.json");
    EXPECT_TRUE(ParseLaunchOk({}).dumpUiFile.empty());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--dump-ui"},
                                                 std::vector<std::string>{"--dump-ui", ""}}) {
        auto parsed = ParseArgs(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << args.size();
        EXPECT_NE(std::get<std::string>(parsed).find("--dump-ui"), std::string::npos);
    }
    const std::string usage = LaunchUsage();
    EXPECT_NE(usage.find("--dump-ui FILE"), std::string::npos);
    EXPECT_NE(usage.find("tap PATH"), std::string::npos);
}

struct BadCase {
    std::vector<std::string> args;
    std::string expected;  // a part of the message
};

class LaunchOptionsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(LaunchOptionsBad, IsOneLineNamingTheProblem) {
    auto parsed = ParseArgs(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    const std::string& message = std::get<std::string>(parsed);
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchOptionsBad,
    ::testing::Values(BadCase{{"--bogus"}, "unknown option '--bogus'"}, BadCase{{"frames"}, "unknown option 'frames'"},
                      BadCase{{"--frames"}, "--frames needs"}, BadCase{{"--frames", "ten"}, "'ten'"},
                      BadCase{{"--frames", "-1"}, "--frames needs a whole number"},
                      BadCase{{"--frames", "1.5"}, "'1.5'"}, BadCase{{"--frames", "12x"}, "'12x'"},
                      BadCase{{"--seconds", "nan"}, "--seconds"}, BadCase{{"--seconds", "-2"}, "--seconds"},
                      BadCase{{"--fps", "0"}, "--fps"}, BadCase{{"--fps", "inf"}, "--fps"},
                      BadCase{{"--seed", "-3"}, "--seed"}, BadCase{{"--away"}, "--away needs"},
                      BadCase{{"--away", "-5"}, "--away needs a number of seconds >= 0"}, BadCase{{"--away", "1h"}, "'1h'"}, BadCase{{"--seed"}, "--seed needs"},
                      BadCase{{"--data-dir"}, "--data-dir needs a folder"}, BadCase{{"--report"}, "--report needs"},
                      BadCase{{"--config", ""}, "non-empty"}, BadCase{{"--language", "fr"}, "'zh' or 'en'"},
                      BadCase{{"--screenshot"}, "--screenshot needs a file"},
                      BadCase{{"--record"}, "--record needs a file"}, BadCase{{"--record", ""}, "non-empty"}, BadCase{{"--size", "540"}, "'540'"},
                      BadCase{{"--size", "10x960"}, "64..8192"},
                      BadCase{{"--quality"}, "--quality needs a level: low, medium, high or auto"},
                      BadCase{{"--quality", "ultra"}, "--quality needs 'low', 'medium', 'high' or 'auto', not 'ultra'"},
                      BadCase{{"--quality", "Low"}, "not 'Low'"}, BadCase{{"--quality", ""}, "not ''"}, BadCase{{"--size", "540x960x2"}, "--size"},
                      BadCase{{"--headless", "--frames", "5", "--what"}, "'--what'"}));

class LaunchOptionsCheck : public ::testing::Test {
protected:
    LaunchOptions Options() {
        LaunchOptions o;
        o.headless = true;
        o.dataDir = dir / "data";
        return o;
    }
    shelltest::TempFolder dir;
};

TEST_F(LaunchOptionsCheck, AcceptsGoodFilesAndReadsTheScript) {
    shelltest::WriteFile(dir / "s.txt", "# a comment\n0.5 key F1\n1 quit\n");
    shelltest::WriteFile(dir / "c.json", R"({"isEncrypt":false})");
    LaunchOptions o = Options();
    o.scriptFile = dir / "s.txt";
    o.configFile = dir / "c.json";
    o.reportFile = dir / "report.json";
    o.analyticsFile = dir / "events.jsonl";
    o.resDir = shelltest::ResDir();
    EXPECT_EQ(o.Check(), "");
    EXPECT_EQ(o.script.events().size(), 2u);
    // Checking writes nothing.
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
    EXPECT_FALSE(std::filesystem::exists(dir / "report.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
}

TEST_F(LaunchOptionsCheck, EachBadFileIsOneLine) {
    shelltest::WriteFile(dir / "bad-script.txt", "0 key F1\n\n1 jump\n");
    shelltest::WriteFile(dir / "not-json.json", "{isEncrypt");
    shelltest::WriteFile(dir / "a-file", "x");
    struct Case {
        std::string name;
        std::function<void(LaunchOptions&)> set;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"script line", [&](LaunchOptions& o) { o.scriptFile = dir / "bad-script.txt"; }, "line 3: unknown event 'jump'"},
        {"missing script", [&](LaunchOptions& o) { o.scriptFile = dir / "none.txt"; }, "--script"},
        {"missing config", [&](LaunchOptions& o) { o.configFile = dir / "none.json"; }, "cannot be read"},
        {"config is a folder", [&](LaunchOptions& o) { o.configFile = dir.path().string(); }, "--config"},
        {"config not JSON", [&](LaunchOptions& o) { o.configFile = dir / "not-json.json"; }, "not a configuration"},
        {"data under a file", [&](LaunchOptions& o) { o.dataDir = dir / "a-file/data"; }, "cannot be made"},
        {"data is a file", [&](LaunchOptions& o) { o.dataDir = dir / "a-file"; }, "not a folder"},
        {"res not a folder", [&](LaunchOptions& o) { o.resDir = dir / "none"; }, "--res"},
        {"report folder missing", [&](LaunchOptions& o) { o.reportFile = dir / "none/report.json"; }, "does not exist"},
        {"report is a folder", [&](LaunchOptions& o) { o.reportFile = dir.path().string(); }, "is a folder"},
        {"analytics folder missing", [&](LaunchOptions& o) { o.analyticsFile = dir / "none/e.jsonl"; }, "--analytics"},
        {"ui dump folder missing", [&](LaunchOptions& o) { o.dumpUiFile = dir / "none/ui.json"; }, "--dump-ui"},
        {"ui dump is a folder", [&](LaunchOptions& o) { o.dumpUiFile = dir.path().string(); }, "is a folder"},
    };
    for (const Case& c : cases) {
        LaunchOptions o = Options();
        c.set(o);
        const std::string message = o.Check();
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

TEST_F(LaunchOptionsCheck, ARecordingIsCheckedLikeTheReportInAWindowOrHeadless) {
    shelltest::WriteFile(dir / "s.txt", "1 quit\n");
    struct RecordCase {
        std::string name;
        bool headless;
        std::string file;
        bool script;
        std::string expected;  // "" when accepted
    };
    const std::vector<RecordCase> cases = {
        {"in a window", false, dir / "session.txt", false, ""},
        {"headless", true, dir / "session.txt", false, ""},
        {"headless, folder missing", true, dir / "none/session.txt", false, "does not exist"},
        {"with a script", false, dir / "session.txt", true, ""},
        {"folder missing", false, dir / "none/session.txt", false, "does not exist"},
        {"a folder", false, dir.path().string(), false, "is a folder"},
    };
    for (const RecordCase& c : cases) {
        LaunchOptions o = Options();
        o.headless = c.headless;
        o.recordFile = c.file;
        if (c.script) o.scriptFile = dir / "s.txt";
        const std::string message = o.Check();
        if (c.expected.empty()) {
            EXPECT_EQ(message, "") << c.name;
        } else {
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find("--record"), std::string::npos) << c.name << ": " << message;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "session.txt"));
    auto parsed = ParseArgs({"--record", "a.txt"});
    ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed));
    EXPECT_EQ(std::get<LaunchOptions>(parsed).recordFile, "a.txt");
}

TEST_F(LaunchOptionsCheck, FolderCanBeMade) {
    shelltest::WriteFile(dir / "file", "x");
    std::string why;
    EXPECT_TRUE(FolderCanBeMade(dir.path().string(), &why));
    EXPECT_TRUE(FolderCanBeMade(dir / "a/b/c", &why));
    EXPECT_FALSE(FolderCanBeMade(dir / "file", &why));
    EXPECT_NE(why.find("file"), std::string::npos);
    EXPECT_FALSE(FolderCanBeMade(dir / "file/below", &why));
    EXPECT_NE(why.find("is a file"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

}  // namespace
