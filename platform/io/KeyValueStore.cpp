// The key-value store on SQLite: one table, prepared statements kept open, one transaction per batch.
#include "platform/io/KeyValueStore.h"

#include "platform/io/Application.h"
#include "platform/core/EngineContext.h"
#include "platform/io/FaultInjection.h"
#include "platform/io/FileSystem.h"
#include "platform/io/KeptCopies.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace platform {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// One prepared statement, reset after every use so it never holds a read lock between calls.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}

    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(statement_.get()); }
    std::string ColumnText(int index) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
        const int size = sqlite3_column_bytes(statement_.get(), index);
        return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
    void Reset() {
        sqlite3_reset(statement_.get());
        sqlite3_clear_bindings(statement_.get());
    }

private:
    std::unique_ptr<sqlite3_stmt, StatementDeleter> statement_;
};

bool IsCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

// The plan outlives the connection, which may still step through it while it closes.
struct KeyValueStoreState {
    std::shared_ptr<fault::Plan> faults;
    std::unique_ptr<KeyValueStore> shared;
};
PLATFORM_DEFINE_ENGINE_STATE(KeyValueStoreState)

namespace {
std::unique_ptr<KeyValueStore>& SharedSlot() { return EngineContext::Current().store().shared; }

// Why an existing store file is not even handed to SQLite: not a regular file, or too large. Empty when fine.
std::string UnfitStoreFile(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    if (S_ISDIR(info.st_mode)) return "a folder, not a database file";
    if (!S_ISREG(info.st_mode)) return "not a regular file (a pipe, a device or a socket)";
    if (static_cast<std::uint64_t>(info.st_size) > KeyValueStore::kMaxFileBytes) {
        std::string why = std::to_string(static_cast<std::uint64_t>(info.st_size));
        why += " bytes, over the limit of ";
        why += std::to_string(KeyValueStore::kMaxFileBytes);
        return why;
    }
    return {};
}
}  // namespace

namespace fault {
Plan* Active() {
    EngineContext* context = EngineContext::CurrentOrNull();
    return context != nullptr ? context->store().faults.get() : nullptr;
}
void Install(std::shared_ptr<Plan> plan) { EngineContext::Current().store().faults = std::move(plan); }
}  // namespace fault

// The open connection and its statements. Statements are declared after the connection so they are finalized
// before it closes.
class KeyValueStore::Database {
public:
    struct Failure {
        int code = SQLITE_OK;
        std::string message;
    };

    // Opens (or creates) the file and makes sure the table and the statements are there.
    static std::unique_ptr<Database> Open(const std::string& file, bool create, Failure& failure) {
        auto database = std::make_unique<Database>();
        sqlite3* raw = nullptr;
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        const int opened = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
        database->connection_.reset(raw);  // closed on every path, also when opening failed
        if (opened != SQLITE_OK) return database->Fail(opened, failure);
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyMilliseconds);
        const int made = sqlite3_exec(raw, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
                                      nullptr, nullptr, nullptr);
        if (made != SQLITE_OK) return database->Fail(made, failure);
        if (!database->Prepare("SELECT value FROM kv WHERE key = ?1", database->select_, failure) ||
            !database->Prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               database->upsert_, failure) ||
            !database->Prepare("SELECT key FROM kv WHERE substr(key, 1, length(?1)) = ?1", database->prefixed_,
                               failure) ||
            !database->Prepare("DELETE FROM kv WHERE key = ?1", database->erase_, failure) ||
            !database->Prepare("DELETE FROM kv", database->eraseAll_, failure) ||
            !database->Prepare("BEGIN IMMEDIATE", database->begin_, failure) ||
            !database->Prepare("COMMIT", database->commit_, failure) ||
            !database->Prepare("ROLLBACK", database->rollback_, failure)) {
            return nullptr;
        }
        return database;
    }

    std::string ErrorText() const { return sqlite3_errmsg(connection_.get()); }

    // SQLITE_ROW with the value in `value`, SQLITE_DONE when the key is absent, or an error code.
    int Select(std::string_view key, std::string& value) {
        select_.Bind(1, key);
        const int rc = select_.Step();
        if (rc == SQLITE_ROW) value = select_.ColumnText(0);
        select_.Reset();
        return rc;
    }
    // SQLITE_DONE with the keys starting with `prefix` in `keys`, or an error code.
    int SelectPrefixed(std::string_view prefix, std::vector<std::string>& keys) {
        prefixed_.Bind(1, prefix);
        int rc;
        while ((rc = prefixed_.Step()) == SQLITE_ROW) keys.push_back(prefixed_.ColumnText(0));
        prefixed_.Reset();
        return rc;
    }
    int Upsert(std::string_view key, std::string_view value) {
        upsert_.Bind(1, key);
        upsert_.Bind(2, value);
        return Run(upsert_);
    }
    int Erase(std::string_view key) {
        erase_.Bind(1, key);
        return Run(erase_);
    }
    int EraseAll() { return Run(eraseAll_); }
    int Begin() { return Run(begin_); }
    int Commit() { return Run(commit_); }
    int Rollback() { return Run(rollback_); }
    bool InTransaction() const { return sqlite3_get_autocommit(connection_.get()) == 0; }

