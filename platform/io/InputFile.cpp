// Reading a user-replaceable input file: the same checked, bounded read as the files the game stores.
#include "platform/io/InputFile.h"

#include <utility>

#include "platform/io/FileSystem.h"

namespace platform::input_file {

std::optional<std::string> Read(const std::string& path, std::string* error, std::size_t limit) {
    fs::StoredFileRead read = fs::ReadStoredFile(path, limit);
    if (!read.bytes && error != nullptr) *error = std::move(read.error);
    return std::move(read.bytes);
}

std::unique_ptr<fs::CheckedFile> Open(const std::string& path, std::string* error, std::size_t limit) {
    fs::StoredFileOpen opened = fs::OpenStoredFile(path, limit);
    if (!opened.file && error != nullptr) *error = std::move(opened.error);
    return std::move(opened.file);
}

}  // namespace platform::input_file
