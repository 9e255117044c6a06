// Tests of a batch whose write fails: the whole transaction goes, nothing after it is committed key by key.
#include "platform/io/KeyValueStore.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/FaultInjection.h"
#include "platform/core/Log.h"
#include "support/TempFolder.h"

namespace kvbatchfailure_test {

namespace stdfs = std::filesystem;
using platform::KeyValueStore;

// Every key stored in the file, read past the store.
std::vector<std::string> KeysOnDisk(const std::string& file) {
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM kv ORDER BY key", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return keys;
}

class KeyValueStoreBatchFailure : public testing::Test {
protected:
    void SetUp() override {
        file_ = dir_ + "/prefs.db";
        listener_ = platform::Log::AddListener([this](const std::string& text, const std::string&,
                                                      platform::LogLevel level) {
            if (level == platform::LogLevel::Error) errors_.push_back(text);
        });
        platform::Log::SetEcho(false);
        store_ = KeyValueStore::Open(dir_);
        ASSERT_NE(store_, nullptr);
        ASSERT_TRUE(store_->SetString("before", "kept"));
        plan_ = std::make_shared<platform::fault::Plan>();
        platform::fault::Install(plan_);
    }
    void TearDown() override {
        store_.reset();
        platform::fault::Install(nullptr);
        platform::Log::RemoveListener(listener_);
        platform::Log::SetEcho(true);
    }

    bool AnyError(const std::string& needle) const {
        for (const auto& line : errors_)
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }

    test::TempFolder folder_{"kvfail"};
    std::string dir_ = folder_.string(), file_;
    std::unique_ptr<KeyValueStore> store_;
    std::shared_ptr<platform::fault::Plan> plan_;
    std::vector<std::string> errors_;
    platform::Log::ListenerId listener_ = 0;
};

// A write that fails in the middle of a batch, at each position: nothing of the batch reaches the file, the
// writes after it are refused, the commit reports the failure, and the store works normally afterwards.
TEST_F(KeyValueStoreBatchFailure, AFailedWriteRollsTheWholeBatchBack) {
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        plan_ = std::make_shared<platform::fault::Plan>();
        platform::fault::Install(plan_);
        plan_->FailAt(failing);
        store_->BeginBatch();
        std::vector<bool> stored;
        for (const char* key : {"PLOT", "WINE", "Guide"}) stored.push_back(store_->SetString(key, "new"));
        EXPECT_TRUE(store_->batchFailed());
        EXPECT_FALSE(store_->CommitBatch());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(stored[static_cast<std::size_t>(i)], i + 1 < failing) << i;
        EXPECT_EQ(KeysOnDisk(file_), std::vector<std::string>{"before"});
        EXPECT_FALSE(store_->HasKey("PLOT"));
        EXPECT_FALSE(AnyError("no transaction is active"));

        platform::fault::Install(nullptr);
        EXPECT_FALSE(store_->batchFailed()) << "a new batch starts clean";
        store_->BeginBatch();
        EXPECT_TRUE(store_->SetString("after", "1"));
        EXPECT_TRUE(store_->CommitBatch());
        EXPECT_EQ(KeysOnDisk(file_), (std::vector<std::string>{"after", "before"}));
        ASSERT_TRUE(store_->DeleteKey("after"));
    }
}

TEST_F(KeyValueStoreBatchFailure, AFailedCommitLeavesNothingAndNamesTheFile) {
    store_->BeginBatch();
    ASSERT_TRUE(store_->SetString("PLOT", "new"));
    ASSERT_TRUE(store_->SetString("WINE", "new"));
    plan_->FailAt(plan_->steps() + 1);  // the commit
    EXPECT_FALSE(store_->CommitBatch());
    EXPECT_EQ(KeysOnDisk(file_), std::vector<std::string>{"before"});
    EXPECT_TRUE(AnyError(file_));
    // Later writes outside a batch are single commits again, as they should be.
    EXPECT_TRUE(store_->SetString("alone", "1"));
    EXPECT_EQ(KeysOnDisk(file_), (std::vector<std::string>{"alone", "before"}));
}

TEST_F(KeyValueStoreBatchFailure, RollbackOfAnInnerBatchTakesTheOuterOneWithIt) {
    KeyValueStore::Batch outer(*store_);
    ASSERT_TRUE(store_->SetString("PLOT", "new"));
    {
        KeyValueStore::Batch inner(*store_);
        ASSERT_TRUE(store_->SetString("WINE", "new"));
        inner.Rollback();
    }
    EXPECT_FALSE(store_->SetString("Guide", "new")) << "refused once the batch has failed";
    EXPECT_FALSE(outer.Commit());
    EXPECT_EQ(KeysOnDisk(file_), std::vector<std::string>{"before"});
}

// A crash while a batch is open: the store closes without committing, as a dead process would.
TEST_F(KeyValueStoreBatchFailure, AKilledBatchIsNotCommittedOnClose) {
    store_->BeginBatch();
    ASSERT_TRUE(store_->SetString("PLOT", "new"));
    plan_->KillAt(plan_->steps() + 1);
    EXPECT_FALSE(store_->SetString("WINE", "new"));
    EXPECT_TRUE(plan_->killed());
    store_.reset();
    EXPECT_EQ(KeysOnDisk(file_), std::vector<std::string>{"before"});
}

TEST_F(KeyValueStoreBatchFailure, TheStoreFileThatIsAFolderIsKeptAsideWithAnError) {
    store_.reset();
    std::error_code ec;
    stdfs::remove(file_, ec);
    stdfs::create_directories(file_ + "/inside", ec);
    auto store = KeyValueStore::Open(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(AnyError(file_));
    EXPECT_TRUE(AnyError("a folder"));
    EXPECT_FALSE(stdfs::exists(file_));
    EXPECT_TRUE(store->SetString("fresh", "1"));
    EXPECT_TRUE(stdfs::is_regular_file(file_));
    bool keptFolder = false;
    for (const auto& entry : stdfs::directory_iterator(dir_))
        if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0 && entry.is_directory())
            keptFolder = stdfs::exists(entry.path() / "inside");
    EXPECT_TRUE(keptFolder);
}

}  // namespace kvbatchfailure_test
