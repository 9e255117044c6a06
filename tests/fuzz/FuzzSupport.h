// Shared by the fuzz targets: a game world per input whose data folder is a scratch folder of this process (never
// the user's), the shipped resources, a quiet log, and a check that stops the process on a broken invariant so
// that libFuzzer keeps the input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "framework/GameWorld.h"
#include "platform/io/Application.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "support/TempFolder.h"

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The shipped resources: $NIGHTCAP_RES_DIR, else res/ of this source tree.
inline std::filesystem::path ResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res";
}

// One scratch data folder per process, made on first use and removed when the process ends normally. A
// memory-backed folder when there is one: the store syncs every write, which on a disk would make the targets that
// save a hundred times slower.
inline const std::string& ScratchFolder() {
    static const test::TempFolder folder("fuzz", [] {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::path();
    }());
    static const std::string path = folder.string();
    return path;
}

// A broken invariant is a finding: say which and stop, so the fuzzer keeps the input that did it.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "nightcap fuzz: invariant broken: %s\n", what);
    std::abort();
}

// A clean game for one input: its own engine and framework state, the scratch data folder with an empty store,
// the shipped resources, and no log echo (the targets provoke errors by the million).
class Game {
public:
    Game() : world_(std::make_unique<Framework::GameWorld>()) {
        platform::Log::SetEcho(false);
        platform::Application::SetPersistentDataPath(ScratchFolder());
        platform::Resources::SetRoot(ResDir());
        // What an earlier input stored must not leak into this one.
        Require(platform::KeyValueStore::Shared().DeleteAll(), "the scratch store could not be emptied");
    }
    ~Game() {
        platform::KeyValueStore::ResetShared();
        world_.reset();
        platform::Log::SetEcho(true);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Framework::GameWorld& game() { return *world_; }
    platform::World& world() { return world_->world(); }

private:
    std::unique_ptr<Framework::GameWorld> world_;
};

}  // namespace fuzz
