// Output files written where their path leads: through symlinks to the target, in place into devices and FIFOs,
// atomically over regular files, and a one-line error whenever the data does not all arrive.
#include "platform/io/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "shell/ShellTestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using platform::output::AppendLine;
using platform::output::WriteFile;

bool IsSymlink(const std::string& path) {
    std::error_code ec;
    return stdfs::is_symlink(stdfs::symlink_status(path, ec));
}

class OutputFileTest : public testing::Test {
protected:
    shelltest::TempFolder dir;
};

// The writers that go through this: a whole file, or one appended line.
enum class Writer { Whole, Line };

struct LinkCase {
    const char* name;
    Writer writer;
    bool targetExists;
    bool relativeLink;
    bool twoHops;
};

class OutputThroughLink : public OutputFileTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(OutputThroughLink, WritesTheTargetAndKeepsTheLink) {
    const LinkCase& c = GetParam();
    stdfs::create_directories(dir / "real");
    const std::string target = dir / "real/out.json";
    if (c.targetExists) shelltest::WriteFile(target, "old\n");
    const std::string link = dir / "link.json";
    const std::string linkText = c.relativeLink ? "real/out.json" : target;
    if (c.twoHops) {
        stdfs::create_symlink(linkText, dir / "middle.json");
        stdfs::create_symlink("middle.json", link);
    } else {
        stdfs::create_symlink(linkText, link);
    }
    std::string error;
    const bool written = c.writer == Writer::Whole ? WriteFile(link, "new\n", &error) : AppendLine(link, "new", &error);
    ASSERT_TRUE(written) << error;
    EXPECT_TRUE(IsSymlink(link)) << "the link itself is never replaced";
    if (c.twoHops) {
        EXPECT_TRUE(IsSymlink(dir / "middle.json"));
    }
    const std::string expected = c.writer == Writer::Line && c.targetExists ? "old\nnew\n" : "new\n";
    EXPECT_EQ(shelltest::ReadFile(target), expected);
    // No temporary left beside the link or the target.
    EXPECT_EQ(shelltest::EntryCount(dir / "real"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Links, OutputThroughLink,
    testing::Values(LinkCase{"WholeOverExisting", Writer::Whole, true, false, false},
                    LinkCase{"WholeRelative", Writer::Whole, true, true, false},
                    LinkCase{"WholeDanglingMakesTheTarget", Writer::Whole, false, true, false},
                    LinkCase{"WholeTwoHops", Writer::Whole, true, true, true},
                    LinkCase{"WholeTwoHopsDangling", Writer::Whole, false, false, true},
                    LinkCase{"LineAppendsToTarget", Writer::Line, true, true, false},
                    LinkCase{"LineDanglingMakesTheTarget", Writer::Line, false, false, false}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(OutputFileTest, RegularFileIsReplacedWithItsPermissionsKept) {
    const std::string file = dir / "report.json";
    shelltest::WriteFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string error;
    ASSERT_TRUE(WriteFile(file, "new", &error)) << error;
    EXPECT_EQ(shelltest::ReadFile(file), "new");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by rename, so a reader never sees half a file";
}

TEST_F(OutputFileTest, DeviceIsWrittenInPlaceNotReplaced) {
    // /dev/null takes anything; the device must still be a device afterwards (root could rename over it).
    std::string error;
    EXPECT_TRUE(WriteFile("/dev/null", "data", &error)) << error;
    EXPECT_TRUE(AppendLine("/dev/null", "line", &error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(OutputFileTest, LinkToADeviceWritesTheDevice) {
    const std::string link = dir / "sink";
    stdfs::create_symlink("/dev/null", link);
    std::string error;
    EXPECT_TRUE(WriteFile(link, "data", &error)) << error;
    EXPECT_TRUE(IsSymlink(link));
}

struct OutputFailureCase {
    const char* name;
    Writer writer;
    const char* path;  // under the test folder unless absolute
    const char* says;
};

class OutputFailure : public OutputFileTest, public testing::WithParamInterface<OutputFailureCase> {};

TEST_P(OutputFailure, IsAOneLineErrorNamingThePath) {
    const OutputFailureCase& c = GetParam();
    stdfs::create_directories(dir / "folder");
    stdfs::create_symlink("loop-b", dir / "loop-a");
    stdfs::create_symlink("loop-a", dir / "loop-b");
    const std::string path = c.path[0] == '/' ? std::string(c.path) : dir / c.path;
    std::string error;
    const bool written = c.writer == Writer::Whole ? WriteFile(path, "data", &error) : AppendLine(path, "data", &error);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    struct stat info {};
    if (std::string(c.path) == "/dev/full") {
        ASSERT_EQ(::stat("/dev/full", &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device is still a device";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OutputFailure,
    testing::Values(OutputFailureCase{"FullDevice", Writer::Whole, "/dev/full", "No space left on device"},
                    OutputFailureCase{"FullDeviceLine", Writer::Line, "/dev/full", "No space left on device"},
                    OutputFailureCase{"Folder", Writer::Whole, "folder", "is a folder"},
                    OutputFailureCase{"FolderLine", Writer::Line, "folder", "is a folder"},
                    OutputFailureCase{"MissingFolder", Writer::Whole, "none/out.json", "none"},
                    OutputFailureCase{"MissingFolderLine", Writer::Line, "none/out.json", "none"},
                    OutputFailureCase{"LinkLoop", Writer::Whole, "loop-a", "symbolic links"},
                    OutputFailureCase{"LinkLoopLine", Writer::Line, "loop-a", "symbolic links"}),
    [](const testing::TestParamInfo<OutputFailureCase>& info) { return std::string(info.param.name); });

TEST_F(OutputFileTest, FifoWithoutAReaderIsAnErrorNotAWait) {
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(WriteFile(fifo, "data", &error));
    EXPECT_NE(error.find("no process is reading"), std::string::npos) << error;
    EXPECT_FALSE(AppendLine(fifo, "data", &error));
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "still the FIFO";
}

TEST_F(OutputFileTest, FifoWithAReaderGetsEverything) {
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // More than a pipe holds, so the writer has to wait for the reader part of the way.
    const std::string data(256 * 1024, 'x');
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    // Until everything came or time is up: before the writer opens its end, a read sees no writer and returns 0.
    std::thread drain([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char buffer[4096];
        while (received.size() < data.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t count = ::read(reader, buffer, sizeof buffer);
            if (count > 0) {
                received.append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno == EAGAIN || errno == EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                break;
            }
        }
    });
    std::string error;
    const bool written = WriteFile(fifo, data, &error);
    drain.join();
    ::close(reader);
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(received.size(), data.size());
}

TEST_F(OutputFileTest, ResolveNamesWhatThePathLeadsTo) {
    using platform::output::TargetKind;
    shelltest::WriteFile(dir / "file", "x");
    stdfs::create_symlink("file", dir / "to-file");
    stdfs::create_symlink("sub/new", dir / "dangling");
    struct Expect {
        std::string path;
        TargetKind kind;
        std::string resolved;
    };
    const std::string real = stdfs::canonical(dir.path()).string();
    for (const Expect& e : {Expect{dir / "file", TargetKind::RegularFile, real + "/file"},
                            Expect{dir / "to-file", TargetKind::RegularFile, real + "/file"},
                            Expect{dir / "dangling", TargetKind::Missing, dir / "sub/new"},
                            Expect{dir / "new", TargetKind::Missing, dir / "new"},
                            Expect{dir.path().string(), TargetKind::Folder, dir.path().string()},
                            Expect{"/dev/null", TargetKind::Device, "/dev/null"}}) {
        platform::output::Target target;
        std::string error;
        ASSERT_TRUE(platform::output::Resolve(e.path, target, &error)) << e.path << ": " << error;
        EXPECT_EQ(target.kind, e.kind) << e.path;
        EXPECT_EQ(target.resolved, e.resolved) << e.path;
    }
}

}  // namespace
