// Tests of the file helpers, above all that an interrupted atomic write never leaves a torn file.
#include "platform/io/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

namespace {

class FileSystemTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return (stdfs::path(dir_) / name).string(); }

    static void WriteDirect(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::binary) << data;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool IsTempNameFor(const std::string& name, const std::string& target) {
        const std::string prefix = "." + target + ".tmp-";
        return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
    }

    test::TempFolder folder_{"fs"};
    std::string dir_ = folder_.string();
};

}  // namespace

// ---- AtomicWrite

TEST_F(FileSystemTest, AtomicWriteCreatesAndReplacesLeavingNoTemporary) {
    const std::string path = Path("save.txt");
    ASSERT_TRUE(fs::AtomicWrite(path, "first"));
    EXPECT_EQ(fs::ReadFile(path), "first");
    ASSERT_TRUE(fs::AtomicWrite(path, "the second, longer text"));
    EXPECT_EQ(fs::ReadFile(path), "the second, longer text");
    ASSERT_TRUE(fs::AtomicWrite(path, ""));
    EXPECT_EQ(fs::ReadFile(path), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"save.txt"});
}

TEST_F(FileSystemTest, AtomicWriteKeepsBinaryBytes) {
    const std::string data("a\0b\xff\n\r", 6);
    ASSERT_TRUE(fs::AtomicWrite(Path("bin"), data));
    EXPECT_EQ(fs::ReadFile(Path("bin")), data);
}

