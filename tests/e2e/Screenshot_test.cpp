// --screenshot draws the last frame with no display at all (SDL's offscreen driver) at the asked size.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace {

// Runs the game as a separate process with `--screenshot` and judges it from outside, by its exit
// code, its error output, the picture it wrote and, in two tests, its JSON report. The environment
// picks the way the game draws: the offscreen video driver gives it a window paced by the clock,
// while blank driver and display variables make it run headless. Each test has its own temporary
// folder for the picture and the game data, so no run sees what another left behind.
TEST(Screenshot, WritesAPictureOfTheAskedSizeWithoutADisplay) {
    shelltest::TempFolder folder;
    const std::string shot = folder / "shot.png";
    const auto run = e2e::RunNightcap({"--frames", "3", "--size", "270x480", "--screenshot", shot, "--data-dir", folder / "data"},
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto picture = e2e::Picture::Load(shot);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.width(), 270);
    EXPECT_EQ(picture.height(), 480);
}

// An atlas picture swapped for a FIFO (no writer ever comes) or a device is refused with an error line: the picture
// is drawn without that atlas and the run ends, where reading it blindly would wait for good.
TEST(Screenshot, AnAtlasPictureThatIsAFifoOrADeviceIsRefusedAndTheRunEnds) {
    for (const bool fifo : {true, false}) {
        shelltest::TempFolder folder;
        const std::string res = folder / "res";
        std::filesystem::copy(shelltest::ResDir(), res, std::filesystem::copy_options::recursive);
        const std::string atlas = res + "/SpriteAtlas/ui.png";
        std::filesystem::remove(atlas);
        if (fifo) {
            ASSERT_EQ(::mkfifo(atlas.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", atlas);
        }
        const std::string shot = folder / "shot.png";
        const std::string report = folder / "report.json";
        const auto run = e2e::RunNightcap({"--frames", "3", "--size", "270x480", "--screenshot", shot, "--res", res,
                                           "--data-dir", folder / "data", "--report", report},
                                          {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}}, 120);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto written = platform::json::Parse(shelltest::ReadFile(report));
        ASSERT_TRUE(written.has_value());
        const std::string said = (*written)["errorLogs"].dump();
        EXPECT_NE(said.find("cannot read the atlas picture"), std::string::npos) << said;
        EXPECT_NE(said.find(fifo ? "is a FIFO, not a regular file" : "is a character device"), std::string::npos)
            << said;
        EXPECT_FALSE(e2e::Picture::Load(shot).empty());
    }
}

TEST(Screenshot, WithNoDisplayAndNoDriverTheGamePlaysHeadlessAndStillDrawsThePicture) {
    shelltest::TempFolder folder;
    const std::string shot = folder / "shot.png";
    const std::string report = folder / "report.json";
    // Headless frames are not paced by the clock: 600 of them take far less than ten seconds.
    const auto run = e2e::RunNightcap({"--frames", "600", "--size", "180x320", "--screenshot", shot, "--data-dir",
                                       folder / "data", "--report", report},
                                      {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("no display: running headless, the picture drawn offscreen"), std::string::npos) << run.err;
    const auto picture = e2e::Picture::Load(shot);
    ASSERT_FALSE(picture.empty());
    // This size differs from the 270x480 of the other runs, so a game that ignored `--size` and
    // drew one fixed size would fail here or there.
    EXPECT_EQ(picture.width(), 180);
    EXPECT_EQ(picture.height(), 320);
    const auto written = platform::json::Parse(shelltest::ReadFile(report));
    // Must stop the test on a report that does not parse, since the lines after it dereference the
    // optional.
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ((*written)["frames"], 600);
    // 600 frames of 1/60 s simulate 10 s; a run held to the clock would need at least about that
    // long and fail here.
    EXPECT_LT((*written)["wallSeconds"].get<double>(), (*written)["simSeconds"].get<double>());
}

TEST(Screenshot, AWindowOnTheOffscreenDriverRunsOnTheClockAndDrawsTheLastFrame) {
    shelltest::TempFolder folder;
    const std::string shot = folder / "shot.png";
    const std::string report = folder / "report.json";
    const auto run = e2e::RunNightcap({"--frames", "30", "--size", "270x480", "--screenshot", shot, "--data-dir",
                                       folder / "data", "--report", report, "--verbose"},
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("window: video driver offscreen"), std::string::npos) << run.err;
    // The headless notice must be absent as well, which tells this run apart from the fallback
    // taken when no driver is named.
    EXPECT_EQ(run.err.find("running headless"), std::string::npos) << run.err;
    const auto picture = e2e::Picture::Load(shot);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.width(), 270);
    EXPECT_EQ(picture.height(), 480);
    const auto written = platform::json::Parse(shelltest::ReadFile(report));
    ASSERT_TRUE(written.has_value());
    // 30 frames at 1/60 s make 0.5 s, so the 0.4 bound leaves 0.1 s of slack yet still catches an
    // unpaced run.
    EXPECT_EQ((*written)["frames"], 30);
    // Fixed steps of 1/60 s on the wall clock: half a second of play takes at least about that long.
    EXPECT_GT((*written)["wallSeconds"].get<double>(), 0.4);
}

TEST(Screenshot, AnUnwritablePicturePathIsRefusedBeforeTheRunStarts) {
    shelltest::TempFolder folder;
    const auto run = e2e::RunNightcap({"--frames", "3", "--size", "270x480", "--screenshot", folder / "no/such/dir/shot.png",
                                       "--data-dir", folder / "data"},
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}});
    // Exit code 2 tells a refused argument from a finished run's 0, and the message has to name
    // the option at fault.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("--screenshot"), std::string::npos) << run.err;
}

}  // namespace
