// The analytics sink: one log line per event, one JSON line per event in the file, time from the frame clock.
#include "platform/scene/Analytics.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/LogCapture.h"
#include "shell/ShellTestSupport.h"
#include "support/TestWorld.h"

namespace {

// Reads the file through shelltest::ReadFile and parses it one line at a time. A line that does
// not parse fails the test and shows its text, yet it is left out of the result, so the size
// checks in the tests count good lines only.
std::vector<platform::Json> ReadJsonLines(const std::string& path) {
    std::vector<platform::Json> lines;
    std::istringstream in(shelltest::ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        auto parsed = platform::json::Parse(line);
        EXPECT_TRUE(parsed.has_value()) << line;
        if (parsed) lines.push_back(*parsed);
    }
    return lines;
}

class AnalyticsTest : public ::testing::Test {
protected:
    // The sink is reached through static calls, so its path, count and kept error do not belong to
    // the fixture. Without a reset on both sides, one test's events would show up in the next
    // test's sentCount.
    void SetUp() override { platform::Analytics::Reset(); }
    void TearDown() override { platform::Analytics::Reset(); }
    // Destroyed after TearDown has run, so the sink has already been reset when this member goes
    // away.
    shelltest::TempFolder dir;
};

TEST_F(AnalyticsTest, LogsEachEventAtInfoLevel) {
    LogCapture log;
    platform::Analytics::Send("WINE_SEAT", {{"Id", 5}});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], (LogLine{platform::LogLevel::Info, R"(analytics event WINE_SEAT {"Id":5})"}));
    // No file was set, so an event that only reached the log still counts as sent.
    EXPECT_EQ(platform::Analytics::sentCount(), 1);
}

TEST_F(AnalyticsTest, AppendsOneLinePerEventWithTheFrameTime) {
    const std::string file = dir / "events.jsonl";
    // The line written beforehand makes truncation visible: a sink that opened the file afresh
    // would leave two lines, not three.
    shelltest::WriteFile(file, "{\"time\":0,\"name\":\"earlier\",\"fields\":{}}\n");
    platform::Analytics::SetFile(file);
    test::TestWorld world;
    // A frame is 1/60 s, so the first event falls at 30 / 60 = 0.5 and the second at 60 / 60 =
    // 1.0. The checks allow 1e-4 for rounding in the summed steps.
    world.StepFrames(30);
    platform::Analytics::Send("Start_Game");
    world.StepFrames(30);
    platform::Analytics::Send("WaiterCount", {{"Level", 1}});
    const auto lines = ReadJsonLines(file);
    // An ASSERT, because the indexing below needs all three lines to exist.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "earlier");  // appended, never truncated
    EXPECT_EQ(platform::json::Dump(lines[1]["fields"]), "{}");
    EXPECT_EQ(lines[1]["name"], "Start_Game");
    EXPECT_NEAR(lines[1]["time"].get<double>(), 0.5, 1e-4);
    EXPECT_EQ(lines[2]["name"], "WaiterCount");
    EXPECT_EQ(lines[2]["fields"]["Level"], 1);
    EXPECT_NEAR(lines[2]["time"].get<double>(), 1.0, 1e-4);
}

TEST_F(AnalyticsTest, LineHasTimeNameFieldsInThatOrder) {
    // The text is compared as it stands, so key order and spacing count as well as the values.
    EXPECT_EQ(platform::Analytics::Line(1.5, "UnlockEvent", {{"Id", 3}}),
              R"({"time":1.5,"name":"UnlockEvent","fields":{"Id":3}})");
    // Fields that are not an object become an empty one.
    EXPECT_EQ(platform::Analytics::Line(0, "x", platform::Json::array()), R"({"time":0.0,"name":"x","fields":{}})");
}

TEST_F(AnalyticsTest, NoFileUntilTheFirstEventAndNoneWithoutAPath) {
    const std::string file = dir / "later.jsonl";
    platform::Analytics::SetFile(file);
    EXPECT_FALSE(std::filesystem::exists(file));
    // An empty path switches the file off. The entry count then shows that neither the earlier
    // path nor any other file appeared in the folder.
    platform::Analytics::SetFile("");
    platform::Analytics::Send("nothing written");
    EXPECT_EQ(shelltest::EntryCount(dir.path()), 0);
}

TEST_F(AnalyticsTest, AnUnwritableFileIsOneErrorNotOnePerEvent) {
    // The parent folders do not exist, so the file cannot be created. The capture starts after
    // this call and so counts only what the two sends log.
    platform::Analytics::SetFile(dir / "missing/folder/events.jsonl");
    LogCapture log;
    platform::Analytics::Send("a");
    platform::Analytics::Send("b");
    int errors = 0;
    for (const auto& line : log.lines) errors += line.level == platform::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    // An event whose write failed is still a sent one.
    EXPECT_EQ(platform::Analytics::sentCount(), 2);
}

TEST_F(AnalyticsTest, AFailedAppendIsKeptForTheEndOfTheRunUntilTheFileChanges) {
    EXPECT_EQ(platform::Analytics::writeError(), "");
    // On Linux this device can be opened but refuses every write for lack of space, so the failure
    // comes from the append and not from the opening.
    platform::Analytics::SetFile("/dev/full");
    LogCapture log;
    platform::Analytics::Send("a");
    platform::Analytics::Send("b");
    const std::string error = platform::Analytics::writeError();
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    ASSERT_EQ(log.lines.size(), 3u);  // two events, one error
    // The error comes right after the first event's own line and carries the same text that
    // writeError() returns.
    EXPECT_EQ(log.lines[1], (LogLine{platform::LogLevel::Error, error}));
    // The first failure is the one kept; a new file starts clean.
    platform::Analytics::SetFile(dir / "events.jsonl");
    EXPECT_EQ(platform::Analytics::writeError(), "");
    platform::Analytics::Send("c");
    EXPECT_EQ(platform::Analytics::writeError(), "");
    // Only "c" is in the new file; the two events that failed are not written again.
    EXPECT_EQ(ReadJsonLines(dir / "events.jsonl").size(), 1u);
}

TEST_F(AnalyticsTest, LinesGoThroughASymlinkToItsTarget) {
    // The link's target is relative, so it resolves inside dir. It does not exist yet, and the
    // first event has to create it through the link.
    std::filesystem::create_symlink("real.jsonl", dir / "events.jsonl");
    platform::Analytics::SetFile(dir / "events.jsonl");
    platform::Analytics::Send("a");
    platform::Analytics::Send("b");
    // symlink_status looks at the link and not at its target. A sink that replaced the path with a
    // new file would leave a regular file here.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir / "events.jsonl")));
    const auto lines = ReadJsonLines(dir / "real.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["name"], "b");
    EXPECT_EQ(platform::Analytics::writeError(), "");
}

}  // namespace
