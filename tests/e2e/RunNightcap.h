// Runs the built nightcap binary with arguments and extra environment, capturing exit code, stdout and stderr.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/Picture.h"
#include "input/JoyStick.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "shell/ShellTestSupport.h"

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Lines of stderr (a trailing line break does not make an empty line).
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < err.size()) {
            std::size_t end = err.find('\n', start);
            if (end == std::string::npos) end = err.size();
            lines.push_back(err.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

// $NIGHTCAP_BIN, else the nightcap beside the test binary's folder.
inline std::string NightcapBinary() {
    if (const char* bin = std::getenv("NIGHTCAP_BIN"); bin != nullptr && *bin != '\0') return bin;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "nightcap").string();
}

// The element at `path` of a --dump-ui file's JSON, or null.
inline const platform::Json* DumpedElement(const platform::Json& dump, const std::string& path) {
    if (!dump.contains("elements")) return nullptr;
    for (const platform::Json& element : dump["elements"])
        if (element["path"] == path) return &element;
    return nullptr;
}

// The rectangle of the element at `path` of a --dump-ui file's JSON, in pixels from the screen's lower left.
inline std::optional<ScreenBox> DumpedRect(const platform::Json& dump, const std::string& path) {
    const platform::Json* element = DumpedElement(dump, path);
    if (element == nullptr) return std::nullopt;
    const platform::Json& r = (*element)["rect"];
    return ScreenBox{r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

// The environment of a run that draws its last frame offscreen with no display and no video driver named: the game
// runs headless (as fast as it can), the software rasteriser on two threads. The GL driver keeps allocations of a
// library it unloads at exit, which a sanitizer build's leak check would count against the run; the game's own
// memory is checked by the unit tests.
inline const std::vector<std::pair<std::string, std::string>>& NoDisplayPictureEnv() {
    static const std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", ""},
                                                                         {"DISPLAY", ""},
                                                                         {"WAYLAND_DISPLAY", ""},
                                                                         {"LP_NUM_THREADS", "2"},
                                                                         {"ASAN_OPTIONS", "detect_leaks=0"}};
    return env;
}

// With timeoutSeconds > 0 a run still going then is killed and counts as failed (exitCode -2, "timed out" on err):
// for inputs that must end the run, never block it.
inline RunResult RunNightcap(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env = {},
                             double timeoutSeconds = 0) {
    shelltest::TempFolder capture;
    const std::string outPath = capture / "stdout", errPath = capture / "stderr";
    const std::string binary = NightcapBinary();
    std::vector<std::string> argvText{binary};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    EXPECT_GT(pid, 0) << "fork failed";
    int status = 0;
    bool timedOut = false;
    if (pid > 0 && timeoutSeconds > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    } else if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = shelltest::ReadFile(outPath);
    result.err = shelltest::ReadFile(errPath);
    if (timedOut) {
        result.exitCode = -2;
        result.err += "timed out after " + std::to_string(timeoutSeconds) + " s\n";
    }
    EXPECT_NE(result.exitCode, 127) << "could not run " << binary;
    return result;
}

// Writes the script of a walk: the finger goes down, and for each straight leg the drag points along the leg as the
// main camera shows it (the joystick turns drags with the view), held for as long as the leg takes at the player's
// speed. Made while the bar is loaded, it takes that scene's camera.
class WalkScript {
public:
    explicit WalkScript(float speed, float viewYaw = JoyStickInPutManager::ViewYaw()) : speed_(speed), viewYaw_(viewYaw) {}

    void WalkTo(const std::vector<platform::Vector3>& corners) {
        if (!down_) {
            // The press needs a frame of its own: the joystick takes the pointer of that frame as its centre.
            Line("down 0.5 0.5");
            time_ += 3.0 / 60.0;
            down_ = true;
        }
        for (std::size_t i = 1; i < corners.size(); ++i) {
            platform::Vector3 leg = corners[i] - corners[i - 1];
            leg.y = 0;
            const float length = leg.Magnitude();
            if (length < 1e-3f) continue;
            // The player walks opposite to the joystick's ground direction.
            const platform::Vector2 drag = JoyStickInPutManager::GroundToDrag(leg * (-1.0f / length), viewYaw_);
            const float x = 0.5f + drag.x * 100.0f / 1080.0f;
            const float y = 0.5f + drag.y * 100.0f / 1920.0f;
            char text[64];
            std::snprintf(text, sizeof text, "move %.6f %.6f", x, y);
            Line(text);
            // Whole frames, so that every leg ends where it was planned to within half a frame's step.
            time_ += std::round(length / speed_ * 60.0) / 60.0;
        }
    }
    // Lifts the finger (the player stands) until the given time, or for a while.
    void StandUntil(double time) {
        if (down_) Line("up");
        down_ = false;
        time_ = std::max(time_, time);
    }
    void StandFor(double seconds) { StandUntil(time_ + seconds); }
    // Lifts the finger, taps the UI element at `path`, then waits.
    void Tap(const std::string& path, double thenWait) {
        StandFor(0);
        Line("tap " + path);
        time_ += thenWait;
    }

    double time() const { return time_; }
    const std::string& text() const { return text_; }

private:
    void Line(const std::string& event) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.4f ", time_);
        text_ += stamp;
        text_ += event;
        text_ += '\n';
    }

    float speed_;
    float viewYaw_;
    double time_ = 30.0 / 60.0;
    bool down_ = false;
    std::string text_;
};

}  // namespace e2e