TEST_F(FileSystemTest, AtomicWriteKeepsTheOldPermissions) {
    const std::string path = Path("private.txt");
    WriteDirect(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(fs::AtomicWrite(path, "new"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, AtomicWriteIntoAMissingFolderFailsWithAReason) {
    std::string error;
    EXPECT_FALSE(fs::AtomicWrite(Path("no/such/folder/save.txt"), "x", &error));
    EXPECT_NE(error.find("save.txt"), std::string::npos) << error;
    EXPECT_TRUE(Names().empty());
}

TEST_F(FileSystemTest, AtomicWriteRefusesAPathWithoutFileName) {
    std::string error;
    EXPECT_FALSE(fs::AtomicWrite(dir_ + "/", "x", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FileSystemTest, BeforeRenameSeesTheCompleteTemporaryAndTheUntouchedTarget) {
    const std::string path = Path("save.txt");
    WriteDirect(path, "old save");
    int calls = 0;
    fs::AtomicWriteOptions options;
    options.beforeRename = [&] {
        ++calls;
        EXPECT_EQ(fs::ReadFile(path), "old save");
        const auto names = Names();
        ASSERT_EQ(names.size(), 2u);
        ASSERT_TRUE(IsTempNameFor(names[0], "save.txt")) << names[0];
        EXPECT_EQ(fs::ReadFile(Path(names[0])), "new save");
    };
    ASSERT_TRUE(fs::AtomicWrite(path, "new save", nullptr, options));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fs::ReadFile(path), "new save");
}

// A process that dies just before the rename, the worst moment, with or without a previous file.
struct CrashCase {
    const char* name;
    bool oldFile;
    bool killed;  // SIGKILL, else _exit(1)
};

class AtomicWriteCrashTest : public FileSystemTest, public testing::WithParamInterface<CrashCase> {};

TEST_P(AtomicWriteCrashTest, LeavesTheOldFileWhole) {
    // "fast": the child is forked right here, so it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const CrashCase& c = GetParam();
    const std::string path = Path("PlayerData.txt");
    const std::string oldText(5000, 'o');
    if (c.oldFile) WriteDirect(path, oldText);

    auto crash = [&] {
        fs::AtomicWriteOptions options;
        options.beforeRename = [killed = c.killed] {
            if (killed) std::raise(SIGKILL);
            ::_exit(1);
        };
        (void)fs::AtomicWrite(path, std::string(9000, 'n'), nullptr, options);  // the seam ends the process first
        std::exit(0);  // not reached
    };
    if (c.killed) {
        EXPECT_EXIT(crash(), testing::KilledBySignal(SIGKILL), "");
    } else {
        EXPECT_EXIT(crash(), testing::ExitedWithCode(1), "");
    }

    if (c.oldFile) {
        EXPECT_EQ(fs::ReadFile(path), oldText);
    } else {
        EXPECT_FALSE(fs::Exists(path));
    }
    for (const std::string& name : Names()) {
        if (name != "PlayerData.txt") {
            EXPECT_TRUE(IsTempNameFor(name, "PlayerData.txt")) << name;
        }
    }

    // The next write goes through and the leftover temporary does not get in its way.
    ASSERT_TRUE(fs::AtomicWrite(path, "after"));
    EXPECT_EQ(fs::ReadFile(path), "after");
}

INSTANTIATE_TEST_SUITE_P(Table, AtomicWriteCrashTest,
                         testing::Values(CrashCase{"ExitOverOldFile", true, false},
                                         CrashCase{"KillOverOldFile", true, true},
                                         CrashCase{"ExitWithoutOldFile", false, false},
                                         CrashCase{"KillWithoutOldFile", false, true}),
                         [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// ---- Reading and small operations

TEST_F(FileSystemTest, ReadFileOfMissingFileOrFolderGivesNothing) {
    std::string error;
    EXPECT_EQ(fs::ReadFile(Path("missing"), &error), std::nullopt);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(fs::ReadFile(dir_, &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

TEST_F(FileSystemTest, ExistsAndIsDirectory) {
    WriteDirect(Path("file"), "x");
    EXPECT_TRUE(fs::Exists(Path("file")));
    EXPECT_FALSE(fs::IsDirectory(Path("file")));
    EXPECT_TRUE(fs::Exists(dir_));
    EXPECT_TRUE(fs::IsDirectory(dir_));
    EXPECT_FALSE(fs::Exists(Path("none")));
    EXPECT_FALSE(fs::IsDirectory(Path("none")));
}

TEST_F(FileSystemTest, CreateDirectoriesMakesNestedFoldersAndAcceptsExistingOnes) {
    const std::string nested = Path("a/b/c");
    EXPECT_TRUE(fs::CreateDirectories(nested));
    EXPECT_TRUE(fs::IsDirectory(nested));
    EXPECT_TRUE(fs::CreateDirectories(nested));

    WriteDirect(Path("file"), "x");
    std::string error;
    EXPECT_FALSE(fs::CreateDirectories(Path("file/sub"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::CreateDirectories(Path("file"), &error));
}

TEST_F(FileSystemTest, RemoveTellsWhetherSomethingWasDeleted) {
    WriteDirect(Path("file"), "x");
    std::string error;
    EXPECT_TRUE(fs::Remove(Path("file"), &error));
    EXPECT_FALSE(fs::Exists(Path("file")));
    EXPECT_FALSE(fs::Remove(Path("file"), &error));
    EXPECT_TRUE(error.empty());

    ASSERT_TRUE(fs::CreateDirectories(Path("full")));
    WriteDirect(Path("full/inner"), "x");
    EXPECT_FALSE(fs::Remove(Path("full"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::Exists(Path("full/inner")));
}

TEST_F(FileSystemTest, RenameReplacesTheTarget) {
    WriteDirect(Path("from"), "new");
    WriteDirect(Path("to"), "old");
    EXPECT_TRUE(fs::Rename(Path("from"), Path("to")));
    EXPECT_EQ(fs::ReadFile(Path("to")), "new");
    EXPECT_FALSE(fs::Exists(Path("from")));

    std::string error;
    EXPECT_FALSE(fs::Rename(Path("from"), Path("to"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fs::ReadFile(Path("to")), "new");
}

TEST_F(FileSystemTest, AppendLineAddsWholeLines) {
    const std::string path = Path("output.txt");
    EXPECT_TRUE(fs::AppendLine(path, "first"));
    EXPECT_TRUE(fs::AppendLine(path, ""));
    EXPECT_TRUE(fs::AppendLine(path, "日志 third"));
    EXPECT_EQ(fs::ReadFile(path), "first\n\n日志 third\n");

    std::string error;
    EXPECT_FALSE(fs::AppendLine(Path("no/folder/log.txt"), "x", &error));
    EXPECT_FALSE(error.empty());
}
