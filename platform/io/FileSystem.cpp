// POSIX file operations with explicit syncs, so that a save survives a crash or a power cut whole.
#include "platform/io/FileSystem.h"

#include "platform/io/FaultInjection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::fs {
namespace {

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::string ErrnoText(const std::string& what, const std::string& path, int code) {
    return what + " '" + path + "': " + std::system_category().message(code);
}

// Closes a file descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands the descriptor on: it is no longer closed here.
    int Release() { return std::exchange(fd_, -1); }
    // Closes now and reports the result: close can be where a delayed write error shows.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view data, std::string_view what) {
    return fault::Allow(fault::Op::Write, what) && fs::WriteAll(fd, data);
}

bool Sync(int fd, std::string_view what) { return fault::Allow(fault::Op::Sync, what) && ::fsync(fd) == 0; }

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<StagedFile> StagedFile::Stage(const std::string& path, std::string_view data, std::string* error) {
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        SetError(error, "cannot write '" + path + "': not a file name");
        return std::nullopt;
    }
    // Keep the old file's permissions; a new file gets the usual rw-r--r--.
    struct stat old {};
    mode_t mode = 0644;
    if (::stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            SetError(error, ErrnoText("cannot replace", path, S_ISDIR(old.st_mode) ? EISDIR : EINVAL));
            return std::nullopt;
        }
        mode = old.st_mode & 07777;
    }

    std::string tempPath = (FolderOf(target) / ("." + name + ".tmp-XXXXXX")).string();
    std::vector<char> pattern(tempPath.begin(), tempPath.end());
    pattern.push_back('\0');
    FileDescriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!file.valid()) {
        SetError(error, ErrnoText("cannot create a temporary file for", path, errno));
        return std::nullopt;
    }
    tempPath = pattern.data();

    auto fail = [&](const char* what, int code) -> std::optional<StagedFile> {
        SetError(error, ErrnoText(what, path, code));
        if (file.valid()) file.Close();
        ::unlink(tempPath.c_str());
        return std::nullopt;
    };
    if (::fchmod(file.get(), mode) != 0) return fail("cannot set the permissions of", errno);
    if (!WriteAll(file.get(), data, path)) return fail("cannot write", errno);
    if (!Sync(file.get(), path)) return fail("cannot sync", errno);
    if (file.Close() != 0) return fail("cannot close", errno);
    return StagedFile(path, std::move(tempPath));
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), tempPath_(std::exchange(other.tempPath_, std::string())) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        Drop();
        path_ = std::move(other.path_);
        tempPath_ = std::exchange(other.tempPath_, std::string());
    }
    return *this;
}

StagedFile::~StagedFile() { Drop(); }

void StagedFile::Drop() {
    // A killed process leaves its temporary behind; so does a test's simulated one.
    if (!tempPath_.empty() && !(fault::Active() && fault::Active()->killed())) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool StagedFile::Replace(std::string* error) {
    if (tempPath_.empty()) {
        SetError(error, "cannot replace '" + path_ + "': nothing staged");
        return false;
    }
    if (!fault::Allow(fault::Op::Rename, path_) || ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        SetError(error, ErrnoText("cannot replace", path_, errno));
        return false;
    }
    tempPath_.clear();
    // Make the rename itself durable. Best effort: some file systems cannot sync a folder, and the new file is in
    // place either way.
    const std::filesystem::path folder = FolderOf(path_);
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) Sync(dir.get(), folder.string());
    return true;
}

bool AtomicWrite(const std::string& path, std::string_view data, std::string* error,
                 const AtomicWriteOptions& options) {
    auto staged = StagedFile::Stage(path, data, error);
    if (!staged) return false;
    if (options.beforeRename) options.beforeRename();
    return staged->Replace(error);
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, std::string_view fileName) {
    std::vector<std::string> removed;
    if (fileName.empty()) return removed;
    std::string prefix = ".";
    prefix.append(fileName);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // mkostemp's six letters end the name.
        const std::size_t mark = name.rfind(".tmp-");
        if (name.compare(0, prefix.size(), prefix) != 0 || mark == std::string::npos || mark < prefix.size() ||
            name.size() != mark + 11)
            continue;
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (fault::Allow(fault::Op::Remove, it->path().string()) && ::unlink(it->path().c_str()) == 0)
            removed.push_back(name);
    }
    return removed;
}

namespace {

// Why a file of this mode is not read; "" for a regular file.
std::string NotRegularText(const std::string& path, mode_t mode) {
    if (S_ISREG(mode)) return {};
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a file";
    std::string text = "'";
    text += path;
    text += "' is ";
    text += kind;
    text += ", not a regular file";
    return text;
}

std::string TooLargeText(const std::string& path, std::uint64_t size, std::size_t limit, bool atLeast) {
    std::string text = "'";
    text += path;
    text += "' is too large: ";
    if (atLeast) text += "more than ";
    text += std::to_string(size);
    text += " bytes, the limit is ";
    text += std::to_string(limit);
    return text;
}

ReadProblem OpenProblem(int code) {
    if (code == ENOENT || code == ENOTDIR) return ReadProblem::Missing;
    if (code == EACCES || code == EPERM) return ReadProblem::NoPermission;
    return ReadProblem::Unreadable;
}

}  // namespace

