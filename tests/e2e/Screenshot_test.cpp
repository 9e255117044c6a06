// --screenshot draws the last frame with no display at all (SDL's offscreen driver) at the asked size.
#include <gtest/gtest.h>

#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"

namespace {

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

TEST(Screenshot, AnUnwritablePicturePathIsRefusedBeforeTheRunStarts) {
    shelltest::TempFolder folder;
    const auto run = e2e::RunNightcap({"--frames", "3", "--size", "270x480", "--screenshot", folder / "no/such/dir/shot.png",
                                       "--data-dir", folder / "data"},
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("--screenshot"), std::string::npos) << run.err;
}

}  // namespace
