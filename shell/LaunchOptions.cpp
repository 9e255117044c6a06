// Command-line parsing and the checks before a run starts; every error is a single line.
#include "shell/LaunchOptions.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "data/GameConfiguration.h"
#include "platform/io/Application.h"
#include "platform/io/InputFile.h"

namespace {

constexpr const char* kUsage =
    "usage: nightcap [options]\n"
    "  --headless           no window, no sound device; fixed time step\n"
    "  --frames N           stop after N frames, then quit the way the app quits (saving)\n"
    "  --seconds S          stop after S simulated seconds, then quit the same way\n"
    "  --fps F              headless time step 1/F (default 60)\n"
    "  --data-dir DIR       the persistent data folder (default $XDG_DATA_HOME/nightcap,\n"
    "                       else ~/.local/share/nightcap)\n"
    "  --config FILE        use this configuration asset instead of the shipped one\n"
    "  --seed N             seed of the shared random source (default: a new one from the clock each run;\n"
    "                       the report's seed and a recording's header name the one used)\n"
    "  --away SECONDS       the time since the save: the bar first works through it (at least 60 s, at most\n"
    "                       the configuration's offlineCapHours) and a dialog tells what it earned; headless\n"
    "                       runs do so only with it, windowed ones otherwise from the save's time\n"
    "  --autoplay           the built-in player bot plays, through the pointer only; any other input takes over\n"
    "  --script FILE        timed input events: '<t> <event> [args]' per line, '#' comments;\n"
    "                       down X Y | move X Y | up | tap PATH | key NAME | pause | resume |\n"
    "                       focus on | focus off | quit  (X, Y: 0..1 from the lower left)\n"
    "                       tap PATH: press and release at the centre of the UI element at PATH below\n"
    "                       UIPanel/Canvas (e.g. Front/CommonTipsPanel/content/Btns/SureBtn), down in\n"
    "                       one frame, up in the next; a missing or hidden element is an error in the\n"
    "                       report naming the path and the script line\n"
    "  --report FILE|-      write a JSON summary of the run at exit ('-' for stdout)\n"
    "  --language zh|en     stand in for the device language\n"
    "  --res DIR            another resources root\n"
    "  --analytics FILE     append one JSON line per analytics event\n"
    "  --dump-ui FILE       at exit, write the shown UI elements as JSON: path (as tap takes it),\n"
    "                       rect [x, y, w, h] in screen pixels from the lower left, text, sprite,\n"
    "                       input (whether it takes input)\n"
    "  --screenshot FILE    write a PNG of the frame rendered when the run stops (in a window, or with no\n"
    "                       display through SDL's offscreen video driver)\n"
    "  --size WxH           the window's and the picture's size in pixels (default 540x960, else the\n"
    "                       size the window had when it was last closed)\n"
    "  --quality low|medium|high|auto\n"
    "                       how much the drawing spends per frame, for this run (the settings' choice,\n"
    "                       window.quality, is kept); auto (the default): low on a software renderer\n"
    "                       (llvmpipe, softpipe, swrast), high otherwise\n"
    "  --record FILE        write the game's input as a script (the window's, the --script's events and the\n"
    "                       --autoplay bot's touches, headless too), each stamped with the simulated time the\n"
    "                       game saw it; replayed with --headless --script FILE and the same --seed, --size\n"
    "                       and starting data (the header names them) it ends in the same state\n"
    "  --debug-keys         in a window, F3 and F4 (test dialogs) and F12 (1000000 gold) work too; scripts\n"
    "                       and headless runs always have them\n"
    "  --verbose            echo every log line on stderr (headless runs show warnings and errors only)\n"
    "  --help, --version    print this help / the version and exit\n"
    "Without --headless the game plays in a window (with no display and no SDL_VIDEODRIVER: headless, said on\n"
    "stderr): mouse or first finger is the pointer; W A S D or the arrows steer like a drag from the centre, and so\n"
    "does a game controller's left stick (its D-pad, A, B and Start are the keys Up/Down/Left/Right, Enter,\n"
    "Escape, Escape); F1..F12, letters and Escape are the game's keys (F3, F4 and F12 only with --debug-keys);\n"
    "F11 or Alt+Enter toggles fullscreen; minimising pauses (and saves); closing, SIGTERM or SIGINT quit saving.\n"
    "Size, fullscreen, volume, mute on focus loss and quality are kept in the data folder's prefs.db\n"
    "(window.width, window.height, window.fullscreen, window.volume, window.muteOnFocusLoss, window.quality).\n"
    "Without --frames, --seconds or a scripted quit, a headless run goes on until interrupted.\n"
    "Bad options or unreadable files: one line on stderr, exit code 2, nothing written.\n";

// The whole text must be one number: "12x" fails because parsing stops at the "x", and a value too
// large for 64 bits fails through ec. A leading '+' or blank is refused too. Negative numbers
// pass, so callers check the range themselves.
bool ParseWhole(std::string_view text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// For an unsigned target from_chars accepts no minus sign, so "-1" is an error and does not wrap
// round to a huge seed.
bool ParseUnsigned(std::string_view text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// The finite test matters to callers that compare ranges: "nan" is neither <= 0 nor > 10000, so it
// would slip through the --fps check.
bool ParseReal(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

// Appended, not `"'" + std::string(text)`: GCC 12 at -O3 takes that for an impossible memcpy (-Wstringop-overflow).
std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

// A file that would be created or appended: its folder exists and is writable, and it is not a folder.
std::string CheckWritableFile(const std::string& option, const std::string& path) {
    namespace stdfs = std::filesystem;
    // The overloads taking an error code do not throw; a query that fails simply answers false.
    std::error_code ec;
    if (stdfs::is_directory(path, ec)) return option + " " + Quote(path) + " is a folder";
    if (stdfs::exists(path, ec)) {
        if (::access(path.c_str(), W_OK) != 0) return option + " " + Quote(path) + " is not writable";
        return {};
    }
    stdfs::path parent = stdfs::path(path).parent_path();
    // A bare name such as "out.json" has an empty parent path, which stands for the current
    // folder.
    if (parent.empty()) parent = ".";
    // Tested before the permissions, so that a missing folder is reported as missing and not as
    // unwritable.
    if (!stdfs::is_directory(parent, ec)) return option + " " + Quote(path) + ": folder " + Quote(parent.string()) + " does not exist";
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(parent.c_str(), W_OK | X_OK) != 0) return option + " " + Quote(path) + ": folder " + Quote(parent.string()) + " is not writable";
    return {};
}

}  // namespace

const char* LaunchUsage() { return kUsage; }

std::uint64_t SeedFromClock() {
    static std::atomic<std::uint64_t> calls{0};
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count());
    x ^= static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(steady).count()) << 17;
    x ^= static_cast<std::uint64_t>(::getpid()) << 40;
    x += (calls.fetch_add(1) + 1) * 0x9e3779b97f4a7c15ULL;
    // splitmix64's finaliser: neighbouring clock readings land far apart.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x >> 32;
}

