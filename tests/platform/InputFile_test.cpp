// Input files: a regular file under the limit is read whole; a FIFO, a device, a folder, a missing or an oversized
// file is refused at once with a reason that names the path.
#include "platform/io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "shell/ShellTestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using platform::input_file::Read;

class InputFileTest : public testing::Test {
protected:
    shelltest::TempFolder dir;
};

TEST_F(InputFileTest, ReadsARegularFileWholeAlsoThroughALink) {
    const std::string text = std::string("{\"a\":1}\n") + std::string(100000, ' ') + std::string("\0tail", 5);
    shelltest::WriteFile(dir / "file.json", text);
    stdfs::create_symlink("file.json", dir / "link.json");
    for (const std::string& path : {dir / "file.json", dir / "link.json"}) {
        std::string error;
        const auto read = Read(path, &error);
        ASSERT_TRUE(read.has_value()) << error;
        EXPECT_EQ(*read, text);
    }
    shelltest::WriteFile(dir / "empty", "");
    EXPECT_EQ(Read(dir / "empty").value_or("x"), "");
}

TEST_F(InputFileTest, LimitIsInclusive) {
    shelltest::WriteFile(dir / "ten", "0123456789");
    EXPECT_TRUE(Read(dir / "ten", nullptr, 10).has_value());
    std::string error;
    EXPECT_FALSE(Read(dir / "ten", &error, 9).has_value());
    EXPECT_NE(error.find("too large: 10 bytes, the limit is 9"), std::string::npos) << error;
}

struct RefusalCase {
    const char* name;
    const char* path;  // under the test folder unless absolute
    const char* says;
};

class InputRefusal : public InputFileTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(InputRefusal, IsImmediateWithAReason) {
    const RefusalCase& c = GetParam();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    stdfs::create_symlink("fifo", dir / "link-to-fifo");
    stdfs::create_directories(dir / "folder");
    shelltest::WriteFile(dir / "big", std::string(platform::input_file::kDefaultLimit + 1, 'x'));
    const std::string path = c.path[0] == '/' ? std::string(c.path) : dir / c.path;
    // A FIFO with no writer would block an ordinary open for ever; the read must come back at once.
    auto pending = std::async(std::launch::async, [path] {
        std::string error;
        const bool read = Read(path, &error).has_value();
        return std::make_pair(read, error);
    });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let a read stuck on the FIFO go, so the failure is reported instead of hanging the suite.
        const int writer = ::open((dir / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
        pending.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "blocked on " << path;
    }
    const auto [read, error] = pending.get();
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, InputRefusal,
    testing::Values(RefusalCase{"Fifo", "fifo", "is a FIFO, not a regular file"},
                    RefusalCase{"LinkToFifo", "link-to-fifo", "is a FIFO"},
                    RefusalCase{"Folder", "folder", "is a folder"},
                    RefusalCase{"Device", "/dev/zero", "is a character device"},
                    RefusalCase{"Missing", "none.json", "No such file or directory"},
                    RefusalCase{"TooLarge", "big", "is too large"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
