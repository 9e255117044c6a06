// Reading a user-replaceable input file: checked with stat before it is opened, opened without blocking, bounded.
#include "platform/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace platform::input_file {
namespace {

void SetInputError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::string InputErrnoText(const char* what, const std::string& path, int code) {
    std::string text = what;
    text += " '";
    text += path;
    text += "': ";
    text += std::system_category().message(code);
    return text;
}

// Why a file of this mode cannot be read as input; "" for a regular file.
std::string NotRegular(const std::string& path, mode_t mode) {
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

std::string TooLarge(const std::string& path, std::size_t size, std::size_t limit, bool atLeast) {
    std::string text = "'";
    text += path;
    text += "' is too large: ";
    if (atLeast) text += "more than ";
    text += std::to_string(size);
    text += " bytes, the limit is ";
    text += std::to_string(limit);
    return text;
}

class InputDescriptor {
public:
    explicit InputDescriptor(int fd) : fd_(fd) {}
    ~InputDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputDescriptor(const InputDescriptor&) = delete;
    InputDescriptor& operator=(const InputDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> Read(const std::string& path, std::string* error, std::size_t limit) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        SetInputError(error, InputErrnoText("cannot open", path, errno));
        return std::nullopt;
    }
    if (std::string why = NotRegular(path, info.st_mode); !why.empty()) {
        SetInputError(error, std::move(why));
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        SetInputError(error, TooLarge(path, static_cast<std::size_t>(info.st_size), limit, false));
        return std::nullopt;
    }
    // O_NONBLOCK: the name may have been swapped for a FIFO since the stat; the open must not wait for a writer.
    InputDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        SetInputError(error, InputErrnoText("cannot open", path, errno));
        return std::nullopt;
    }
    if (::fstat(file.get(), &info) != 0) {
        SetInputError(error, InputErrnoText("cannot stat", path, errno));
        return std::nullopt;
    }
    if (std::string why = NotRegular(path, info.st_mode); !why.empty()) {
        SetInputError(error, std::move(why));
        return std::nullopt;
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    std::string contents;
    contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            SetInputError(error, InputErrnoText("cannot read", path, errno));
            return std::nullopt;
        }
        if (count == 0) break;
        // A file still growing while it is read is held to the same limit.
        if (contents.size() + static_cast<std::size_t>(count) > limit) {
            SetInputError(error, TooLarge(path, limit, limit, true));
            return std::nullopt;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return contents;
}

}  // namespace platform::input_file
