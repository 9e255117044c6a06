// The persistent key-value store of strings: one SQLite table in the data folder, made on the first write.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Main thread only. Nothing here throws or crashes on a bad disk: failures are logged at error level and the
// call returns false or the fallback. Keys and values are arbitrary text, always passed to SQLite as bound
// parameters.
class KeyValueStore {
public:
    static constexpr const char* kFileName = "prefs.db";
    // A store file larger than this is not read; it is kept aside like a damaged one.
    static constexpr std::uint64_t kMaxFileBytes = 32u << 20;

    // `path` is either an existing folder (the store is then `path`/prefs.db) or the database file. No file or
    // folder is created until the first write, so a run that stores nothing leaves nothing behind. A file that
    // is not a database (or not a regular file: a folder, a pipe, a device, or larger than kMaxFileBytes) is
    // renamed aside as "prefs.db.corrupt-<stamp>[-N]" (see KeptCopies.h) and a fresh store is begun. nullptr,
    // with the reason logged and in `error`, only when an existing file cannot be opened.
    [[nodiscard]] static std::unique_ptr<KeyValueStore> Open(const std::string& path, std::string* error = nullptr);
    // Whether the game could save into the store file at `file`, asked before anything is read or written, and
    // changing nothing: why not (locked by another program after a wait of kBusyMilliseconds, read-only, cannot
    // be opened), or "" when it can, when there is none yet, or when it is damaged (Open keeps that aside).
    [[nodiscard]] static std::string CheckWritable(const std::string& file);
    // How long a locked store is waited for.
    static constexpr int kBusyMilliseconds = 2000;

    // The current game's store, on Application::persistentDataPath()/prefs.db, opened on first use.
    static KeyValueStore& Shared();
    // Closes the current game's store (tests; a game's goes with it); the next Shared() opens it again.
    static void ResetShared();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::string& path() const { return filePath_; }

    bool HasKey(std::string_view key);
    std::string GetString(std::string_view key, std::string_view fallback = "");
    [[nodiscard]] bool SetString(std::string_view key, std::string_view value);
    // Every stored key that begins with `prefix`, in no particular order.
    std::vector<std::string> KeysWithPrefix(std::string_view prefix);
    // True when the key is gone afterwards, whether or not it was there.
    [[nodiscard]] bool DeleteKey(std::string_view key);
    [[nodiscard]] bool DeleteAll();
    // Makes everything written so far durable. Outside a batch every write already is; inside one this commits
    // the writes made so far and the batch goes on.
    [[nodiscard]] bool Save();

    // Writes between BeginBatch and the matching CommitBatch form one transaction: one sync for a whole save,
    // and after a crash either all of them or none. Batches nest; the outermost commit counts. When a write in
    // the batch fails, or RollbackBatch is called, the whole transaction is rolled back at once; the batch's
    // later writes are refused and its CommitBatch returns false, so nothing of it is committed piecemeal.
    void BeginBatch();
    [[nodiscard]] bool CommitBatch();
    void RollbackBatch();
    bool inBatch() const { return batchDepth_ > 0; }
    // The current batch has failed or was rolled back.
    bool batchFailed() const { return batchFailed_; }
    // A digest of what the current batch stored (FNV-1a 64 over "key\0value\0" in key order, leaving out `skip`),
    // as 16 hex digits: the log names a save by it, and a check of the file can recompute it.
    std::string BatchDigest(std::string_view skip = {}) const;

    // A batch for one scope; commits when it ends unless Commit was called first.
    class Batch {
    public:
        explicit Batch(KeyValueStore& store) : store_(&store) { store_->BeginBatch(); }
        ~Batch() {
            // Nobody is left to tell; a failed commit has logged itself and rolled the batch back.
            if (store_) (void)store_->CommitBatch();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        [[nodiscard]] bool Commit() {
            KeyValueStore* store = std::exchange(store_, nullptr);
            return store ? store->CommitBatch() : false;
        }
        // Rolls the whole batch back (also an enclosing one) and ends this scope's part of it.
        void Rollback() {
            if (KeyValueStore* store = std::exchange(store_, nullptr)) {
                store->RollbackBatch();
                (void)store->CommitBatch();  // only closes this scope: there is nothing left to commit
            }
        }

    private:
        KeyValueStore* store_;
    };

private:
    class Database;
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    KeyValueStore(Passkey, std::string filePath);

private:
    // Opens the database if the file exists, or also creates it when `create`. False when there is none.
    bool Connect(bool create);
    // Connects for writing and opens the batch's transaction if one is pending.
    bool PrepareWrite(std::string_view what, std::string_view key);
    bool NoFileYet() const;
    // Remembers which file the connection has open and how large it is.
    void NoteFile();
    // How the file was lost under the open connection (deleted, replaced, cut short: `damaged`); empty when not.
    std::string LostFile(bool& damaged) const;
    // When the file was lost: logs it and drops the connection (keeping a cut file aside), so that the next write
    // opens the store anew. False when the file is still the one open.
    bool RecoverLostFile();
    // In a batch's transaction whose file was lost: opens the store anew and writes the batch's entries so far into it.
    bool MoveBatchToFreshFile();
    bool KeepCorruptFileAside(const std::string& reason);
    // A write in a batch failed: the transaction is rolled back and the batch marked failed.
    void FailBatch();
    bool RefusedInFailedBatch(std::string_view what, std::string_view key) const;
    bool CommitTransaction(std::string_view what);
    void ReportError(std::string_view what, std::string_view key, std::string_view reason) const;

    std::string filePath_;
    std::unique_ptr<Database> db_;
    bool unavailable_ = false;  // an existing file could not be opened; Shared() keeps such a store
    struct FileIdentity {
        bool known = false;
        std::uint64_t device = 0, inode = 0, size = 0;
    } file_;
    int batchDepth_ = 0;
    bool transactionOpen_ = false;
    bool batchFailed_ = false;
    std::map<std::string, std::string, std::less<>> batchWrites_;
};

}  // namespace platform
