// Where tests find the shipped resources and their fixtures, inside or outside ctest's environment.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/scene/Resources.h"

namespace test {

inline std::filesystem::path FromEnvironmentOr(const char* variable, const std::filesystem::path& fallback) {
    const char* dir = std::getenv(variable);
    if (dir != nullptr && *dir != '\0') return dir;
    return fallback;
}

inline std::filesystem::path TestsDir() { return std::filesystem::path(__FILE__).parent_path().parent_path(); }

inline std::filesystem::path ShippedResDir() { return FromEnvironmentOr("NIGHTCAP_RES_DIR", TestsDir().parent_path() / "res"); }

inline std::filesystem::path FixturesDir() { return FromEnvironmentOr("NIGHTCAP_FIXTURES", TestsDir() / "fixtures"); }

// Points the resources at a root while alive, then back at the default.
struct ResourcesRoot {
    explicit ResourcesRoot(const std::filesystem::path& root) { platform::Resources::SetRoot(root); }
    ~ResourcesRoot() { platform::Resources::SetRoot({}); }
    ResourcesRoot(const ResourcesRoot&) = delete;
    ResourcesRoot& operator=(const ResourcesRoot&) = delete;
};

// The shipped resources while alive.
struct ShippedRoot : ResourcesRoot {
    ShippedRoot() : ResourcesRoot(ShippedResDir()) {}
};

}  // namespace test
