// Tests of the SQLite key-value store: entries, persistence, batches, lazy creation and damaged files.
#include "platform/io/KeyValueStore.h"

#include "platform/io/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/io/KeptCopies.h"
#include "platform/core/Log.h"
#include "support/TempFolder.h"


#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using platform::KeyValueStore;
namespace stdfs = std::filesystem;

namespace keyvaluestore_test {
// The names of the kept copies of `base` in `folder`, oldest first.
std::vector<std::string> KeptFiles(const std::string& folder, const std::string& base) {
    std::vector<std::string> names;
    std::error_code ec;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return platform::kept::CopiesOldestFirst(base, names);
}
}  // namespace keyvaluestore_test

namespace {

// Collects the error-level log lines written while it lives.
class ErrorLog {
public:
    ErrorLog() {
        id_ = platform::Log::AddListener([this](const std::string& text, const std::string&, platform::LogLevel level) {
            if (level == platform::LogLevel::Error) lines.push_back(text);
        });
    }
    ~ErrorLog() { platform::Log::RemoveListener(id_); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    std::vector<std::string> lines;

private:
    platform::Log::ListenerId id_ = 0;
};

class KeyValueStoreTest : public testing::Test {
protected:
    void SetUp() override {
        dbPath_ = dir_ + "/prefs.db";
        platform::Log::SetEcho(false);  // the failures provoked here are expected
    }
    void TearDown() override {
        KeyValueStore::ResetShared();
        platform::Log::SetEcho(true);
    }

    std::unique_ptr<KeyValueStore> OpenStore() {
        auto store = KeyValueStore::Open(dir_);
        EXPECT_NE(store, nullptr);
        return store;
    }

    // Row count straight from the database, bypassing the store.
    int RowCount() const {
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2(dbPath_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kv", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return count;
    }

    test::TempFolder folder_{"kv"};
    std::string dir_ = folder_.string();
    std::string dbPath_;
};

}  // namespace

TEST_F(KeyValueStoreTest, SetGetHasAndDelete) {
    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("WINE"));
    EXPECT_EQ(store->GetString("WINE"), "");
    EXPECT_EQ(store->GetString("WINE", "fallback"), "fallback");

    EXPECT_TRUE(store->SetString("WINE", R"({"allPart":{}})"));
    EXPECT_TRUE(store->HasKey("WINE"));
    EXPECT_EQ(store->GetString("WINE", "fallback"), R"({"allPart":{}})");

    EXPECT_TRUE(store->SetString("WINE", "second"));  // overwrite, still one row
    EXPECT_EQ(store->GetString("WINE"), "second");
    EXPECT_EQ(RowCount(), 1);

    EXPECT_TRUE(store->SetString("empty", ""));
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "fallback"), "");

    EXPECT_TRUE(store->DeleteKey("WINE"));
    EXPECT_FALSE(store->HasKey("WINE"));
    EXPECT_TRUE(store->DeleteKey("WINE"));  // already gone is fine
    EXPECT_TRUE(store->HasKey("empty"));
}

TEST_F(KeyValueStoreTest, DeleteAllEmptiesTheStore) {
    auto store = OpenStore();
    for (const char* key : {"PLOT", "WINE_SEAT", "Guide"}) ASSERT_TRUE(store->SetString(key, key));
    EXPECT_TRUE(store->DeleteAll());
    for (const char* key : {"PLOT", "WINE_SEAT", "Guide"}) EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(store->SetString("PLOT", "again"));
    EXPECT_EQ(store->GetString("PLOT"), "again");
}

TEST_F(KeyValueStoreTest, EntriesSurviveCloseAndReopen) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store->SetString("PlayerData", "record"));
        ASSERT_TRUE(store->SetString("Guide", "steps"));
        ASSERT_TRUE(store->DeleteKey("Guide"));
    }
    auto store = KeyValueStore::Open(dbPath_);  // by file path this time
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), dbPath_);
    EXPECT_EQ(store->GetString("PlayerData"), "record");
    EXPECT_FALSE(store->HasKey("Guide"));
}