private:
    struct ConnectionDeleter {
        void operator()(sqlite3* connection) const { sqlite3_close(connection); }
    };

    std::unique_ptr<Database> Fail(int code, Failure& failure) {
        failure.code = code;
        failure.message = connection_ ? sqlite3_errmsg(connection_.get()) : sqlite3_errstr(code);
        return nullptr;
    }

    bool Prepare(const char* sql, Statement& statement, Failure& failure) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(connection_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement = Statement(raw);
        if (rc != SQLITE_OK) {
            Fail(rc, failure);
            return false;
        }
        return true;
    }

    static int Run(Statement& statement) {
        const int rc = statement.Step();
        statement.Reset();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    std::unique_ptr<sqlite3, ConnectionDeleter> connection_;
    Statement select_, prefixed_, upsert_, erase_, eraseAll_, begin_, commit_, rollback_;
};

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, std::string* error) {
    std::string file = path;
    // A folder named like the store is the store's file gone wrong, not a folder to hold it.
    if (fs::IsDirectory(path) && std::filesystem::path(path).filename() != kFileName)
        file = (std::filesystem::path(path) / kFileName).string();
    auto store = std::make_unique<KeyValueStore>(Passkey{}, file);
    if (!fs::Exists(file)) return store;
    if (const std::string unfit = UnfitStoreFile(file); !unfit.empty()) {
        if (store->KeepCorruptFileAside(unfit)) return store;
        const std::string reason = "KeyValueStore: cannot open " + file + ": " + unfit;
        if (error) *error = reason;
        return nullptr;
    }

    Database::Failure failure;
    store->db_ = Database::Open(file, false, failure);
    if (store->db_) {
        store->NoteFile();
        return store;
    }
    if (IsCorruption(failure.code) && store->KeepCorruptFileAside(failure.message)) return store;

    const std::string reason = "KeyValueStore: cannot open " + file + ": " + failure.message;
    Log::Error(reason);
    if (error) *error = reason;
    return nullptr;
}

std::string KeyValueStore::CheckWritable(const std::string& file) {
    if (!fs::Exists(file) || !UnfitStoreFile(file).empty()) return {};
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(raw, &sqlite3_close);
    auto problem = [&file](std::string_view why) {
        std::string text = file;
        text += ' ';
        text += why;
        return text;
    };
    if (opened != SQLITE_OK) return problem("cannot be opened (" + std::string(sqlite3_errstr(opened)) + ")");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyMilliseconds);
    // SQLite falls back to reading a file it may not write.
    if (sqlite3_db_readonly(raw, "main") == 1) return problem("is read-only");
    // A write lock taken and given back at once: nothing is written, but a lock held elsewhere shows.
    const int begun = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_OK) {
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return {};
    }
    if (IsCorruption(begun)) return {};
    const int primary = begun & 0xff;
    const std::string reason = sqlite3_errmsg(raw);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return problem("is locked by another program (" + reason + ")");
    if (primary == SQLITE_READONLY) return problem("is read-only (" + reason + ")");
    return problem("cannot be opened (" + reason + ")");
}

