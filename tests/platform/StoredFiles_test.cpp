// Tests of how the data folder's files are read and replaced: only small regular files are read, a staged file
// replaces its target only when asked, and the temporaries of killed writes are cleared by name.
#include "platform/io/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/FaultInjection.h"
#include "support/TempFolder.h"

namespace storedfiles_test {

namespace stdfs = std::filesystem;
namespace fs = platform::fs;

class StoredFiles : public testing::Test {
protected:
    void TearDown() override { platform::fault::Install(nullptr); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder_{"stored"};
    std::string dir_ = folder_.string();
};

// One row of the read table: make puts something, or nothing, at the path, and the rest is what
// reading it must report.
struct ReadCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    fs::ReadProblem problem;
    const char* said;  // in the error, beside the path
};

class StoredFileReads : public StoredFiles, public testing::WithParamInterface<ReadCase> {};

TEST_P(StoredFileReads, OnlySmallRegularFilesAreReadAndNothingBlocks) {
    const std::string path = Path("save");
    GetParam().make(path);
    // The limit of 64 bytes is what "OverTheLimit" exceeds by one with its 65.
    const auto read = fs::ReadStoredFile(path, 64);
    EXPECT_EQ(read.problem, GetParam().problem);
    if (GetParam().problem == fs::ReadProblem::None) {
        ASSERT_TRUE(read.bytes.has_value());
        EXPECT_EQ(*read.bytes, "{\"gold\":1}");
        EXPECT_TRUE(read.error.empty());
    } else {
        EXPECT_FALSE(read.bytes.has_value());
        // A refusal must name the path as well as the reason, and must carry no bytes.
        EXPECT_NE(read.error.find(path), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(GetParam().said), std::string::npos) << read.error;
    }
}

// An ordinary open of a pipe with no writer would wait for one, and /dev/zero has no end, so a
// plain read of either would hang the test. Links are judged by their target: one to a regular
// file is read, one to a device is refused. The last lambda turns each row's name into the test's
// name, so those names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFileReads,
    testing::Values(
        ReadCase{"Regular", [](const std::string& p) { std::ofstream(p) << "{\"gold\":1}"; }, fs::ReadProblem::None, ""},
        ReadCase{"LinkToARegularFile",
                 [](const std::string& p) {
                     std::ofstream(p + ".real") << "{\"gold\":1}";
                     stdfs::create_symlink(p + ".real", p);
                 },
                 fs::ReadProblem::None, ""},
        ReadCase{"Missing", [](const std::string&) {}, fs::ReadProblem::Missing, "cannot open"},
        ReadCase{"Pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, fs::ReadProblem::NotRegular,
                 "is a FIFO, not a regular file"},
        ReadCase{"LinkToDevZero", [](const std::string& p) { stdfs::create_symlink("/dev/zero", p); },
                 fs::ReadProblem::NotRegular, "is a character device"},
        ReadCase{"Folder", [](const std::string& p) { stdfs::create_directory(p); }, fs::ReadProblem::NotRegular,
                 "a folder"},
        ReadCase{"OverTheLimit", [](const std::string& p) { std::ofstream(p) << std::string(65, 'x'); },
                 fs::ReadProblem::TooLarge, "the limit is 64"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredFiles, AStagedFileReplacesItsTargetOnlyWhenAsked) {
    Write("save", "old");
    {
        // The inner block ends the staged file's life without Replace, which must delete the
        // temporary and leave "old" in place.
        auto staged = fs::StagedFile::Stage(Path("save"), "new");
        ASSERT_TRUE(staged.has_value());
        EXPECT_EQ(fs::ReadFile(Path("save")), "old");
        EXPECT_EQ(Names().size(), 2u) << "the temporary beside it";
    }
    EXPECT_EQ(fs::ReadFile(Path("save")), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"save"}) << "dropped, the temporary is gone";

    auto staged = fs::StagedFile::Stage(Path("save"), "new");
    ASSERT_TRUE(staged.has_value());
    // Moving hands the temporary over: the new object does the replacing, and it can do so once.
    auto moved = std::move(*staged);
    EXPECT_TRUE(moved.Replace());
    EXPECT_EQ(fs::ReadFile(Path("save")), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"save"});
    std::string error;
    EXPECT_FALSE(moved.Replace(&error)) << "once only";
}