TEST_F(KeyValueStoreTest, KeysAndValuesAreTakenLiterally) {
    const std::vector<std::pair<std::string, std::string>> entries{
        {"it's", "a 'quoted' value"},
        {"\"double\"", "\"x\""},
        {"'); DROP TABLE kv; --", "still here"},
        {"金币", "玩家数据 ✓"},
        {"with\nnewline", "tab\there"},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"%_*", "like wildcards"},
    };
    {
        auto store = OpenStore();
        for (const auto& [key, value] : entries) ASSERT_TRUE(store->SetString(key, value));
        EXPECT_FALSE(store->HasKey("%"));
        EXPECT_FALSE(store->HasKey("nul"));
    }
    auto store = OpenStore();
    for (const auto& [key, value] : entries) EXPECT_EQ(store->GetString(key, "missing"), value);
    EXPECT_EQ(RowCount(), static_cast<int>(entries.size()));
}

TEST_F(KeyValueStoreTest, NothingIsCreatedUntilTheFirstWrite) {
    const std::string folder = dir_ + "/data";
    auto store = KeyValueStore::Open(folder + "/prefs.db");
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("Guide"));
    EXPECT_EQ(store->GetString("Guide", "none"), "none");
    EXPECT_TRUE(store->DeleteKey("Guide"));
    EXPECT_TRUE(store->DeleteAll());
    store->BeginBatch();
    EXPECT_TRUE(store->CommitBatch());
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(platform::fs::Exists(folder));

    EXPECT_TRUE(store->SetString("Guide", "x"));  // makes the folder and the file
    EXPECT_TRUE(platform::fs::Exists(folder + "/prefs.db"));
}

TEST_F(KeyValueStoreTest, ReadsAFileThatAppearsAfterOpening) {
    auto reader = OpenStore();
    EXPECT_FALSE(reader->HasKey("k"));
    auto writer = OpenStore();
    ASSERT_TRUE(writer->SetString("k", "v"));
    EXPECT_EQ(reader->GetString("k"), "v");
}

TEST_F(KeyValueStoreTest, BatchIsOneTransaction) {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetString("before", "1"));
    store->BeginBatch();
    EXPECT_TRUE(store->inBatch());
    ASSERT_TRUE(store->SetString("PLOT", "a"));
    ASSERT_TRUE(store->SetString("WINE", "b"));
    ASSERT_TRUE(store->DeleteKey("before"));
    // Another connection does not see a half-written batch.
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(store->GetString("PLOT"), "a");  // the store itself reads its own writes
    EXPECT_TRUE(store->CommitBatch());
    EXPECT_FALSE(store->inBatch());
    EXPECT_EQ(RowCount(), 2);
    EXPECT_FALSE(store->HasKey("before"));
}

TEST_F(KeyValueStoreTest, NestedBatchesCommitAtTheOutermostEnd) {
    auto store = OpenStore();
    store->BeginBatch();
    ASSERT_TRUE(store->SetString("a", "1"));
    store->BeginBatch();
    ASSERT_TRUE(store->SetString("b", "2"));
    EXPECT_TRUE(store->CommitBatch());
    EXPECT_TRUE(store->inBatch());
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(store->CommitBatch());
    EXPECT_EQ(RowCount(), 2);
    EXPECT_FALSE(store->CommitBatch());  // one commit too many
}

TEST_F(KeyValueStoreTest, SaveInsideABatchMakesTheWritesSoFarDurable) {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetString("first", "1"));
    store->BeginBatch();
    ASSERT_TRUE(store->SetString("a", "1"));
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(RowCount(), 2);
    ASSERT_TRUE(store->SetString("b", "2"));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_TRUE(store->CommitBatch());
    EXPECT_EQ(RowCount(), 3);
}

TEST_F(KeyValueStoreTest, ScopedBatchCommitsWhenItEnds) {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetString("x", "0"));
    {
        KeyValueStore::Batch batch(*store);
        ASSERT_TRUE(store->SetString("a", "1"));
        ASSERT_TRUE(store->SetString("b", "2"));
        EXPECT_EQ(RowCount(), 1);
    }
    EXPECT_EQ(RowCount(), 3);
    {
        KeyValueStore::Batch batch(*store);
        ASSERT_TRUE(store->SetString("c", "3"));
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(RowCount(), 4);
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_FALSE(store->inBatch());
}

