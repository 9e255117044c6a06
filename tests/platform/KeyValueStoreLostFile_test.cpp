// The store when its file goes wrong under it: locked or read-only at start, deleted or cut short while open, and a
// store that could not be opened failing every batch instead of pretending to save.
#include "platform/io/KeyValueStore.h"

#include "platform/io/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/io/KeptCopies.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kvlostfile_test {

using platform::KeyValueStore;
namespace stdfs = std::filesystem;

class KeyValueStoreLostFile : public testing::Test {
protected:
    KeyValueStoreLostFile() {
        std::string pattern = (stdfs::temp_directory_path() / "nightcap-kvlost-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir_ = pattern;
        file_ = dir_ + "/prefs.db";
        platform::Log::SetEcho(false);
    }
    ~KeyValueStoreLostFile() override {
        platform::Log::SetEcho(true);
        std::error_code ec;
        stdfs::remove_all(dir_, ec);
    }
    int KeptStores() const {
        int count = 0;
        for (const auto& entry : stdfs::directory_iterator(dir_))
            count += entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0 ? 1 : 0;
        return count;
    }

    std::string dir_;
    std::string file_;
};

// Another program's connection holding the database's exclusive lock.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::string& file) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        db_.reset(raw);
        held_ = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool held() const { return held_; }

private:
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_{nullptr, &sqlite3_close};
    bool held_ = false;
};

TEST_F(KeyValueStoreLostFile, AStartCheckSeesALockHeldElsewhereAfterAShortWait) {
    ASSERT_TRUE(KeyValueStore::Open(file_)->SetString("k", "v"));
    ExclusiveLock lock(file_);
    ASSERT_TRUE(lock.held());
    const auto before = std::chrono::steady_clock::now();
    const std::string why = KeyValueStore::CheckWritable(file_);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_NE(why.find("is locked by another program"), std::string::npos) << why;
    EXPECT_NE(why.find(file_), std::string::npos) << why;
    EXPECT_GE(waited, std::chrono::milliseconds(KeyValueStore::kBusyMilliseconds / 2));
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(KeyValueStoreLostFile, AStartCheckPassesWhatTheGameCanWriteOrMend) {
    EXPECT_EQ(KeyValueStore::CheckWritable(file_), "") << "no store yet";
    ASSERT_TRUE(platform::fs::AtomicWrite(file_, "not a database at all, only text"));
    EXPECT_EQ(KeyValueStore::CheckWritable(file_), "") << "a damaged store is kept aside later";
    stdfs::remove(file_);
    ASSERT_TRUE(KeyValueStore::Open(file_)->SetString("k", "v"));
    const std::string bytes = platform::fs::ReadFile(file_).value_or("");
    EXPECT_EQ(KeyValueStore::CheckWritable(file_), "");
    EXPECT_EQ(platform::fs::ReadFile(file_).value_or(""), bytes) << "the check changes nothing";
    EXPECT_FALSE(stdfs::exists(file_ + "-journal"));
}

TEST_F(KeyValueStoreLostFile, AStartCheckRefusesAReadOnlyStore) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes a read-only file all the same";
    ASSERT_TRUE(KeyValueStore::Open(file_)->SetString("k", "v"));
    ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
    const std::string why = KeyValueStore::CheckWritable(file_);
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
}

// A store that could not be opened (locked at start) refuses the whole batch: a save through it is no save.
TEST_F(KeyValueStoreLostFile, ABatchIntoAStoreThatCouldNotBeOpenedFails) {
    ASSERT_TRUE(KeyValueStore::Open(file_)->SetString("k", "v"));
    ExclusiveLock lock(file_);
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(KeyValueStore::Open(file_), nullptr);
    // Shared() keeps such a store; the test world's data folder is ours.
    platform::Application::SetPersistentDataPath(dir_);
    KeyValueStore::ResetShared();
    KeyValueStore& store = KeyValueStore::Shared();
    {
        KeyValueStore::Batch batch(store);
        EXPECT_FALSE(store.SetString("a", "1"));
        EXPECT_TRUE(store.batchFailed());
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_FALSE(store.Save());
    KeyValueStore::ResetShared();
}

struct Loss {
    const char* name;
    std::function<void(const std::string& file)> lose;
    int keptStores;  // copies of the old file kept aside
};

class KeyValueStoreLosses : public KeyValueStoreLostFile, public testing::WithParamInterface<Loss> {};

// Between two saves: the next batch makes the store anew and all of that batch is in it.
TEST_P(KeyValueStoreLosses, TheNextBatchStoresEverythingInANewFile) {
    auto store = KeyValueStore::Open(dir_);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(store->SetString("old" + std::to_string(i), std::string(200, 'x')));
    GetParam().lose(file_);
    {
        KeyValueStore::Batch batch(*store);
        EXPECT_TRUE(store->SetString("a", "1"));
        EXPECT_TRUE(store->SetString("b", "2"));
        EXPECT_TRUE(batch.Commit());
    }
    store.reset();
    auto reopened = KeyValueStore::Open(dir_);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetString("a"), "1");
    EXPECT_EQ(reopened->GetString("b"), "2");
    EXPECT_EQ(KeptStores(), GetParam().keptStores);
}

// In the middle of a save: the entries written before the loss reach the new file as well.
TEST_P(KeyValueStoreLosses, ABatchCutInTheMiddleStillCommitsWhole) {
    auto store = KeyValueStore::Open(dir_);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(store->SetString("old" + std::to_string(i), std::string(200, 'x')));
    {
        KeyValueStore::Batch batch(*store);
        EXPECT_TRUE(store->SetString("a", "1"));
        GetParam().lose(file_);
        EXPECT_TRUE(store->SetString("b", "2"));
        EXPECT_TRUE(batch.Commit());
    }
    store.reset();
    auto reopened = KeyValueStore::Open(dir_);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetString("a"), "1");
    EXPECT_EQ(reopened->GetString("b"), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KeyValueStoreLosses,
    testing::Values(Loss{"Deleted", [](const std::string& file) { stdfs::remove(file); }, 0},
                    Loss{"TruncatedToNothing", [](const std::string& file) { stdfs::resize_file(file, 0); }, 1},
                    Loss{"CutInHalf",
                         [](const std::string& file) { stdfs::resize_file(file, stdfs::file_size(file) / 2); }, 1},
                    Loss{"ReplacedByAnother",
                         [](const std::string& file) {
                             stdfs::remove(file);
                             ASSERT_TRUE(KeyValueStore::Open(file)->SetString("other", "x"));
                         },
                         0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace kvlostfile_test
