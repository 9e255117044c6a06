// nightcap: the game's executable — reads the command line, builds the world and runs the frame loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/Core.h"
#include "framework/GameWorld.h"
#include "platform/Application.h"

#ifndef NIGHTCAP_VERSION
#define NIGHTCAP_VERSION "dev"
#endif

namespace {

constexpr const char* kUsage =
    "usage: nightcap [--headless] [--frames N] [--seconds S] [--fps F] [--seed N] [--report FILE|-]\n"
    "  --headless    no window, fixed time step\n"
    "  --frames N    stop after N frames\n"
    "  --seconds S   stop after S simulated seconds\n"
    "  --fps F       headless time step 1/F (default 60)\n"
    "  --seed N      seed of the shared random source\n"
    "  --report F    JSON summary of the run at exit ('-' for stdout)\n"
    "  --help, --version\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "nightcap: %s\n", message.c_str());
    return 2;
}

bool ParseNumber(std::string_view text, double& out) {
    char* end = nullptr;
    const std::string copy(text);
    out = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end != nullptr && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    double frames = -1, seconds = -1, fps = 60, seed = 1;
    std::string report;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](double& out) {
            if (i + 1 >= argc) return false;
            return ParseNumber(argv[++i], out);
        };
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("nightcap %s\n", NIGHTCAP_VERSION);
            return 0;
        } else if (arg == "--headless") {
        } else if (arg == "--frames") {
            if (!value(frames)) return Fail("--frames needs a whole number");
        } else if (arg == "--seconds") {
            if (!value(seconds)) return Fail("--seconds needs a number");
        } else if (arg == "--fps") {
            if (!value(fps) || fps <= 0) return Fail("--fps needs a positive number");
        } else if (arg == "--seed") {
            if (!value(seed)) return Fail("--seed needs a whole number");
        } else if (arg == "--report") {
            if (i + 1 >= argc) return Fail("--report needs a file or '-'");
            report = argv[++i];
        } else {
            return Fail("unknown option '" + std::string(arg) + "' (see --help)");
        }
    }
    if (frames < 0 && seconds < 0) frames = 600;

    const auto wallStart = std::chrono::steady_clock::now();
    Framework::GameWorld game(Framework::GameWorldOptions{.virtualClock = true, .seed = static_cast<std::uint64_t>(seed)});
    Framework::Core::instance();
    const float dt = static_cast<float>(1.0 / fps);
    long long frameCount = 0;
    while ((frames < 0 || frameCount < frames) && (seconds < 0 || frameCount * static_cast<double>(dt) < seconds)) {
        game.Step(dt);
        ++frameCount;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!report.empty()) {
        char text[256];
        std::snprintf(text, sizeof text, "{\"frames\":%lld,\"simSeconds\":%.4f,\"wallSeconds\":%.4f}\n", frameCount,
                      frameCount * static_cast<double>(dt), wall);
        if (report == "-") {
            std::fputs(text, stdout);
        } else if (FILE* out = std::fopen(report.c_str(), "w")) {
            std::fputs(text, out);
            std::fclose(out);
        } else {
            return Fail("cannot write the report to " + report);
        }
    }
    return 0;
}
