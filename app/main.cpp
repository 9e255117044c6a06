// nightcap: the game's executable — reads and checks the command line, then runs the game.
#include <csignal>
#include <cstdio>
#include <string>
#include <variant>

#include <atomic>

#include "shell/GameRunner.h"
#include "shell/LaunchOptions.h"

#ifndef NIGHTCAP_VERSION
#define NIGHTCAP_VERSION "dev"
#endif
#ifndef NIGHTCAP_RES_DIR
#define NIGHTCAP_RES_DIR "res"
#endif

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

int Fail(const std::string& message) {
    std::fprintf(stderr, "nightcap: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = LaunchOptions::Parse(argc, argv);
    if (auto* error = std::get_if<std::string>(&parsed)) return Fail(*error);
    LaunchOptions options = std::move(std::get<LaunchOptions>(parsed));
    if (options.help) {
        std::fputs(LaunchUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("nightcap %s\n", NIGHTCAP_VERSION);
        return 0;
    }
    if (std::string error = options.Check(); !error.empty()) return Fail(error);
    if (!options.headless) {
        std::fputs("nightcap: this build has no window yet; running headless\n", stderr);
        options.headless = true;
    }

    // An interrupt ends the run the way a quit does, so the game still saves.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    GameRunner runner(std::move(options), NIGHTCAP_RES_DIR);
    return runner.Run(&g_interrupted);
}