TEST_F(KeyValueStoreTest, ClosingWithAnOpenBatchKeepsItsWrites) {
    {
        auto store = OpenStore();
        store->BeginBatch();
        ASSERT_TRUE(store->SetString("a", "1"));
    }
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(KeyValueStoreTest, AFileThatIsNotADatabaseIsKeptAsideAndAFreshStoreBegins) {
    { std::ofstream(dbPath_, std::ios::binary) << std::string(4096, 'g'); }
    ErrorLog errors;
    auto store = KeyValueStore::Open(dir_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(store->GetString("PlayerData", "fresh"), "fresh");
    EXPECT_TRUE(store->SetString("PlayerData", "new"));
    EXPECT_EQ(store->GetString("PlayerData"), "new");
    const auto kept = keyvaluestore_test::KeptFiles(dir_, "prefs.db.corrupt");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(platform::fs::ReadFile(dir_ + "/" + kept[0]), std::string(4096, 'g'));
}

TEST_F(KeyValueStoreTest, EveryDamagedFileIsKeptUnderANameOfItsOwnTheNewestTen) {
    std::vector<std::string> texts;
    for (int i = 0; i < 11; ++i) {
        std::string text(4096, static_cast<char>('a' + i));
        texts.push_back(text);
        { std::ofstream(dbPath_, std::ios::binary) << text; }
        ErrorLog errors;
        ASSERT_NE(KeyValueStore::Open(dir_), nullptr);
        std::vector<std::string> kept;
        for (const auto& name : keyvaluestore_test::KeptFiles(dir_, "prefs.db.corrupt"))
            kept.push_back(platform::fs::ReadFile(dir_ + "/" + name).value_or(""));
        const auto first = texts.size() > 10 ? texts.begin() + static_cast<long>(texts.size() - 10) : texts.begin();
        EXPECT_EQ(kept, std::vector<std::string>(first, texts.end())) << "after damaged file " << i;
    }
}

TEST_F(KeyValueStoreTest, KeysWithPrefixListsOnlyThoseKeys) {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetString("PLOT.corrupt-1", "a"));
    ASSERT_TRUE(store->SetString("PLOT.corrupt-2", "b"));
    ASSERT_TRUE(store->SetString("PLOT", "c"));
    ASSERT_TRUE(store->SetString("xPLOT.corrupt-3", "d"));
    auto keys = store->KeysWithPrefix("PLOT.corrupt-");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"PLOT.corrupt-1", "PLOT.corrupt-2"}));
}

TEST_F(KeyValueStoreTest, ADamagedFileFoundAtTheFirstWriteIsKeptAsideToo) {
    auto store = OpenStore();  // no file yet
    { std::ofstream(dbPath_, std::ios::binary) << "not sqlite at all, but long enough to look like a header...."; }
    ErrorLog errors;
    EXPECT_TRUE(store->SetString("Guide", "steps"));
    EXPECT_EQ(store->GetString("Guide"), "steps");
    EXPECT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(keyvaluestore_test::KeptFiles(dir_, "prefs.db.corrupt").size(), 1u);
}

TEST_F(KeyValueStoreTest, UnwritableLocationFailsWithAnErrorLogAndNoCrash) {
    { std::ofstream(dir_ + "/blocker") << "a file where the folder should be"; }
    ErrorLog errors;
    auto store = KeyValueStore::Open(dir_ + "/blocker/prefs.db");
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->SetString("k", "v"));
    EXPECT_EQ(store->GetString("k", "fallback"), "fallback");
    EXPECT_FALSE(store->HasKey("k"));
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines.front().find("KeyValueStore"), std::string::npos) << errors.lines.front();
}

TEST_F(KeyValueStoreTest, SharedStoreLivesInTheDataFolderAndIsMadeOnFirstWrite) {
    const std::string saved = platform::Application::persistentDataPath();
    platform::Application::SetPersistentDataPath(dir_ + "/app");

    KeyValueStore& shared = KeyValueStore::Shared();
    EXPECT_EQ(&shared, &KeyValueStore::Shared());
    EXPECT_EQ(shared.path(), dir_ + "/app/prefs.db");
    EXPECT_FALSE(shared.HasKey("Guide"));
    EXPECT_FALSE(platform::fs::Exists(dir_ + "/app"));

    ASSERT_TRUE(shared.SetString("Guide", "steps"));
    KeyValueStore::ResetShared();
    EXPECT_EQ(KeyValueStore::Shared().GetString("Guide"), "steps");

    KeyValueStore::ResetShared();
    platform::Application::SetPersistentDataPath(saved);
}
