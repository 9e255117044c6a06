// The window module: a headless start maps none of the window's libraries, and a game without its module still
// plays, saying why it has no window or picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"

namespace {

// NIGHTCAP_BIN for the scope of one test (each test runs in a process of its own).
class BinaryOverride {
public:
    explicit BinaryOverride(const std::string& binary) {
        if (const char* old = std::getenv("NIGHTCAP_BIN")) old_ = old;
        ::setenv("NIGHTCAP_BIN", binary.c_str(), 1);
    }
    ~BinaryOverride() {
        if (old_) {
            ::setenv("NIGHTCAP_BIN", old_->c_str(), 1);
        } else {
            ::unsetenv("NIGHTCAP_BIN");
        }
    }

private:
    std::optional<std::string> old_;
};

TEST(WindowModule, TheExecutableNeedsNoWindowSoundOrGraphicsLibrary) {
    // The dynamic loader lists what it would load, as ldd does, and runs nothing.
    const auto run = e2e::RunNightcap({"--version"}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("libstdc++"), std::string::npos) << run.out;
    for (const char* library : {"libSDL2", "libepoxy", "libGL", "libX11", "libwayland", "libpulse", "libasound"}) {
        EXPECT_EQ(run.out.find(library), std::string::npos) << library << " in\n" << run.out;
    }
}

TEST(WindowModule, WithoutItTheGamePlaysOnAndSaysWhyThereIsNoWindowOrPicture) {
    shelltest::TempFolder folder;
    const std::filesystem::path lonely = std::filesystem::path(folder / "bin") / "nightcap";
    std::filesystem::create_directories(lonely.parent_path());
    std::filesystem::copy_file(e2e::NightcapBinary(), lonely);
    BinaryOverride binary(lonely.string());

    // A window is wanted (a video driver is named), but there is none to open: the game plays headless.
    const std::string report = folder / "report.json";
    const auto windowed = e2e::RunNightcap({"--frames", "5", "--data-dir", folder / "data", "--report", report},
                                           {{"SDL_VIDEODRIVER", "offscreen"}});
    EXPECT_EQ(windowed.exitCode, 0) << windowed.err;
    EXPECT_NE(windowed.err.find("cannot open the window (no libnightcap_window.so beside the executable): running "
                                "headless"),
              std::string::npos)
        << windowed.err;
    const auto written = platform::json::Parse(shelltest::ReadFile(report));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ((*written)["frames"], 5);

    // A picture cannot be drawn: the run plays to its end, then says why, with status 1 and no file.
    const std::string shot = folder / "shot.png";
    const auto pictured = e2e::RunNightcap({"--frames", "5", "--screenshot", shot, "--data-dir", folder / "data2"},
                                           {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(pictured.exitCode, 1) << pictured.err;
    EXPECT_NE(pictured.err.find("cannot draw the picture: no libnightcap_window.so beside the executable"),
              std::string::npos)
        << pictured.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