// Creates nothing: it climbs from the path to the nearest thing that exists and judges that. For
// /a/b/c with only /a present, it looks at /a/b/c, then /a/b, and then tests whether /a is a
// folder that can be written to.
bool FolderCanBeMade(const std::string& path, std::string* why) {
    namespace stdfs = std::filesystem;
    // Lets each failure return in one statement; why may be null when the caller wants only the
    // yes or no.
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    std::error_code ec;
    // Made absolute so that the climb from a relative path passes through the current folder and
    // up to the root, and does not run out at an empty path.
    stdfs::path at = stdfs::absolute(path, ec);
    if (ec) return fail("not a usable path");
    // True only while looking at the path that was asked for; the messages then say "it" and
    // otherwise name the ancestor that is in the way.
    bool first = true;
    while (true) {
        const auto status = stdfs::status(at, ec);
        if (stdfs::exists(status)) {
            if (!stdfs::is_directory(status)) {
                return fail(first ? "it is a file, not a folder" : Quote(at.string()) + " is a file, not a folder");
            }
            // Making a subfolder needs write and search permission here. When the folder itself
            // already exists, the same test tells whether files can be created in it.
            if (::access(at.c_str(), W_OK | X_OK) != 0) {
                return fail(first ? "it is not writable" : "folder " + Quote(at.string()) + " is not writable");
            }
            return true;
        }
        // Only these two errors mean "keep climbing". For /a/file/x, where /a/file is a plain
        // file, the system reports not_a_directory; one step up the file itself is found and
        // named. Other errors, such as denied access, end the search with the system's own
        // message.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) return fail(ec.message());
        // The root is its own parent, so without this test the loop would never end.
        if (!at.has_parent_path() || at.parent_path() == at) return fail("no existing folder above it");
        at = at.parent_path();
        first = false;
    }
}