KeyValueStore& KeyValueStore::Shared() {
    auto& shared = SharedSlot();
    if (!shared) {
        const std::string folder = Application::persistentDataPath();
        const std::string file = (std::filesystem::path(folder) / kFileName).string();
        shared = Open(file);
        if (!shared) {
            // Keep a store that refuses writes, so the game goes on without its stored entries.
            shared = std::make_unique<KeyValueStore>(Passkey{}, file);
            shared->unavailable_ = true;
        }
    }
    return *shared;
}

void KeyValueStore::ResetShared() { SharedSlot().reset(); }

KeyValueStore::KeyValueStore(Passkey, std::string filePath) : filePath_(std::move(filePath)) {}

KeyValueStore::~KeyValueStore() {
    // An unfinished batch is kept rather than lost, unless it failed.
    if (db_ && transactionOpen_ && !batchFailed_) CommitTransaction("commit on close");
}

bool KeyValueStore::Connect(bool create) {
    if (db_) return true;
    if (unavailable_) return false;
    const bool exists = fs::Exists(filePath_);
    if (!exists && !create) return false;
    if (!exists) {
        const std::string folder = std::filesystem::path(filePath_).parent_path().string();
        std::string error;
        if (!folder.empty() && !fs::CreateDirectories(folder, &error)) {
            ReportError("make the folder of the store", "", error);
            return false;
        }
    }
    if (const std::string unfit = UnfitStoreFile(filePath_); exists && !unfit.empty()) {
        if (!KeepCorruptFileAside(unfit)) {
            unavailable_ = true;
            return false;
        }
        if (!create) return false;
    }
    Database::Failure failure;
    db_ = Database::Open(filePath_, create, failure);
    if (!db_ && IsCorruption(failure.code) && KeepCorruptFileAside(failure.message)) {
        if (!create) return false;  // reads see an empty store; the next write begins the fresh file
        db_ = Database::Open(filePath_, true, failure);
    }
    if (!db_) ReportError("open", "", failure.message);
    NoteFile();
    return db_ != nullptr;
}

void KeyValueStore::NoteFile() {
    struct stat info {};
    if (!db_ || ::stat(filePath_.c_str(), &info) != 0) {
        file_ = {};
        return;
    }
    file_ = {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
             static_cast<std::uint64_t>(info.st_size)};
}

std::string KeyValueStore::LostFile(bool& damaged) const {
    damaged = false;
    if (!file_.known) return {};
    struct stat info {};
    if (::stat(filePath_.c_str(), &info) != 0) return "was deleted";
    if (static_cast<std::uint64_t>(info.st_dev) != file_.device ||
        static_cast<std::uint64_t>(info.st_ino) != file_.inode) {
        return "was replaced by another file";
    }
    if (static_cast<std::uint64_t>(info.st_size) < file_.size) {
        // SQLite never shrinks this file by itself (no vacuum), so something else cut it.
        damaged = true;
        return "was cut short (" + std::to_string(static_cast<std::uint64_t>(info.st_size)) + " bytes, " +
               std::to_string(file_.size) + " when last written)";
    }
    return {};
}

bool KeyValueStore::RecoverLostFile() {
    bool damaged = false;
    const std::string lost = LostFile(damaged);
    if (lost.empty()) return false;
    Log::Error("KeyValueStore: " + filePath_ + " " + lost +
               " while the game ran; it is opened anew and the next save stores everything again");
    if (db_ && db_->InTransaction()) db_->Rollback();
    transactionOpen_ = false;
    db_.reset();
    file_ = {};
    if (damaged) KeepCorruptFileAside(lost);
    return true;
}

