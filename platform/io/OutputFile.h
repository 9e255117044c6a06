// Files the user names on the command line for the game to write (the run report, the UI dump, the analytics
// lines): written where the path leads, never over it. A symlink is written through to its target, a device or a
// FIFO is written directly, and only a regular file (or a new one) is replaced atomically.
#pragma once

#include <string>
#include <string_view>

namespace platform::output {

// What a path leads to once its symlinks are followed.
enum class TargetKind {
    Missing,      // nothing there yet: a new regular file will be made at `resolved`
    RegularFile,  // replaced atomically, keeping its permissions
    Folder,       // cannot be written
    Device,       // a device, a FIFO, a socket: written in place
};

struct Target {
    TargetKind kind = TargetKind::Missing;
    // Where the data goes: the path with every symlink followed (for a link that leads nowhere yet, where the
    // chain ends). A device keeps the path as given, so /dev/stdout and /proc/self/fd/N still work.
    std::string resolved;
};

// Follows the path's symlinks (at most 40, as the kernel does). False with `error` for a loop or an unreadable link.
[[nodiscard]] bool Resolve(const std::string& path, Target& target, std::string* error = nullptr);

// The whole of `data` to `path`: atomic replace for a regular or new file (through a symlink to its target),
// a plain write for a device or a FIFO. False with a one-line `error` when nothing or not all could be written
// (no space, a folder, no reader on the FIFO, no permission).
[[nodiscard]] bool WriteFile(const std::string& path, std::string_view data, std::string* error = nullptr);

// `text` and a line break appended to `path` in one write, creating a regular file when there is none. Symlinks
// are followed; a FIFO without a reader is an error rather than a wait.
[[nodiscard]] bool AppendLine(const std::string& path, std::string_view text, std::string* error = nullptr);

}  // namespace platform::output