TEST_F(StoredFiles, NothingIsStagedOverAFolderOrADevice) {
    // The folder has something in it, and the list at the end shows that it survives.
    stdfs::create_directories(Path("save/inside"));
    std::string error;
    EXPECT_FALSE(fs::StagedFile::Stage(Path("save"), "new", &error).has_value());
    EXPECT_NE(error.find(Path("save")), std::string::npos) << error;
    // The link is followed, so its target, a device, is what gets refused.
    stdfs::create_symlink("/dev/null", Path("device"));
    EXPECT_FALSE(fs::StagedFile::Stage(Path("device"), "new").has_value());
    EXPECT_EQ(Names(), (std::vector<std::string>{"device", "save"}));
}

// A crash between staging and replacing leaves the temporary; the next start deletes it, and only such names.
TEST_F(StoredFiles, TemporariesOfKilledWritesAreRemovedByName) {
    // Of these, the second and third are removed: a leading dot, the save's name, possibly a
    // further suffix such as ".corrupt-...", then ".tmp-" and six characters. The others each miss
    // one part: another file's name, a longer ending, or no leading dot. The save itself stays.
    Write("PlayerData.txt", "save");
    Write(".PlayerData.txt.tmp-Ab12Cd", "cut short");
    Write(".PlayerData.txt.corrupt-20260101-000000.tmp-x9Y8z7", "a kept copy cut short");
    Write(".other.tmp-Ab12Cd", "not ours");
    Write(".PlayerData.txt.tmp-toolongname", "not a temporary's name");
    Write("PlayerData.txt.tmp-Ab12Cd", "not hidden");
    const auto removed = fs::RemoveStaleTemporaries(dir_, "PlayerData.txt");
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(Names(), (std::vector<std::string>{".PlayerData.txt.tmp-toolongname", ".other.tmp-Ab12Cd",
                                                 "PlayerData.txt", "PlayerData.txt.tmp-Ab12Cd"}));
}

// The fault plan counts each guarded step of a write and stops them all after a kill.
TEST_F(StoredFiles, TheFaultPlanFailsOrStopsTheNthStep) {
    // A plan with no failure set only records, which gives the order of steps the numbers below
    // refer to: write 1, sync 2, rename 3, folder sync 4.
    auto plan = std::make_shared<platform::fault::Plan>();
    platform::fault::Install(plan);
    ASSERT_TRUE(fs::AtomicWrite(Path("save"), "first"));
    EXPECT_EQ(plan->trace(), (std::vector<std::string>{"write " + Path("save"), "sync " + Path("save"),
                                                        "rename " + Path("save"), "sync " + dir_}));
    // Stops at 3 because step 4 comes after the rename, when the new content is already in place
    // and "first" could no longer be expected.
    for (std::int64_t step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        // A new plan for each round, so that counting starts again from one.
        auto failing = std::make_shared<platform::fault::Plan>();
        failing->FailAt(step);
        platform::fault::Install(failing);
        std::string error;
        EXPECT_FALSE(fs::AtomicWrite(Path("save"), "second", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(fs::ReadFile(Path("save")), "first");
        EXPECT_EQ(Names(), std::vector<std::string>{"save"}) << "a failed write cleans up after itself";
    }
    auto killing = std::make_shared<platform::fault::Plan>();
    // Step 3 is the rename, so the temporary is complete but the target is still the old file.
    killing->KillAt(3);
    platform::fault::Install(killing);
    EXPECT_FALSE(fs::AtomicWrite(Path("save"), "second"));
    EXPECT_TRUE(killing->killed());
    EXPECT_FALSE(fs::AtomicWrite(Path("other"), "third")) << "nothing after the crash";
    EXPECT_EQ(fs::ReadFile(Path("save")), "first");
    // The two names are "save" and that temporary; the refused write of "other" adds nothing.
    EXPECT_EQ(Names().size(), 2u) << "the dead write's temporary stays, as after a real crash";
}

}  // namespace storedfiles_test
