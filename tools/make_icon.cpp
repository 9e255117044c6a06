// Writes the desktop entry's icons <out>/icons/<N>x<N>/nightcap.png: the picture the window shows, at every size
// the icon theme asks for.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/backend/sdl/WindowIcon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_icon <folder>\n", stderr);
        return 2;
    }
    for (const int size : {48, 64, 128, 256}) {
        std::string name = std::to_string(size);
        name += 'x';
        name += std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / "icons" / name;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string error = platform::sdl::WritePng(platform::sdl::DrawIcon(size), (folder / "nightcap.png").string());
        if (!error.empty()) {
            std::fprintf(stderr, "make_icon: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
