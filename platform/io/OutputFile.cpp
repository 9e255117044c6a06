// Writing user-named output files where their path leads: through symlinks, into devices and FIFOs, atomically
// over regular files. Renaming over the path itself would put a regular file where a link or a device was.
#include "platform/io/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/io/FileSystem.h"

namespace platform::output {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

void SetOutputError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::string OutputErrnoText(const char* what, const std::string& path, int code) {
    std::string text = what;
    text += " '";
    text += path;
    text += "': ";
    text += std::system_category().message(code);
    return text;
}

// Opens a device or FIFO without waiting for a reader, then writes with blocking calls, so a slow reader gets
// everything and a missing one is an error instead of a hang at exit.
bool WriteInPlace(const std::string& path, std::string_view data, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENXIO) {
            SetOutputError(error, "cannot write '" + path + "': no process is reading the FIFO");
        } else {
            SetOutputError(error, OutputErrnoText("cannot open", path, errno));
        }
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!fs::WriteAll(fd, data)) {
        SetOutputError(error, OutputErrnoText("cannot write", path, errno));
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        SetOutputError(error, OutputErrnoText("cannot close", path, errno));
        return false;
    }
    return true;
}

}  // namespace

bool Resolve(const std::string& path, Target& target, std::string* error) {
    if (path.empty()) {
        SetOutputError(error, "cannot write '': not a file name");
        return false;
    }
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode)) {
                // The real file, so the temporary goes beside it and the rename replaces it, not the link.
                std::error_code ec;
                const std::filesystem::path real = std::filesystem::canonical(current, ec);
                target = {TargetKind::RegularFile, ec ? current : real.string()};
            } else if (S_ISDIR(info.st_mode)) {
                target = {TargetKind::Folder, current};
            } else {
                target = {TargetKind::Device, current};
            }
            return true;
        }
        const int code = errno;
        if (code == ELOOP) {
            SetOutputError(error, "cannot write '" + path + "': too many levels of symbolic links");
            return false;
        }
        if (code != ENOENT) {
            SetOutputError(error, OutputErrnoText("cannot write", path, code));
            return false;
        }
        // Nothing at the end of the path: either the name itself is free, or it is a link leading nowhere yet,
        // whose target is where the new file belongs (as a shell's redirection would make it).
        struct stat link {};
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            target = {TargetKind::Missing, current};
            return true;
        }
        std::string text(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0) {
            SetOutputError(error, OutputErrnoText("cannot read the link", current, errno));
            return false;
        }
        text.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(text);
        current = next.is_absolute() ? next.string() : (std::filesystem::path(current).parent_path() / next).string();
    }
    SetOutputError(error, "cannot write '" + path + "': too many levels of symbolic links");
    return false;
}

bool WriteFile(const std::string& path, std::string_view data, std::string* error) {
    Target target;
    if (!Resolve(path, target, error)) return false;
    switch (target.kind) {
        case TargetKind::Folder:
            SetOutputError(error, "cannot write '" + path + "': it is a folder");
            return false;
        case TargetKind::Device:
            return WriteInPlace(target.resolved, data, error);
        case TargetKind::Missing:
        case TargetKind::RegularFile:
            break;
    }
    return fs::AtomicWrite(target.resolved, data, error);
}

bool AppendLine(const std::string& path, std::string_view text, std::string* error) {
    Target target;
    if (!Resolve(path, target, error)) return false;
    std::string line(text);
    line += '\n';
    switch (target.kind) {
        case TargetKind::Folder:
            SetOutputError(error, "cannot append to '" + path + "': it is a folder");
            return false;
        case TargetKind::Device:
            return WriteInPlace(target.resolved, line, error);
        case TargetKind::Missing:
        case TargetKind::RegularFile:
            break;
    }
    const int fd = ::open(target.resolved.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        SetOutputError(error, OutputErrnoText("cannot open", target.resolved, errno));
        return false;
    }
    // One write call per line, so lines from two writers do not interleave.
    if (!fs::WriteAll(fd, line)) {
        SetOutputError(error, OutputErrnoText("cannot append to", target.resolved, errno));
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        SetOutputError(error, OutputErrnoText("cannot close", target.resolved, errno));
        return false;
    }
    return true;
}

}  // namespace platform::output