namespace {
// "540x960": two whole numbers in 64..8192.
bool ParseSize(std::string_view text, int& width, int& height) {
    // Splits at the first x of either case. In "540x960x2" the second half is "960x2", which is
    // not a whole number, so the text is refused.
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    std::int64_t w = 0, h = 0;
    // An empty half, as in "x960", fails here as well.
    if (!ParseWhole(text.substr(0, x), w) || !ParseWhole(text.substr(x + 1), h)) {
        return false;
    }
    // Checked in 64 bits, before the casts to int, so a huge number cannot be cut down to one that
    // looks valid.
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    // Both results are written only after every check has passed; a refused text leaves the
    // caller's values as they were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
}  // namespace

std::variant<LaunchOptions, std::string> LaunchOptions::Parse(int argc, const char* const* argv) {
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The value of the option at i, or nullptr when the command line ends first.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto missing = [&](const char* what) { return std::string(arg) + " needs " + what; };

        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v) return missing("a number of frames");
            std::int64_t frames = 0;
            if (!ParseWhole(v, frames) || frames < 0) return "--frames needs a whole number >= 0, not " + Quote(v);
            options.frames = frames;
        } else if (arg == "--seconds") {
            const char* v = value();
            if (!v) return missing("a number of seconds");
            double seconds = 0;
            if (!ParseReal(v, seconds) || seconds < 0) return "--seconds needs a number >= 0, not " + Quote(v);
            options.seconds = seconds;
        } else if (arg == "--fps") {
            const char* v = value();
            if (!v) return missing("a frame rate");
            double fps = 0;
            if (!ParseReal(v, fps) || fps <= 0 || fps > 10000) {
                return "--fps needs a number above 0 and at most 10000, not " + Quote(v);
            }
            options.fps = fps;
        } else if (arg == "--away") {
            const char* v = value();
            if (!v) return missing("a number of seconds");
            double seconds = 0;
            if (!ParseReal(v, seconds) || seconds < 0) return "--away needs a number of seconds >= 0, not " + Quote(v);
            options.awaySeconds = seconds;
        } else if (arg == "--seed") {
            const char* v = value();
            if (!v) return missing("a whole number");
            std::uint64_t seed = 0;
            if (!ParseUnsigned(v, seed)) return "--seed needs a whole number >= 0, not " + Quote(v);
            options.seed = seed;
        } else if (arg == "--data-dir" || arg == "--config" || arg == "--script" || arg == "--report" ||
                   arg == "--res" || arg == "--analytics" || arg == "--dump-ui") {
            const char* v = value();
            if (!v) return missing(arg == "--data-dir" || arg == "--res" ? "a folder" : arg == "--report" ? "a file or '-'" : "a file");
            if (*v == '\0') return std::string(arg) + " needs a non-empty path";
            std::string& target = arg == "--data-dir" ? options.dataDir
                                  : arg == "--config" ? options.configFile
                                  : arg == "--script" ? options.scriptFile
                                  : arg == "--report" ? options.reportFile
                                  : arg == "--res"    ? options.resDir
                                  : arg == "--dump-ui" ? options.dumpUiFile
                                                      : options.analyticsFile;
            target = v;
        } else if (arg == "--language") {
            const char* v = value();
            if (!v) return missing("'zh' or 'en'");
            const std::string_view language = v;
            if (language != "zh" && language != "en") return "--language needs 'zh' or 'en', not " + Quote(v);
            options.language = v;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--debug-keys") {
            options.debugKeys = true;
        } else if (arg == "--record") {
            const char* v = value();
            if (!v) return missing("a file");
            if (*v == '\0') return std::string(arg) + " needs a non-empty path";
            options.recordFile = v;
        } else if (arg == "--screenshot") {
            const char* v = value();
            if (!v) return missing("a file");
            if (*v == '\0') return std::string(arg) + " needs a non-empty path";
            options.screenshotFile = v;
        } else if (arg == "--size") {
            const char* v = value();
            if (!v) return missing("a size WxH");
            if (!ParseSize(v, options.width, options.height)) {
                return "--size needs WIDTHxHEIGHT, each 64..8192 (for example 540x960), not " + Quote(v);
            }
            options.sizeGiven = true;
        } else if (arg == "--quality") {
            const char* v = value();
            if (!v) return missing("a level: low, medium, high or auto");
            options.quality = platform::ParseQualityChoice(v);
            if (!options.quality) return "--quality needs 'low', 'medium', 'high' or 'auto', not " + Quote(v);
        } else {
            return "unknown option " + Quote(arg) + " (see --help)";
        }
    }
    return options;
}