bool KeyValueStore::MoveBatchToFreshFile() {
    if (!transactionOpen_ || !RecoverLostFile()) return false;
    if (!Connect(true) || db_->Begin() != SQLITE_OK) return false;
    transactionOpen_ = true;
    for (const auto& [key, value] : batchWrites_)
        if (db_->Upsert(key, value) != SQLITE_OK) return false;
    return true;
}

bool KeyValueStore::KeepCorruptFileAside(const std::string& reason) {
    std::string error;
    const auto aside = kept::KeepFileAside(filePath_, ".corrupt", &error);
    if (!aside) {
        ReportError("keep the unreadable store aside", "", reason + "; " + error);
        return false;
    }
    // A journal beside the old file belongs to it; left in place it would be replayed into the fresh store.
    const std::string journal = filePath_ + "-journal";
    if (std::string journalError; fs::Exists(journal) && !fs::Rename(journal, *aside + "-journal", &journalError)) {
        ReportError("keep the unreadable store's journal aside", "", journalError);
    }
    std::string message = "KeyValueStore: ";
    message += filePath_;
    message += " is not a readable database (";
    message += reason;
    message += "); kept as ";
    message += *aside;
    message += ", starting a fresh store";
    Log::Error(message);
    return true;
}

void KeyValueStore::ReportError(std::string_view what, std::string_view key, std::string_view reason) const {
    std::string message = "KeyValueStore: cannot ";
    message += what;
    if (!key.empty()) {
        message += " '";
        message += key;
        message += "'";
    }
    message += " (";
    message += filePath_;
    message += "): ";
    message += reason;
    Log::Error(message);
}

bool KeyValueStore::RefusedInFailedBatch(std::string_view what, std::string_view key) const {
    if (batchDepth_ == 0 || !batchFailed_) return false;
    ReportError(what, key, "an earlier write of this batch failed; the batch was rolled back");
    return true;
}

void KeyValueStore::FailBatch() {
    if (batchDepth_ == 0) return;
    batchFailed_ = true;
    // SQLite may have rolled the transaction back itself (a full disk, an I/O error); either way it is gone.
    if (db_ && db_->InTransaction()) db_->Rollback();
    transactionOpen_ = false;
    NoteFile();
}

bool KeyValueStore::CommitTransaction(std::string_view what) {
    // Cut or deleted while the transaction ran: committed there, the batch would be lost or damage the file.
    bool damaged = false;
    if (!LostFile(damaged).empty() && !MoveBatchToFreshFile()) {
        transactionOpen_ = false;
        ReportError(what, "", "the file was lost while saving and the store could not be made anew");
        if (db_ && db_->InTransaction()) db_->Rollback();
        return false;
    }
    transactionOpen_ = false;
    const bool allowed = fault::Allow(fault::Op::Commit, filePath_);
    if (allowed && db_->Commit() == SQLITE_OK) {
        NoteFile();
        return true;
    }
    ReportError(what, "", allowed ? db_->ErrorText() : std::string("an I/O error (injected)"));
    if (db_->InTransaction()) db_->Rollback();
    NoteFile();
    return false;
}

bool KeyValueStore::PrepareWrite(std::string_view what, std::string_view key) {
    if (RefusedInFailedBatch(what, key)) return false;
    if (unavailable_) {
        ReportError(what, key, "the store could not be opened");
        // A batch that reaches no store has not saved anything.
        FailBatch();
        return false;
    }
    // Between transactions the file may have been deleted, replaced or cut short under the open connection.
    if (!transactionOpen_ && db_) RecoverLostFile();
    if (!Connect(true)) {
        FailBatch();
        return false;
    }
    if (batchDepth_ > 0 && !transactionOpen_) {
        if (db_->Begin() != SQLITE_OK) {
            ReportError("begin a batch for", key, db_->ErrorText());
            FailBatch();
            return false;
        }
        transactionOpen_ = true;
    }
    if (!fault::Allow(fault::Op::StoreWrite, key)) {
        ReportError(what, key, "an I/O error (injected)");
        FailBatch();
        return false;
    }
    return true;
}

