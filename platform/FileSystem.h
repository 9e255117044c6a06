// Files of the persistent data folder: crash-safe whole-file writes, reads, and small path operations.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
bool AtomicWrite(const std::string& path, std::string_view data, std::string* error = nullptr,
                 const AtomicWriteOptions& options = {});

// The whole file as bytes; nullopt when it is missing or unreadable (a folder, no permission).
std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);

// True when `path` is a folder afterwards, whether made now or before.
bool CreateDirectories(const std::string& path, std::string* error = nullptr);

// Deletes a file (or an empty folder). True when something was deleted; false when nothing was there (error
// left empty) or it could not be deleted (error set).
bool Remove(const std::string& path, std::string* error = nullptr);

// Renames `from` to `to`, replacing a file at `to`.
bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr);

// Opens `path` for appending (creating it), writes `text` and a line break, and closes it again.
bool AppendLine(const std::string& path, std::string_view text, std::string* error = nullptr);

}  // namespace platform::fs
