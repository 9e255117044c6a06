// POSIX file operations with explicit syncs, so that a save survives a crash or a power cut whole.
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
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
    // Closes now and reports the result: close can be where a delayed write error shows.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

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

}  // namespace

bool AtomicWrite(const std::string& path, std::string_view data, std::string* error,
                 const AtomicWriteOptions& options) {
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        SetError(error, "cannot write '" + path + "': not a file name");
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    std::string tempPath = (folder / ("." + name + ".tmp-XXXXXX")).string();
    std::vector<char> pattern(tempPath.begin(), tempPath.end());
    pattern.push_back('\0');
    FileDescriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!file.valid()) {
        SetError(error, ErrnoText("cannot create a temporary file for", path, errno));
        return false;
    }
    tempPath = pattern.data();

    auto fail = [&](const char* what, int code) {
        SetError(error, ErrnoText(what, path, code));
        if (file.valid()) file.Close();
        ::unlink(tempPath.c_str());
        return false;
    };

    // Keep the old file's permissions; a new file gets the usual rw-r--r--.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(file.get(), mode) != 0) return fail("cannot set the permissions of", errno);
    if (!WriteAll(file.get(), data)) return fail("cannot write", errno);
    if (::fsync(file.get()) != 0) return fail("cannot sync", errno);
    if (file.Close() != 0) return fail("cannot close", errno);

    if (options.beforeRename) options.beforeRename();

    if (::rename(tempPath.c_str(), path.c_str()) != 0) return fail("cannot replace", errno);

    // Make the rename itself durable. Best effort: some file systems cannot sync a folder, and the new file is in
    // place either way.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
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

bool CreateDirectories(const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    std::error_code probe;
    if (std::filesystem::is_directory(path, probe)) return true;
    SetError(error, "cannot create the folder '" + path + "': " + (ec ? ec.message() : "a file is in the way"));
    return false;
}

bool Remove(const std::string& path, std::string* error) {
    std::error_code ec;
    const bool removed = std::filesystem::remove(path, ec);
    if (ec) {
        SetError(error, "cannot delete '" + path + "': " + ec.message());
        return false;
    }
    return removed;
}

bool Rename(const std::string& from, const std::string& to, std::string* error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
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
