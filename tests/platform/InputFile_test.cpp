// Input files: a regular file under the limit is read whole, or opened for reading its parts; a FIFO, a device, a
// folder, a missing or an oversized file is refused at once, either way, with a reason that names the path.
#include "platform/io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "shell/ShellTestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using platform::input_file::Open;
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
    EXPECT_NE(Open(dir / "ten", nullptr, 10), nullptr);
    std::string error;
    EXPECT_FALSE(Read(dir / "ten", &error, 9).has_value());
    EXPECT_NE(error.find("too large: 10 bytes, the limit is 9"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(Open(dir / "ten", &error, 9), nullptr);
    EXPECT_NE(error.find("too large: 10 bytes, the limit is 9"), std::string::npos) << error;
}

// Opened, a file gives the bytes asked for wherever they lie, fewer at its end, and nothing past it.
TEST_F(InputFileTest, AnOpenedFileGivesThePartsAskedFor) {
    std::string text;
    for (int i = 0; i < 70000; ++i) text += static_cast<char>('a' + i % 26);
    shelltest::WriteFile(dir / "font.ttc", text);
    stdfs::create_symlink("font.ttc", dir / "link.ttc");
    for (const std::string& path : {dir / "font.ttc", dir / "link.ttc"}) {
        std::string error;
        const auto file = Open(path, &error);
        ASSERT_NE(file, nullptr) << error;
        EXPECT_EQ(file->size(), text.size());
        struct Part {
            std::uint64_t offset;
            std::size_t count;
            std::int64_t got;
        };
        for (const Part part : {Part{0, 10, 10}, Part{65530, 20, 20}, Part{69990, 20, 10}, Part{70000, 5, 0},
                                Part{90000, 5, 0}}) {
            std::string bytes(part.count, '\0');
            ASSERT_EQ(file->ReadAt(part.offset, bytes.data(), part.count), part.got) << path << " at " << part.offset;
            bytes.resize(static_cast<std::size_t>(part.got));
            EXPECT_EQ(bytes, text.substr(std::min<std::size_t>(part.offset, text.size()), bytes.size()))
                << path << " at " << part.offset;
        }
    }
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
        std::string error, openError;
        const bool read = Read(path, &error).has_value();
        const bool opened = Open(path, &openError) != nullptr;
        return std::make_tuple(read, error, opened, openError);
    });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let a read stuck on the FIFO go, so the failure is reported instead of hanging the suite.
        const int writer = ::open((dir / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
        pending.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "blocked on " << path;
    }
    const auto [read, error, opened, openError] = pending.get();
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(opened);
    EXPECT_EQ(openError, error);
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
