// Tests of the names given to kept copies of damaged saves and their order.
#include "platform/io/KeptCopies.h"

#include "platform/io/FileSystem.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace keptcopies_test {

using platform::kept::CopiesOldestFirst;
using platform::kept::NextName;

TEST(KeptCopies, AFreeStampNeedsNoCounter) {
    EXPECT_EQ(NextName("PlayerData.txt.corrupt", "20261224-015800", {"PlayerData.txt", "other-20261224-015800"}),
              "PlayerData.txt.corrupt-20261224-015800");
}

TEST(KeptCopies, ATakenStampGetsOneMoreThanTheHighestCounter) {
    const std::vector<std::string> names{"P.corrupt-20261224-015800", "P.corrupt-20261224-015800-3",
                                         "P.corrupt-20261224-015759-9"};
    EXPECT_EQ(NextName("P.corrupt", "20261224-015800", names), "P.corrupt-20261224-015800-4");
}

TEST(KeptCopies, OrderIsByStampThenCounterAsANumber) {
    const std::vector<std::string> names{"P.corrupt-20261224-015800-10", "P.corrupt-20261224-015800-2",
                                         "P.corrupt-20261224-015800",    "P.corrupt-20251224-235959-5",
                                         "P.corrupt-20261224-015800-journal", "P.corrupt", "Q.corrupt-20261224-015800"};
    EXPECT_EQ(CopiesOldestFirst("P.corrupt", names),
              (std::vector<std::string>{"P.corrupt-20251224-235959-5", "P.corrupt-20261224-015800",
                                        "P.corrupt-20261224-015800-2", "P.corrupt-20261224-015800-10"}));
}

TEST(KeptCopies, StampIsDateDashTime) {
    const std::string stamp = platform::kept::Stamp();
    ASSERT_EQ(stamp.size(), 15u);
    EXPECT_EQ(stamp[8], '-');
    EXPECT_EQ(CopiesOldestFirst("x", {"x-" + stamp}).size(), 1u);
}

namespace stdfs = std::filesystem;

class KeptCopiesOnDisk : public testing::Test {
protected:
    KeptCopiesOnDisk() {
        std::string pattern = (stdfs::temp_directory_path() / "nightcap-kept-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir_ = pattern;
        platform::Log::SetEcho(false);
    }
    ~KeptCopiesOnDisk() override {
        platform::Log::SetEcho(true);
        std::error_code ec;
        stdfs::remove_all(dir_, ec);
    }
    // A copy named `name` that was last written `ageHours` ago.
    void OldCopy(const std::string& name, int ageHours) {
        const std::string path = dir_ + "/" + name;
        ASSERT_TRUE(platform::fs::AtomicWrite(path, name));
        stdfs::last_write_time(path, stdfs::file_time_type::clock::now() - std::chrono::hours(ageHours));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        return CopiesOldestFirst("P.txt.corrupt", names);
    }

    std::string dir_;
};

// A clock once ahead stamped ten copies in the future: the copy made now sorts first by name, yet stays.
TEST_F(KeptCopiesOnDisk, CopiesStampedInTheFutureDoNotPushOutTheNewOne) {
    for (int i = 0; i < platform::kept::kMaxCopies; ++i) OldCopy("P.txt.corrupt-20991231-00000" + std::to_string(i), 1);
    ASSERT_TRUE(platform::fs::AtomicWrite(dir_ + "/P.txt", "now"));
    const auto aside = platform::kept::KeepFileAside(dir_ + "/P.txt", ".corrupt");
    ASSERT_TRUE(aside.has_value());
    EXPECT_TRUE(stdfs::exists(*aside));
    EXPECT_EQ(platform::fs::ReadFile(*aside).value_or(""), "now");
    EXPECT_EQ(Names().size(), static_cast<std::size_t>(platform::kept::kMaxCopies));
}

// The age on disk decides which go, not the stamp: the copy written longest ago goes first.
TEST_F(KeptCopiesOnDisk, TheOldestOnDiskGoesWhateverItsName) {
    // Names in one order, times in the other: the last name was written longest ago.
    for (int i = 0; i < platform::kept::kMaxCopies; ++i)
        OldCopy("P.txt.corrupt-20250101-00000" + std::to_string(i), 1 + i);
    const auto copy = platform::kept::KeepFileCopy(dir_ + "/P.txt", ".corrupt", "bytes");
    ASSERT_TRUE(copy.has_value());
    const auto names = Names();
    EXPECT_EQ(names.size(), static_cast<std::size_t>(platform::kept::kMaxCopies));
    EXPECT_EQ(std::count(names.begin(), names.end(), "P.txt.corrupt-20250101-000009"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "P.txt.corrupt-20250101-000000"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), stdfs::path(*copy).filename().string()), 1);
}

// A file renamed aside keeps its own (old) time; it is still the copy just made and stays.
TEST_F(KeptCopiesOnDisk, ACopyRenamedAsideStaysThoughItsTimeIsOld) {
    for (int i = 0; i < platform::kept::kMaxCopies; ++i) OldCopy("P.txt.corrupt-20250101-00000" + std::to_string(i), 1);
    OldCopy("P.txt", 1000);
    const auto aside = platform::kept::KeepFileAside(dir_ + "/P.txt", ".corrupt");
    ASSERT_TRUE(aside.has_value());
    EXPECT_TRUE(stdfs::exists(*aside));
    EXPECT_EQ(Names().size(), static_cast<std::size_t>(platform::kept::kMaxCopies));
}

TEST_F(KeptCopiesOnDisk, AnEntryStampedInTheFutureDoesNotPushOutTheNewOne) {
    auto store = platform::KeyValueStore::Open(dir_);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < platform::kept::kMaxCopies; ++i)
        ASSERT_TRUE(store->SetString("E.corrupt-20991231-00000" + std::to_string(i), "future"));
    const auto aside = platform::kept::KeepEntryAside(*store, "E", ".corrupt", "now");
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(store->GetString(*aside), "now");
    EXPECT_EQ(store->KeysWithPrefix("E.corrupt-").size(), static_cast<std::size_t>(platform::kept::kMaxCopies));
    // The oldest by name among the others went.
    EXPECT_FALSE(store->HasKey("E.corrupt-20991231-000000"));
}

}  // namespace keptcopies_test
