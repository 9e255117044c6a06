// The window module: a headless start maps none of the window's libraries, and a game without its module, or with
// a module it must turn away (of another build, not ours, one that does not load), still plays, saying why in one
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A copy of the game in a folder of its own, with a window module of the test's choosing beside it or where an
// installed game's lies (<prefix>/lib/nightcap).
class LonelyGame {
public:
    LonelyGame() : binary_((folder_.path() / "bin" / "nightcap").string()) {
        std::filesystem::create_directories(folder_.path() / "bin");
        std::filesystem::copy_file(e2e::NightcapBinary(), binary_);
    }
    const shelltest::TempFolder& folder() const { return folder_; }
    const std::string& binary() const { return binary_; }
    std::string BesideModule() const { return (folder_.path() / "bin" / "libnightcap_window.so").string(); }
    std::string InstalledModule() const {
        std::filesystem::create_directories(folder_.path() / "lib" / "nightcap");
        return (folder_.path() / "lib" / "nightcap" / "libnightcap_window.so").string();
    }

private:
    shelltest::TempFolder folder_;
    std::string binary_;
};

std::filesystem::path BuiltModule() {
    return std::filesystem::path(e2e::NightcapBinary()).parent_path() / "libnightcap_window.so";
}

// One of the libraries tests/e2e/WindowModuleStandIn.cpp builds, beside this test binary.
std::filesystem::path StandIn(const std::string& kind) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / "window_stand_ins" / (kind + ".so");
}

// A run that wants a window (a video driver is named): with the module turned away, it plays the 5 frames
// headless, and stderr holds the one line that says why, with every one of the parts given.
void ExpectHeadlessBecause(const LonelyGame& game, const std::vector<std::string>& why) {
    BinaryOverride binary(game.binary());
    const std::string report = game.folder() / "report.json";
    const auto run = e2e::RunNightcap({"--frames", "5", "--data-dir", game.folder() / "data", "--report", report},
                                      {{"SDL_VIDEODRIVER", "offscreen"}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("nightcap: cannot open the window (", 0), 0u) << lines[0];
    for (const std::string& part : why) {
        EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0] << "\nwanted: " << part;
    }
    EXPECT_NE(lines[0].find("): running headless"), std::string::npos) << lines[0];
    const auto written = platform::json::Parse(shelltest::ReadFile(report));
    ASSERT_TRUE(written.has_value()) << run.err;
    EXPECT_EQ((*written)["frames"], 5);
}

// The module's build identity as its bytes hold it ("<version> build <16 hex digits>"), found through the text
// they share with the executable: where the module's copy lies, or npos.
std::size_t BuildIdentityAt(const std::string& module) {
    const std::string marker = " build ";
    for (std::size_t at = module.find(marker); at != std::string::npos; at = module.find(marker, at + 1)) {
        const std::size_t digits = at + marker.size();
        if (digits + 17 > module.size() || module[digits + 16] != '\0') continue;
        if (std::all_of(module.begin() + static_cast<std::ptrdiff_t>(digits),
                        module.begin() + static_cast<std::ptrdiff_t>(digits + 16),
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
            return digits;
        }
    }
    return std::string::npos;
}

TEST(WindowModule, ARealModuleOfAnotherBuildIsTurnedAwayAndTheGamePlaysHeadless) {
    // The real module with one digit of its identity changed: it loads against this game (its symbols all
    // resolve), and only its handshake tells it from this build's.
    LonelyGame game;
    std::string bytes = shelltest::ReadFile(BuiltModule().string());
    const std::size_t at = BuildIdentityAt(bytes);
    ASSERT_NE(at, std::string::npos) << "no build identity in " << BuiltModule();
    const std::string own = bytes.substr(at, 16);
    bytes[at] = bytes[at] == '0' ? '1' : '0';
    const std::string stale = bytes.substr(at, 16);
    shelltest::WriteFile(game.BesideModule(), bytes);
    EXPECT_NE(shelltest::ReadFile(game.binary()).find(own), std::string::npos) << "the game is not of build " << own;

    ExpectHeadlessBecause(game, {game.BesideModule() + " is from another build (", "build " + stale + "; the game is ",
                                 "build " + own + ")"});
}

TEST(WindowModule, OneWithoutAHandshakeIsNotTheGamesModule) {
    LonelyGame game;
    std::filesystem::copy_file(StandIn("no_handshake"), game.BesideModule());
    ExpectHeadlessBecause(game, {game.BesideModule() + " is not this game's window module (it has no handshake)"});
}

TEST(WindowModule, OneOfAnotherInterfaceIsTurnedAwayThoughOfThisBuild) {
    LonelyGame game;
    std::filesystem::copy_file(StandIn("other_interface"), game.BesideModule());
    ExpectHeadlessBecause(game, {game.BesideModule() + " is window module interface ", ", the game wants "});
}

TEST(WindowModule, OneOfAnotherBuildIdentityIsNamedWithBoth) {
    LonelyGame game;
    std::filesystem::copy_file(StandIn("other_build"), game.BesideModule());
    ExpectHeadlessBecause(game, {game.BesideModule() + " is from another build (0.0.1 build 0123456789abcdef; the game is "});
}

TEST(WindowModule, OneThatDoesNotLoadIsNamedWithTheLoadersReason) {
    // A module that needs a function the game no longer has, as a stale one would.
    LonelyGame game;
    std::filesystem::copy_file(StandIn("missing_symbol"), game.BesideModule());
    ExpectHeadlessBecause(game, {game.BesideModule(), "NightcapGoneFromTheGame"});
}

TEST(WindowModule, AFileThatIsNoLibraryAtAllIsNamedAndPassedOver) {
    LonelyGame game;
    shelltest::WriteFile(game.BesideModule(), "not a library\n");
    ExpectHeadlessBecause(game, {game.BesideModule() + ": "});
}

TEST(WindowModule, AnInstalledGamesModuleIsTheOneChecked) {
    // An installed game's module wins over one beside the executable: the stale one there is what the line names.
    LonelyGame game;
    std::filesystem::copy_file(BuiltModule(), game.BesideModule());
    std::filesystem::copy_file(StandIn("other_build"), game.InstalledModule());
    ExpectHeadlessBecause(game, {game.InstalledModule() + " is from another build (0.0.1 build "});
}

TEST(WindowModule, APictureOfAStaleModuleIsNotDrawnAndTheRunSaysWhy) {
    LonelyGame game;
    std::filesystem::copy_file(StandIn("other_build"), game.BesideModule());
    BinaryOverride binary(game.binary());
    const std::string shot = game.folder() / "shot.png";
    const auto run = e2e::RunNightcap({"--frames", "5", "--screenshot", shot, "--data-dir", game.folder() / "data"},
                                      {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot draw the picture: " + game.BesideModule() + " is from another build (0.0.1 build "),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
