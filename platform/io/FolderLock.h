// An advisory lock on a folder, held while the object lives, so that two processes never share a data folder.
#pragma once

#include <optional>
#include <string>

namespace platform {

class FolderLock {
public:
    // Locks the folder itself (flock on the folder, so nothing is created in it) without waiting. nullopt with
    // `error` set when another process holds it (`*heldElsewhere` then true) or it cannot be opened. A lock is
    // released by the process's end, however it ends.
    static std::optional<FolderLock> Take(const std::string& folder, std::string* error = nullptr,
                                          bool* heldElsewhere = nullptr);

    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform
