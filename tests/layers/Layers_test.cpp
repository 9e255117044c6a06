// Every include of the sources runs down the layers, app > shell > autoplay > ui > bar/service > input > data > guide >
// framework > platform, and the game's folders reach SDL, GL, Recast, SQLite and OpenSSL only through platform/.
// Inside the engine layer its folders run one way too (render above ui and the other parts, all above the scene, the
// scene above io, io above core), and only app/ (the window module) opens the window backend.
// The libraries enforce most of it at build time; this names the file, the line and the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Paths.h"
#include "support/TempFolder.h"

namespace layerstest {

constexpr const char* kDirection = "app > shell > autoplay > ui > bar/service > input > data > guide > framework > platform";
constexpr const char* kEngineDirection =
    "backend > platform/ > render > physics, navigation, audio, ui > scene > io > core";

// A folder may include its own layer and the layers below. bar and service are one layer: they call each other
// throughout. The engine's parts of one rank (physics, navigation, audio, ui) stand side by side: none includes
// another. The engine's own files (EngineComponents) sit at the top of platform/, above its parts.
struct SourceFolder {
    std::string_view name;
    int layer;
    bool game;  // the game's own folders, which never include the wrapped libraries
};
constexpr int kEngineSideBySide = 3;
constexpr SourceFolder kFolders[] = {
    {"platform/core", 0, false},    {"platform/io", 1, false},      {"platform/scene", 2, false},
    {"platform/physics", 3, false}, {"platform/navigation", 3, false}, {"platform/audio", 3, false},
    {"platform/ui", 3, false},      {"platform/render", 4, false},  {"platform", 5, false},
    {"platform/backend", 6, false},
    {"framework", 11, true},        {"guide", 12, true},            {"data", 13, true},
    {"input", 14, true},            {"bar", 15, true},              {"service", 15, true},
    {"ui", 16, true},               {"autoplay", 17, true},         {"shell", 18, true},
    {"app", 19, false},
};

bool InEngine(const SourceFolder& folder) { return folder.name.starts_with("platform"); }

// The libraries only platform/ wraps, by how their headers' paths begin.
struct WrappedLibrary {
    std::string_view prefix;
    std::string_view name;
};
constexpr WrappedLibrary kWrapped[] = {
    {"SDL", "SDL"},       {"GL/", "GL"},         {"GLES", "GL"},         {"EGL/", "GL"},
    {"KHR/", "GL"},       {"epoxy/", "GL"},      {"Recast", "Recast"},   {"Detour", "Recast"},
    {"recastnavigation/", "Recast"},             {"sqlite3", "SQLite"},  {"openssl/", "OpenSSL"},
};

// The deepest folder of kFolders that holds `path`.
const SourceFolder* FolderOf(std::string_view path) {
    const SourceFolder* found = nullptr;
    for (const SourceFolder& folder : kFolders) {
        if (path.size() > folder.name.size() + 1 && path.starts_with(folder.name) && path[folder.name.size()] == '/' &&
            (found == nullptr || folder.name.size() > found->name.size()))
            found = &folder;
    }
    return found;
}

// What is wrong with `file` (a path from the source root) including `header`, or nullopt when nothing is.
std::optional<std::string> IncludeProblem(std::string_view file, std::string_view header) {
    const SourceFolder* from = FolderOf(file);
    if (from == nullptr) return std::nullopt;
    const std::string included(header);
    if (header.find("..") != std::string_view::npos)
        return "includes " + included + " by a relative path: name headers from the source root";
    if (from->game) {
        for (const WrappedLibrary& library : kWrapped) {
            if (header.substr(0, library.prefix.size()) == library.prefix)
                return std::string(from->name) + " includes " + included + ": game code reaches " +
                       std::string(library.name) + " only through platform/";
        }
    }
    const SourceFolder* to = FolderOf(header);
    if (to == nullptr) return std::nullopt;
    if (InEngine(*from) && !InEngine(*to)) return "platform may include only platform/, not " + included;
    if (to->name == "platform/backend" && from->name != "platform/backend" && from->name != "app")
        return std::string(from->name) + " includes " + included +
               ": only app/ (the window module) reaches the window backend";
    if (to->layer > from->layer) {
        return std::string(from->name) + " may not include " + included + ": " + std::string(to->name) +
               " is above " + std::string(from->name) + " (" + (InEngine(*to) ? kEngineDirection : kDirection) + ")";
    }
    if (InEngine(*from) && from != to && from->layer == kEngineSideBySide && to->layer == kEngineSideBySide)
        return std::string(from->name) + " may not include " + included + ": " + std::string(from->name) + " and " +
               std::string(to->name) + " stand side by side (" + kEngineDirection + ")";
    return std::nullopt;
}

struct Include {
    std::string file;  // from the source root
    int line;
    std::string header;
};

// The header an `#include <...>` or `#include "..."` line names (spaces allowed around '#'), or nothing.
// Read by hand: std::regex trips GCC 12's uninitialised-use warning in the sanitizer builds.
std::optional<std::string> IncludedHeader(std::string_view line) {
    auto skipSpaces = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipSpaces();
    if (line.empty() || line.front() != '#') return std::nullopt;
    line.remove_prefix(1);
    skipSpaces();
    constexpr std::string_view kWord = "include";
    if (!line.starts_with(kWord)) return std::nullopt;
    line.remove_prefix(kWord.size());
    skipSpaces();
    if (line.empty() || (line.front() != '<' && line.front() != '"')) return std::nullopt;
    const char close = line.front() == '<' ? '>' : '"';
    line.remove_prefix(1);
    const std::size_t end = line.find(close);
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    return std::string(line.substr(0, end));
}

std::vector<Include> ReadIncludes(const std::filesystem::path& root) {
    std::vector<Include> includes;
    for (const SourceFolder& folder : kFolders) {
        if (folder.name.find('/') != std::string_view::npos) continue;  // walked with its top folder
        const std::filesystem::path dir = root / folder.name;
        if (!std::filesystem::is_directory(dir)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            std::ifstream in(path);
            std::string text;
            int number = 0;
            while (std::getline(in, text)) {
                ++number;
                if (auto header = IncludedHeader(text))
                    includes.push_back({path.lexically_relative(root).generic_string(), number, std::move(*header)});
            }
        }
    }
    return includes;
}

TEST(Layers, EveryIncludeOfTheSourcesRunsDownTheLayers) {
    const std::filesystem::path root = test::TestsDir().parent_path();
    const std::vector<Include> includes = ReadIncludes(root);

    // The scan saw the sources: every folder there is has includes.
    std::map<std::string, int> perFolder;
    for (const Include& include : includes) ++perFolder[include.file.substr(0, include.file.find('/'))];
    for (const SourceFolder& folder : kFolders) {
        if (folder.name.find('/') != std::string_view::npos || !std::filesystem::is_directory(root / folder.name))
            continue;
        EXPECT_GT(perFolder[std::string(folder.name)], 0) << "no includes read in " << folder.name << "/";
    }
    ASSERT_GT(perFolder["platform"], 0) << "no sources under " << root;

    std::string problems;
    for (const Include& include : includes) {
        if (const auto problem = IncludeProblem(include.file, include.header))
            problems += "\n  " + include.file + ":" + std::to_string(include.line) + ": " + *problem;
    }
    EXPECT_TRUE(problems.empty()) << "includes against the layers:" << problems;
}

TEST(Layers, EachRuleNamesWhatItForbids) {
    struct Case {
        const char* file;
        const char* header;
        const char* problem;  // a part of the problem's text; null when the include is fine
    };
    const Case cases[] = {
        // Down the layers, or within one.
        {"shell/Main.cpp", "bar/BarManager.h", nullptr},
        {"bar/BarManager.cpp", "service/Worker.h", nullptr},
        {"service/Worker.cpp", "bar/BarManager.h", nullptr},
        {"data/PlayerDataManager.cpp", "guide/GuideManager.h", nullptr},
        {"input/CameraMove.cpp", "framework/GameState.h", nullptr},
        {"app/main.cpp", "shell/GameRunner.h", nullptr},
        {"framework/Core.cpp", "platform/scene/World.h", nullptr},
        {"platform/backend/sdl/Window.cpp", "platform/audio/Audio.h", nullptr},
        {"shell/Main.cpp", "nlohmann/json.hpp", nullptr},
        {"bar/Guest.cpp", "string", nullptr},
        // Up the layers.
        {"framework/SoundSystem.cpp", "data/PlayerDataManager.h", "data is above framework"},
        {"data/PlayerData.h", "shell/GameState.h", "shell is above data"},
        {"input/CameraMove.cpp", "shell/Main.h", "shell is above input"},
        {"service/UnlockSwitch.cpp", "ui/UIPanelManager.h", "ui is above service"},
        {"bar/Guest.cpp", "ui/Panel.h", "ui is above bar"},
        {"guide/GuideManager.cpp", "data/PlayerData.h", "data is above guide"},
        {"shell/Main.cpp", "app/Options.h", "app is above shell"},
        {"platform/audio/Audio.cpp", "framework/Singleton.h", "platform may include only platform/"},
        {"platform/backend/sdl/Window.cpp", "shell/Main.h", "platform may include only platform/"},
        {"data/PlayerData.h", "../shell/GameState.h", "relative path"},
        // Inside the engine: down its ranks, never across one.
        {"platform/render/UIDrawList.cpp", "platform/ui/Canvas.h", nullptr},
        {"platform/navigation/Navigation.cpp", "platform/io/FileSystem.h", nullptr},
        {"platform/ui/Text.cpp", "platform/core/Utf8.h", nullptr},
        {"platform/EngineComponents.cpp", "platform/ui/Button.h", nullptr},
        {"platform/scene/Transform.cpp", "platform/physics/Physics.h", "platform/physics is above platform/scene"},
        {"platform/core/EngineContext.cpp", "platform/ui/Font.h", "platform/ui is above platform/core"},
        {"platform/io/KeyValueStore.cpp", "platform/scene/World.h", "platform/scene is above platform/io"},
        {"platform/ui/Button.cpp", "platform/EngineComponents.h", "platform is above platform/ui"},
        {"platform/ui/Text.cpp", "platform/audio/Audio.h", "stand side by side"},
        {"platform/physics/Physics.cpp", "platform/navigation/Navigation.h", "stand side by side"},
        {"platform/render/SceneDrawList.cpp", "platform/backend/sdl/SceneRenderer.h", "only app/"},
        // The window backend: app/ only.
        {"app/DesktopGame.cpp", "platform/backend/sdl/GlWindow.h", nullptr},
        {"platform/backend/sdl/FrameRenderer.h", "platform/backend/sdl/SceneRenderer.h", nullptr},
        {"bar/Guest.cpp", "platform/backend/sdl/GlWindow.h", "only app/"},
        {"shell/Main.cpp", "platform/backend/sdl/FrameRenderer.h", "only app/"},
        // The wrapped libraries: platform/ only.
        {"platform/backend/sdl/Window.cpp", "SDL2/SDL.h", nullptr},
        {"platform/io/KeyValueStore.cpp", "sqlite3.h", nullptr},
        {"shell/Main.cpp", "SDL2/SDL.h", "reaches SDL only through platform/"},
        {"ui/Panel.cpp", "epoxy/gl.h", "reaches GL only through platform/"},
        {"ui/Panel.cpp", "GL/gl.h", "reaches GL only through platform/"},
        {"service/Waiter.cpp", "DetourCrowd.h", "reaches Recast only through platform/"},
        {"bar/Bar.cpp", "recastnavigation/Recast.h", "reaches Recast only through platform/"},
        {"data/PlayerDataManager.cpp", "sqlite3.h", "reaches SQLite only through platform/"},
        {"framework/DataUtils.cpp", "openssl/evp.h", "reaches OpenSSL only through platform/"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = IncludeProblem(c.file, c.header);
        if (c.problem == nullptr) {
            EXPECT_FALSE(problem.has_value()) << c.file << " -> " << c.header << ": " << problem.value_or("");
        } else {
            ASSERT_TRUE(problem.has_value()) << c.file << " -> " << c.header;
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        }
    }
}

TEST(Layers, TheScanFindsEveryFormOfInclude) {
    const test::TempFolder folder("layers");
    const std::filesystem::path& root = folder.path();
    std::filesystem::create_directories(root / "framework" / "deep");
    std::ofstream(root / "framework" / "deep" / "A.cpp") << "// #include \"shell/Main.h\" only in a comment\n"
                                                             "#include \"framework/B.h\"\n"
                                                             "  #  include <data/C.h>\n"
                                                             "#include\"shell/D.h\"\n";
    std::ofstream(root / "framework" / "notes.txt") << "#include \"shell/E.h\"\n";
    const std::vector<Include> includes = ReadIncludes(root);
    ASSERT_EQ(includes.size(), 3u);
    EXPECT_EQ(includes[0].file, "framework/deep/A.cpp");
    EXPECT_EQ(includes[0].line, 2);
    EXPECT_EQ(includes[0].header, "framework/B.h");
    EXPECT_EQ(includes[1].line, 3);
    EXPECT_EQ(includes[1].header, "data/C.h");
    EXPECT_EQ(includes[2].line, 4);
    EXPECT_EQ(includes[2].header, "shell/D.h");
}

}  // namespace layerstest
