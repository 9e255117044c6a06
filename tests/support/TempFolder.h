// A scratch folder for one test (or one process): made fresh, removed with everything in it at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace test {

class TempFolder {
public:
    // mkdtemp picks a name no other test and no other process holds: ctest runs the tests side by side.
    explicit TempFolder(std::string_view label = "test", const std::filesystem::path& base = {}) {
        std::error_code ec;
        const std::filesystem::path parent = base.empty() ? std::filesystem::temp_directory_path(ec) : base;
        std::string pattern = (parent / ("nightcap-" + std::string(label) + "-XXXXXX")).string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder like " + pattern);
        }
        path_ = pattern;
    }
    ~TempFolder() {
        // A test may have taken its own rights away to provoke a failure; give them back so it all goes.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace test
