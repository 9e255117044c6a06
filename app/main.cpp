// nightcap: the game's executable — reads and checks the command line, then runs the game.
#include <csignal>
#include <cstdio>
#include <string>
#include <variant>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <dlfcn.h>

#include "WindowModuleBuild.h"
#include "app/WindowModule.h"
#include "shell/GameRunner.h"
#include "shell/LaunchOptions.h"

#ifndef NIGHTCAP_VERSION
#define NIGHTCAP_VERSION "dev"
#endif
#ifndef NIGHTCAP_RES_DIR
#define NIGHTCAP_RES_DIR "res"
#endif
#ifndef NIGHTCAP_WINDOW_MODULE
#define NIGHTCAP_WINDOW_MODULE "libnightcap_window.so"
#endif

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

int Fail(const std::string& message) {
    std::fprintf(stderr, "nightcap: %s\n", message.c_str());
    return 2;
}

// Opens one window module file and checks its handshake against this build's: the module takes the game's code
// from this executable, so one from another build (an older install, another build folder) would call into code
// it was not built against. Null and why not, naming the file; a module turned away stays mapped, unused.
const WindowModule* OpenWindowModule(const std::string& file, std::string& error) {
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // The loader's reason mostly names the file already.
        const char* reason = dlerror();
        error = reason == nullptr ? file + ": cannot be loaded" : reason;
        if (error.find(file) == std::string::npos) error = file + ": " + error;
        return nullptr;
    }
    auto handshake =
        reinterpret_cast<const WindowModuleHandshake* (*)()>(dlsym(module, NIGHTCAP_WINDOW_MODULE_HANDSHAKE));
    const WindowModuleHandshake* own = handshake != nullptr ? handshake() : nullptr;
    if (own == nullptr) {
        error = file + " is not this game's window module (it has no handshake)";
        return nullptr;
    }
    if (own->interface != kWindowModuleInterface) {
        error = file + " is window module interface " + std::to_string(own->interface) + ", the game wants " +
                std::to_string(kWindowModuleInterface);
        return nullptr;
    }
    const std::string build = own->build != nullptr ? own->build : "";
    if (build != NIGHTCAP_WINDOW_BUILD) {
        error = file + " is from another build (" + build + "; the game is " + NIGHTCAP_WINDOW_BUILD + ")";
        return nullptr;
    }
    auto entry = reinterpret_cast<const WindowModule* (*)()>(dlsym(module, NIGHTCAP_WINDOW_MODULE_ENTRY));
    const WindowModule* window = entry != nullptr ? entry() : nullptr;
    if (window == nullptr) error = file + " has a handshake but no window module entry";
    return window;
}

// The window module (see app/WindowModule.h): an installed game's in <prefix>/lib/nightcap, else the one beside the
// executable in its build folder. Opened once and kept for the process (SDL keeps threads of its own), and a
// module turned away is not tried again: null and why not when it cannot be had.
const WindowModule* LoadWindowModule(std::string& error) {
    static std::string why;
    static const WindowModule* const loaded = []() -> const WindowModule* {
        namespace stdfs = std::filesystem;
        std::error_code ec;
        const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
        if (ec) {
            why = "cannot find the executable's folder";
            return nullptr;
        }
        for (const stdfs::path& file : {exe.parent_path().parent_path() / "lib" / "nightcap" / NIGHTCAP_WINDOW_MODULE,
                                        exe.parent_path() / NIGHTCAP_WINDOW_MODULE}) {
            if (stdfs::is_regular_file(file, ec)) return OpenWindowModule(file.string(), why);
        }
        why = "no ";
        why += NIGHTCAP_WINDOW_MODULE;
        why += " beside the executable";
        return nullptr;
    }();
    if (loaded == nullptr) error = why;
    return loaded;
}

// The last frame as a picture, drawn offscreen by the window module.
std::string WriteScreenshot(GameRunner& runner) {
    std::string error;
    const WindowModule* module = LoadWindowModule(error);
    if (module == nullptr) return "cannot draw the picture: " + error;
    return module->writeScreenshot(runner);
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// An installed game's resources lie beside it (<prefix>/bin/nightcap, <prefix>/share/nightcap/res) and win over
// the ones of the tree it was built from; a game run from its build folder has none there.
std::string BuiltInResources() {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const stdfs::path installed = exe.parent_path().parent_path() / "share" / "nightcap" / "res";
        if (stdfs::is_directory(installed, ec)) return installed.string();
    }
    return NIGHTCAP_RES_DIR;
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
    // No display (and no video driver named): the game plays on headless; a picture is still drawn offscreen.
    const bool window = !options.headless && HasDisplay();
    if (!options.headless && !window) {
        std::fputs(options.screenshotFile.empty() ? "nightcap: no display: running headless\n"
                                                  : "nightcap: no display: running headless, the picture drawn offscreen\n",
                   stderr);
    }

    // An interrupt ends the run the way a quit does, so the game still saves.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    GameRunner runner(std::move(options), BuiltInResources());
    if (window) {
        std::string error;
        if (const WindowModule* module = LoadWindowModule(error)) return module->playInWindow(runner, &g_interrupted);
        std::fprintf(stderr, "nightcap: cannot open the window (%s): running headless\n", error.c_str());
    }
    if (!runner.options().screenshotFile.empty()) runner.SetStopHook(WriteScreenshot);
    return runner.Run(&g_interrupted);
}
