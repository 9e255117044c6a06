// Where a run's outputs go: the report, the UI dump and the analytics lines follow symlinks, go into devices in
// place, and a write that fails makes the run end with status 1 and a message, after the game has played on.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "shell/GameRunner.h"
#include "shell/ShellTestSupport.h"

namespace {

namespace stdfs = std::filesystem;

class RunOutputsTest : public ::testing::Test {
protected:
    void TearDown() override { platform::Resources::SetRoot({}); }

    LaunchOptions Options() {
        LaunchOptions o;
        o.headless = true;
        o.dataDir = folder / "data";
        o.resDir = shelltest::ResDir();
        o.language = "zh";
        o.frames = 3;
        return o;
    }
    static bool IsCharDevice(const char* path) {
        struct stat info {};
        return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
    }

    shelltest::TempFolder folder;
};

TEST_F(RunOutputsTest, ReportAndDumpGoThroughSymlinksToTheirTargets) {
    stdfs::create_directories(folder / "out");
    shelltest::WriteFile(folder / "out/report.json", "old");
    stdfs::create_symlink("out/report.json", folder / "report-link.json");
    // A link whose target does not exist yet: the target is made, the link kept.
    stdfs::create_symlink("out/ui.json", folder / "ui-link.json");
    LaunchOptions o = Options();
    o.reportFile = folder / "report-link.json";
    o.dumpUiFile = folder / "ui-link.json";
    {
        GameRunner runner(o);
        EXPECT_EQ(runner.Run(), 0);
    }
    EXPECT_TRUE(stdfs::is_symlink(stdfs::symlink_status(folder / "report-link.json")));
    EXPECT_TRUE(stdfs::is_symlink(stdfs::symlink_status(folder / "ui-link.json")));
    const auto report = platform::json::Parse(shelltest::ReadFile(folder / "out/report.json"));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)["frames"], 3);
    const auto dump = platform::json::Parse(shelltest::ReadFile(folder / "out/ui.json"));
    ASSERT_TRUE(dump.has_value());
    EXPECT_TRUE((*dump)["elements"].is_array());
}

struct FailedOutputCase {
    const char* name;
    bool report;
    bool dump;
    bool analytics;
};

class RunFailedOutput : public RunOutputsTest, public testing::WithParamInterface<FailedOutputCase> {};

TEST_P(RunFailedOutput, EndsWithStatusOneAfterTheWholeRunAndLeavesTheDevice) {
    const FailedOutputCase& c = GetParam();
    LaunchOptions o = Options();
    o.frames = 30;
    if (c.report) o.reportFile = "/dev/full";
    if (c.dump) o.dumpUiFile = "/dev/full";
    if (c.analytics) o.analyticsFile = "/dev/full";
    ASSERT_EQ(o.Check(), "");
    testing::internal::CaptureStderr();
    int status = -1;
    std::int64_t frames = 0;
    {
        GameRunner runner(o);
        status = runner.Run();
        frames = runner.frames();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(frames, 30) << "a failing output does not stop the game";
    EXPECT_NE(err.find("nightcap: "), std::string::npos) << err;
    EXPECT_NE(err.find("/dev/full"), std::string::npos) << err;
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_TRUE(IsCharDevice("/dev/full"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, RunFailedOutput,
                         testing::Values(FailedOutputCase{"Report", true, false, false},
                                         FailedOutputCase{"UiDump", false, true, false},
                                         FailedOutputCase{"Analytics", false, false, true}),
                         [](const testing::TestParamInfo<FailedOutputCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RunOutputsTest, AnalyticsFailureLeavesTheReportWritten) {
    LaunchOptions o = Options();
    o.analyticsFile = "/dev/full";
    o.reportFile = folder / "report.json";
    testing::internal::CaptureStderr();
    int status = -1;
    {
        GameRunner runner(o);
        status = runner.Run();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    const auto report = platform::json::Parse(shelltest::ReadFile(folder / "report.json"));
    ASSERT_TRUE(report.has_value());
    // The error line is also in the report's error logs.
    bool listed = false;
    for (const auto& line : (*report)["errorLogs"]) listed |= line.get<std::string>().find("analytics: ") == 0;
    EXPECT_TRUE(listed) << report->dump();
}

}  // namespace