StoredFileOpen OpenStoredFile(const std::string& path, std::size_t maxBytes) {
    StoredFileOpen result;
    auto fail = [&](ReadProblem problem, std::string text) {
        result.problem = problem;
        result.error = std::move(text);
        return std::move(result);
    };
    // Looked at before it is opened: opening a device may do something, and a FIFO would wait for a writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int code = errno;
        return fail(OpenProblem(code), ErrnoText("cannot open", path, code));
    }
    if (std::string why = NotRegularText(path, info.st_mode); !why.empty()) return fail(ReadProblem::NotRegular, std::move(why));
    // Non-blocking: the name may have been swapped for a FIFO since; the open must not wait.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) {
        const int code = errno;
        return fail(OpenProblem(code), ErrnoText("cannot open", path, code));
    }
    if (::fstat(file.get(), &info) != 0) return fail(ReadProblem::Unreadable, ErrnoText("cannot inspect", path, errno));
    if (std::string why = NotRegularText(path, info.st_mode); !why.empty()) return fail(ReadProblem::NotRegular, std::move(why));
    // After the open, so that a file the game may not open says so whatever its size.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return fail(ReadProblem::TooLarge, TooLargeText(path, static_cast<std::uint64_t>(info.st_size), maxBytes, false));
    }
    if (const int flags = ::fcntl(file.get(), F_GETFL); flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    result.file = std::make_unique<CheckedFile>(file.Release(), static_cast<std::uint64_t>(info.st_size));
    return result;
}

CheckedFile::~CheckedFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::int64_t CheckedFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor_, static_cast<char*>(buffer) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

StoredFileRead ReadStoredFile(const std::string& path, std::size_t maxBytes) {
    StoredFileRead result;
    StoredFileOpen opened = OpenStoredFile(path, maxBytes);
    if (!opened.file) {
        result.problem = opened.problem;
        result.error = std::move(opened.error);
        return result;
    }
    std::string contents;
    contents.reserve(static_cast<std::size_t>(opened.file->size()));
    char buffer[64 * 1024];
    for (std::uint64_t offset = 0;;) {
        const std::int64_t read = opened.file->ReadAt(offset, buffer, sizeof buffer);
        if (read < 0) {
            result.problem = ReadProblem::Unreadable;
            result.error = ErrnoText("cannot read", path, errno);
            return result;
        }
        if (read == 0) break;
        const auto count = static_cast<std::size_t>(read);
        // A file that grows while it is read is held to the same limit.
        if (contents.size() + count > maxBytes) {
            result.problem = ReadProblem::TooLarge;
            result.error = TooLargeText(path, maxBytes, maxBytes, true);
            return result;
        }
        contents.append(buffer, count);
        offset += count;
    }
    result.bytes = std::move(contents);
    return result;
}

std::optional<std::string> ReadFile(const std::string& path, std::string* error) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        SetError(error, ErrnoText("cannot open", path, errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        SetError(error, ErrnoText("cannot inspect", path, errno));
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        SetError(error, ErrnoText("cannot read", path, EISDIR));
        return std::nullopt;
    }
    std::string contents;
    if (info.st_size > 0) contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            SetError(error, ErrnoText("cannot read", path, errno));
            return std::nullopt;
        }
        if (count == 0) break;
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return contents;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool IsSymlink(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_symlink(path, ec);
}

bool CreateDirectories(const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    std::error_code probe;
    if (std::filesystem::is_directory(path, probe)) return true;
    SetError(error, "cannot create the folder '" + path + "': " + (ec ? ec.message() : "a file is in the way"));
    return false;
}

bool Remove(const std::string& path, std::string* error) {
    if (!fault::Allow(fault::Op::Remove, path)) {
        SetError(error, ErrnoText("cannot delete", path, EIO));
        return false;
    }
    std::error_code ec;
    const bool removed = std::filesystem::remove(path, ec);
    if (ec) {
        SetError(error, "cannot delete '" + path + "': " + ec.message());
        return false;
    }
    return removed;
}

bool Rename(const std::string& from, const std::string& to, std::string* error) {
    if (!fault::Allow(fault::Op::Rename, to) || ::rename(from.c_str(), to.c_str()) != 0) {
        SetError(error, "cannot rename '" + from + "' to '" + to + "': " + std::system_category().message(errno));
        return false;
    }
    return true;
}

bool AppendLine(const std::string& path, std::string_view text, std::string* error) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!file.valid()) {
        SetError(error, ErrnoText("cannot open", path, errno));
        return false;
    }
    std::string line(text);
    line += '\n';
    // One write call per line, so lines from two writers do not interleave.
    if (!WriteAll(file.get(), line)) {
        SetError(error, ErrnoText("cannot append to", path, errno));
        return false;
    }
    if (file.Close() != 0) {
        SetError(error, ErrnoText("cannot close", path, errno));
        return false;
    }
    return true;
}

}  // namespace platform::fs
