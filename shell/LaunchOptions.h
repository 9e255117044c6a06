// The command line of the game: parsing, the checks that run before anything is written, and the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/render/RenderQuality.h"
#include "shell/InputScript.h"

struct LaunchOptions {
    bool headless = false;
    std::optional<std::int64_t> frames;  // stop after this many frames
    std::optional<double> seconds;       // stop after this much simulated time
    double fps = 60;                     // headless time step 1/fps
    std::string dataDir;                 // empty: the platform default
    std::string configFile;              // empty: the shipped asset
    std::optional<std::uint64_t> seed;  // --seed; without it every run draws one of its own (SeedFromClock)
    // --away: the time since the save, in seconds, instead of the wall clock's (any run, headless too)
    std::optional<double> awaySeconds;
    std::string scriptFile;
    std::string reportFile;  // "-" is stdout, empty is no report
    std::string language;    // "zh", "en" or empty (the device's)
    std::string resDir;      // empty: the built-in resources root
    std::string analyticsFile;
    std::string dumpUiFile;  // empty: no dump of the shown UI at exit
    std::string screenshotFile;  // empty: no picture of the last frame
    std::string recordFile;      // empty: the input is not recorded
    int width = 540;             // --size: the window's (and the picture's) size in pixels
    int height = 960;
    bool sizeGiven = false;
    // --quality: the drawing's level for this run, over the stored window.quality (not stored itself)
    std::optional<platform::QualityChoice> quality;
    bool autoplay = false;  // the built-in player bot plays
    bool debugKeys = false;  // a window passes F3, F4 and F12 on to the game too
    bool verbose = false;  // echo info-level log lines too
    bool help = false;
    bool version = false;

    // Filled by Check: the parsed script (empty without --script).
    InputScript script;

    // Syntax only: options, values and numbers. "" on success, else the one-line error.
    static std::variant<LaunchOptions, std::string> Parse(int argc, const char* const* argv);

    // The files and folders the run needs, checked without writing anything: the script and the configuration
    // file are regular files of at most 4 MiB (a FIFO or a device is refused, not waited on), the script parses,
    // the configuration is sound (see GameConfiguration::FromJsonText), the resources root is a folder, the data
    // folder exists or can be made, the report, analytics and UI dump files could be written. Fills `script`.
    // "" or the one-line error.
    std::string Check();

    // The data folder this run uses.
    std::string EffectiveDataDir() const;
};

// A seed for a run without --seed: the wall clock's nanoseconds mixed with the process and a count of the calls,
// so two games started at once still differ. Below 2^32, so it is short to type and exact in any JSON reader.
std::uint64_t SeedFromClock();

// The text of --help.
const char* LaunchUsage();

// Whether a folder could be made at `path`: the nearest existing ancestor is a writable folder. An existing
// `path` must itself be a writable folder. `why` says what is wrong.
bool FolderCanBeMade(const std::string& path, std::string* why);
