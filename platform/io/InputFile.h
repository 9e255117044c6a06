// Files the game reads that a user can swap (the configuration, the language and upgrade tables, scenes, the input
// script): only regular files of a sane size, read whole, with a one-line reason when not. A FIFO or a device
// named by mistake is refused up front instead of blocking the start or filling the memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/io/FileSystem.h"

namespace platform::input_file {

// Ten times the largest shipped resource, and far below what a start-up can afford to hold.
inline constexpr std::size_t kDefaultLimit = 4u * 1024u * 1024u;

// The whole file (symlinks followed); nullopt with `error` ("'<path>' is a FIFO, not a regular file", "... is
// too large: N bytes, the limit is M", "cannot open '<path>': No such file or directory") otherwise.
[[nodiscard]] std::optional<std::string> Read(const std::string& path, std::string* error = nullptr,
                                              std::size_t limit = kDefaultLimit);

// The file open for reading, checked as Read checks it, for a reader that takes only the parts it needs when it needs
// them (a font collection of megabytes, of which a text uses a few glyphs); null with `error` as Read gives it.
[[nodiscard]] std::unique_ptr<fs::CheckedFile> Open(const std::string& path, std::string* error = nullptr,
                                                    std::size_t limit = kDefaultLimit);

}  // namespace platform::input_file