// An empty dataDir means the platform's default folder. Check tests the folder this returns, so
// use it wherever the data folder is needed.
std::string LaunchOptions::EffectiveDataDir() const {
    return dataDir.empty() ? platform::Application::DefaultPersistentDataPath() : dataDir;
}

std::string LaunchOptions::Check() {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    if (!resDir.empty() && !stdfs::is_directory(resDir, ec)) return "--res " + Quote(resDir) + " is not a folder";

    if (!configFile.empty()) {
        std::string error;
        const auto text = platform::input_file::Read(configFile, &error);
        if (!text) return "--config " + Quote(configFile) + " cannot be read" + (error.empty() ? "" : ": " + error);
        std::string problem;
        if (!GameConfiguration::FromJsonText(*text, &problem)) {
            return "--config " + Quote(configFile) + " is not a configuration: " + problem;
        }
    }

    if (!scriptFile.empty()) {
        std::string error;
        const auto text = platform::input_file::Read(scriptFile, &error);
        if (!text) return "--script " + Quote(scriptFile) + " cannot be read" + (error.empty() ? "" : ": " + error);
        auto parsed = InputScript::Parse(*text);
        if (auto* problem = std::get_if<std::string>(&parsed)) return "--script " + scriptFile + ": " + *problem;
        script = std::move(std::get<InputScript>(parsed));
    }

    const std::string data = EffectiveDataDir();
    if (std::string why; !FolderCanBeMade(data, &why)) {
        return "the data folder " + Quote(data) + " cannot be made: " + why;
    }

    if (!reportFile.empty() && reportFile != "-") {
        if (auto problem = CheckWritableFile("--report", reportFile); !problem.empty()) return problem;
    }
    if (!analyticsFile.empty()) {
        if (auto problem = CheckWritableFile("--analytics", analyticsFile); !problem.empty()) return problem;
    }
    if (!dumpUiFile.empty()) {
        if (auto problem = CheckWritableFile("--dump-ui", dumpUiFile); !problem.empty()) return problem;
    }
    if (!screenshotFile.empty()) {
        if (headless) return "--screenshot needs a window: leave out --headless (with no display the picture is drawn offscreen)";
        if (auto problem = CheckWritableFile("--screenshot", screenshotFile); !problem.empty()) return problem;
    }
    if (!recordFile.empty()) {
        if (auto problem = CheckWritableFile("--record", recordFile); !problem.empty()) return problem;
    }
    return {};
}
