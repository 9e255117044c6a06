// Copies of unusable saves kept aside under names of their own: "<base>-YYYYMMDD-HHMMSS[-N]".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class KeyValueStore;
}

namespace platform::kept {

// Older copies than this many per base are deleted when a new one is kept.
inline constexpr int kMaxCopies = 10;

// The current UTC time as "YYYYMMDD-HHMMSS".
std::string Stamp();

// A name for a new copy of `base` that sorts after every copy among `existing`: "<base>-<stamp>", or with "-N"
// when that stamp is already taken (N one more than the highest taken, so a pruned name is never reused).
std::string NextName(std::string_view base, std::string_view stamp, const std::vector<std::string>& existing);

// The names among `existing` that are copies of `base`, oldest first.
std::vector<std::string> CopiesOldestFirst(std::string_view base, const std::vector<std::string>& existing);

// Renames the file (or folder) at `path` to "<path><suffix>-<stamp>[-N]" and deletes the oldest copies beyond
// kMaxCopies, oldest by modification time and never the new one. The new path, or nullopt with `error` set when the
// rename failed.
[[nodiscard]] std::optional<std::string> KeepFileAside(const std::string& path, std::string_view suffix,
                                                     std::string* error = nullptr);

// As KeepFileAside, but writes `bytes` as the new copy and leaves the file at `path` in place.
[[nodiscard]] std::optional<std::string> KeepFileCopy(const std::string& path, std::string_view suffix,
                                                    std::string_view bytes, std::string* error = nullptr);

// Stores `text` under "<key><suffix>-<stamp>[-N]" and deletes the oldest such entries beyond kMaxCopies (never the
// new one). The new key, or nullopt when it could not be stored (the store logs why).
[[nodiscard]] std::optional<std::string> KeepEntryAside(KeyValueStore& store, std::string_view key,
                                                      std::string_view suffix, std::string_view text);

}  // namespace platform::kept
