// The real nightcap writing its outputs where the user points them: through symlinks, into devices, and with exit
// status 1 and one message when an output cannot be written (the game itself runs to its end all the same).
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace {

namespace stdfs = std::filesystem;

// Points the report, the UI dump and the analytics file at unusual targets and checks the exit
// status, the messages and what stands at the path afterwards. A full device must give status 1
// and a message, while symlinks and a FIFO must receive the output and remain what they were. The
// fixture supplies a temporary folder and a short headless command line to which tests add their
// output options; the full-stdout test builds a shell command instead.
bool IsStillACharDevice(const char* path) {
    struct stat info {};
    // lstat looks at the path itself, so a symlink leading to a device does not count; a missing
    // path gives false.
    return ::lstat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

class OutputFiles : public testing::Test {
protected:
    std::vector<std::string> Args(std::vector<std::string> more) const {
        // The 20 frames here are the count that the report checks below expect.
        std::vector<std::string> args{"--headless", "--frames", "20", "--data-dir", folder / "data"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    shelltest::TempFolder folder;
};

struct FullCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    const char* option;
};

// Takes the folder and Args from the fixture and adds only the parameter, since OutputFiles is
// itself an ordinary, unparameterised fixture.
class OutputToAFullDevice : public OutputFiles, public testing::WithParamInterface<FullCase> {};

TEST_P(OutputToAFullDevice, IsStatusOneWithOneLineAndTheDeviceStays) {
    const e2e::RunResult run = e2e::RunNightcap(Args({GetParam().option, "/dev/full"}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    bool named = false;
    for (const std::string& line : run.errLines()) {
        // One single line must carry the prefix, the path and the reason; other lines on stderr
        // are allowed.
        named |= line.rfind("nightcap: ", 0) == 0 && line.find("/dev/full") != std::string::npos &&
                 line.find("No space left on device") != std::string::npos;
    }
    EXPECT_TRUE(named) << run.err;
    // Writing a temporary file and renaming it over the path would leave a regular file here,
    // which this check catches.
    EXPECT_TRUE(IsStillACharDevice("/dev/full")) << "the device must never be replaced by a file";
}

INSTANTIATE_TEST_SUITE_P(Options, OutputToAFullDevice,
                         testing::Values(FullCase{"Report", "--report"}, FullCase{"UiDump", "--dump-ui"},
                                         FullCase{"Analytics", "--analytics"}),
                         [](const testing::TestParamInfo<FullCase>& info) { return std::string(info.param.name); });

TEST_F(OutputFiles, ReportToAFullStdoutIsStatusOne) {
    // A shell is used so that stdout itself is the full device; the single quotes keep paths with
    // spaces whole.
    std::string command = "'" + e2e::NightcapBinary() + "' --headless --frames 5 --data-dir '" + (folder / "data") +
                          "' --report - > /dev/full 2> '" + (folder / "err.txt") + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, which has to be decoded before it can be compared with 1.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(shelltest::ReadFile(folder / "err.txt").find("cannot write the report to stdout"), std::string::npos);
}

TEST_F(OutputFiles, SymlinkedReportAndDumpWriteTheirTargets) {
    stdfs::create_directories(folder / "kept");
    shelltest::WriteFile(folder / "kept/report.json", "old");
    stdfs::create_symlink(folder / "kept/report.json", folder / "report.json");
    // Unlike the report's link, this one and the next are relative, resolved from the link's own
    // folder, and their targets do not exist yet, so the run has to create them through the link.
    stdfs::create_symlink("kept/ui.json", folder / "ui.json");
    stdfs::create_symlink("kept/events.jsonl", folder / "events.jsonl");
    const e2e::RunResult run = e2e::RunNightcap(Args({"--report", folder / "report.json", "--dump-ui",
                                                      folder / "ui.json", "--analytics", folder / "events.jsonl"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* link : {"report.json", "ui.json", "events.jsonl"}) {
        // symlink_status does not follow the link, so a link replaced by a plain file would fail
        // here.
        EXPECT_TRUE(stdfs::is_symlink(stdfs::symlink_status(folder / link))) << link;
    }
    // The old content is not valid JSON, so a successful parse shows that the target was
    // rewritten.
    const auto report = platform::json::Parse(shelltest::ReadFile(folder / "kept/report.json"));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)["frames"], 20);
    EXPECT_TRUE(platform::json::Parse(shelltest::ReadFile(folder / "kept/ui.json")).has_value());
    EXPECT_FALSE(shelltest::ReadFile(folder / "kept/events.jsonl").empty());
}

TEST_F(OutputFiles, ReportIntoAFifoReachesItsReader) {
    const std::string fifo = folder / "report.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader holds its end open while the game runs; the report is far smaller than what a pipe buffers.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // Opening the read end without blocking succeeds before any writer exists; with a reader
    // present, the game's own open need not wait.
    ASSERT_GE(reader, 0);
    const e2e::RunResult run = e2e::RunNightcap(Args({"--report", fifo}));
    std::string text;
    char buffer[4096];
    // The game has ended by now, so read returns the buffered bytes and then 0, as no writer is
    // left.
    for (ssize_t count = 0; (count = ::read(reader, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
    ::close(reader);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = platform::json::Parse(text);
    ASSERT_TRUE(report.has_value()) << text;
    EXPECT_EQ((*report)["frames"], 20);
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