bool KeyValueStore::NoFileYet() const { return !db_ && !unavailable_ && !fs::Exists(filePath_); }

bool KeyValueStore::HasKey(std::string_view key) {
    if (!Connect(false)) return false;
    std::string value;
    const int rc = db_->Select(key, value);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) ReportError("read", key, db_->ErrorText());
    return false;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) {
    if (!Connect(false)) return std::string(fallback);
    std::string value;
    const int rc = db_->Select(key, value);
    if (rc == SQLITE_ROW) return value;
    if (rc != SQLITE_DONE) ReportError("read", key, db_->ErrorText());
    return std::string(fallback);
}

std::vector<std::string> KeyValueStore::KeysWithPrefix(std::string_view prefix) {
    std::vector<std::string> keys;
    if (!Connect(false)) return keys;
    if (db_->SelectPrefixed(prefix, keys) != SQLITE_DONE) ReportError("list the keys from", prefix, db_->ErrorText());
    return keys;
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    if (!PrepareWrite("store", key)) return false;
    if (db_->Upsert(key, value) != SQLITE_OK && !(MoveBatchToFreshFile() && db_->Upsert(key, value) == SQLITE_OK)) {
        ReportError("store", key, db_->ErrorText());
        FailBatch();
        return false;
    }
    if (!transactionOpen_) NoteFile();
    if (batchDepth_ > 0) {
        auto it = batchWrites_.find(key);
        if (it == batchWrites_.end()) {
            batchWrites_.emplace(std::string(key), std::string(value));
        } else {
            it->second.assign(value);
        }
    }
    return true;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    if (NoFileYet()) return true;  // nothing stored, nothing to delete
    if (!PrepareWrite("delete", key)) return false;
    if (db_->Erase(key) != SQLITE_OK && !(MoveBatchToFreshFile() && db_->Erase(key) == SQLITE_OK)) {
        ReportError("delete", key, db_->ErrorText());
        FailBatch();
        return false;
    }
    if (!transactionOpen_) NoteFile();
    if (auto it = batchWrites_.find(key); it != batchWrites_.end()) batchWrites_.erase(it);
    return true;
}

bool KeyValueStore::DeleteAll() {
    if (NoFileYet()) return true;
    if (!PrepareWrite("delete every entry", "")) return false;
    if (db_->EraseAll() != SQLITE_OK) {
        ReportError("delete every entry", "", db_->ErrorText());
        FailBatch();
        return false;
    }
    if (!transactionOpen_) NoteFile();
    return true;
}

bool KeyValueStore::Save() {
    if (batchDepth_ > 0 && batchFailed_) return false;
    if (unavailable_) return false;
    if (!db_ || !transactionOpen_) return true;
    // The next write in the batch begins a new transaction.
    if (CommitTransaction("save")) return true;
    if (batchDepth_ > 0) batchFailed_ = true;
    return false;
}

void KeyValueStore::BeginBatch() {
    if (batchDepth_++ == 0) {
        batchFailed_ = false;
        batchWrites_.clear();
    }
}

std::string KeyValueStore::BatchDigest(std::string_view skip) const {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ull;
        }
    };
    static constexpr std::string_view kEnd("\0", 1);
    for (const auto& [key, value] : batchWrites_) {
        if (key == skip) continue;
        add(key);
        add(kEnd);
        add(value);
        add(kEnd);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 0xf];
    return text;
}

bool KeyValueStore::CommitBatch() {
    if (batchDepth_ == 0) {
        Log::Warning("KeyValueStore: CommitBatch without BeginBatch");
        return false;
    }
    if (--batchDepth_ > 0) return !batchFailed_;
    const bool failed = batchFailed_;
    batchFailed_ = false;
    if (failed) return false;
    return Save();
}

void KeyValueStore::RollbackBatch() {
    if (batchDepth_ == 0) {
        Log::Warning("KeyValueStore: RollbackBatch without BeginBatch");
        return;
    }
    FailBatch();
}

}  // namespace platform
