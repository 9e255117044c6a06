// Files of the persistent data folder: crash-safe whole-file writes, reads, and small path operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::fs {

// None of these log: they report through the return value and, when given, `error`. The log's own file copy
// is written with AppendLine, so logging from here could loop.

struct AtomicWriteOptions {
    // Called once the temporary file is complete and synced, just before it replaces the target. A test seam
    // for crashes at the worst moment; empty in the game.
    std::function<void()> beforeRename;
};

// Replaces the file at `path` with `data` so that a crash at any moment leaves either the old or the new file:
// the data goes to a temporary ".<name>.tmp-XXXXXX" in the same folder, is flushed and synced, renamed over
// `path`, and the folder is synced. A crash may leave such a temporary behind; it is never read as the file.
[[nodiscard]] bool AtomicWrite(const std::string& path, std::string_view data, std::string* error = nullptr,
                               const AtomicWriteOptions& options = {});

// A file's new contents written and synced beside it, not yet in its place: the first half of AtomicWrite, so a
// save can make everything else durable before the file is replaced. Dropped without Replace, the temporary
// file is deleted and the file stays as it was.
class StagedFile {
public:
    // Writes and syncs the temporary file. Refused when `path` names a folder or anything but a regular file,
    // which could never be replaced by it.
    [[nodiscard]] static std::optional<StagedFile> Stage(const std::string& path, std::string_view data,
                                                         std::string* error = nullptr);
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Renames the temporary file over the target and syncs the folder. Once only.
    [[nodiscard]] bool Replace(std::string* error = nullptr);

private:
    StagedFile(std::string path, std::string tempPath) : path_(std::move(path)), tempPath_(std::move(tempPath)) {}
    void Drop();
    std::string path_;
    std::string tempPath_;  // empty once replaced or moved from
};

// Deletes the temporaries that killed atomic writes of `fileName` in `folder` left behind (".<fileName>*.tmp-*",
// which also covers the kept copies of the file). The names deleted.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, std::string_view fileName);

// Writes all of `data` to an open descriptor, through interrupted and partial writes; false (errno set) on failure.
[[nodiscard]] bool WriteAll(int fd, std::string_view data);

// The whole file as bytes; nullopt when it is missing or unreadable (a folder, no permission).
[[nodiscard]] std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);

// Why ReadStoredFile gave nothing.
enum class ReadProblem { None, Missing, NoPermission, NotRegular, TooLarge, Unreadable };

struct StoredFileRead {
    std::optional<std::string> bytes;  // set when the problem is None
    ReadProblem problem = ReadProblem::None;
    std::string error;  // what was wrong, naming the file
};

// The bytes of a file the game keeps in its data folder, read only when it is a regular file (links followed) of
// at most `maxBytes`: a pipe, a device or a folder is refused without blocking, and nothing larger is read.
[[nodiscard]] StoredFileRead ReadStoredFile(const std::string& path, std::size_t maxBytes);

// A file opened for reading as ReadStoredFile opens it (a regular file of at most its limit, never blocking on a
// FIFO or a device), for a reader that takes a few parts of a large file when it needs them (a font collection)
// rather than all of it into memory at once. Closed with the object.
class CheckedFile {
public:
    CheckedFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to `count` bytes from `offset` into `buffer`, through interrupted reads: how many were read (fewer at the
    // end of the file), or -1 on an error (errno set).
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    int descriptor_;
    std::uint64_t size_;
};

struct StoredFileOpen {
    std::unique_ptr<CheckedFile> file;  // set when the problem is None
    ReadProblem problem = ReadProblem::None;
    std::string error;  // what was wrong, naming the file
};

[[nodiscard]] StoredFileOpen OpenStoredFile(const std::string& path, std::size_t maxBytes);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// The path itself is a symbolic link (whatever it points to, if anything).
bool IsSymlink(const std::string& path);

// True when `path` is a folder afterwards, whether made now or before.
[[nodiscard]] bool CreateDirectories(const std::string& path, std::string* error = nullptr);

// Deletes a file (or an empty folder). True when something was deleted; false when nothing was there (error
// left empty) or it could not be deleted (error set).
bool Remove(const std::string& path, std::string* error = nullptr);

// Renames `from` to `to`, replacing a file at `to`.
[[nodiscard]] bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr);

// Opens `path` for appending (creating it), writes `text` and a line break, and closes it again.
[[nodiscard]] bool AppendLine(const std::string& path, std::string_view text, std::string* error = nullptr);

}  // namespace platform::fs
