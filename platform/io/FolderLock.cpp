// The folder lock on flock(2): tied to the open descriptor, so it ends with the process.
#include "platform/io/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

std::optional<FolderLock> FolderLock::Take(const std::string& folder, std::string* error, bool* heldElsewhere) {
    if (heldElsewhere) *heldElsewhere = false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = folder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    FolderLock lock(fd);
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int code = errno;
        if (heldElsewhere) *heldElsewhere = code == EWOULDBLOCK;
        if (error) *error = folder + ": " + std::strerror(code);
        return std::nullopt;
    }
    return lock;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace platform
