// Sprite atlases: the index beside an atlas image, naming where each sprite lies, its nine-slice border and pivot.
// Only the index is read here; the renderer decodes the image itself.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct AtlasEntry {
    std::string name;
    // The sprite's rectangle in the image, in pixels, x from the left edge and y from the top edge.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // Nine-slice edges in pixels: left, bottom, right, top. All zero for a sprite that only scales.
    std::array<int, 4> border{0, 0, 0, 0};
    // Fractions of the size from the lower-left corner, as a RectTransform's pivot.
    Vector2 pivot{0.5f, 0.5f};

    bool sliced() const { return border[0] != 0 || border[1] != 0 || border[2] != 0 || border[3] != 0; }
};

// The index is JSON: {"image": "NAME.png", "width": W, "height": H, "origin": "top-left",
//   "pivotOrigin": "bottom-left", "sprites": [{"name", "x", "y", "w", "h", "border": [l, b, r, t],
//   "pivot": [px, py]}, ...]}
// The two origins only state the conventions and may be left out; so may "border" and "pivot" (no slicing,
// centred). The image lies in the index's folder.
class SpriteAtlas {
public:
    // resourcePath names the index under the resources root, e.g. "SpriteAtlas/wineicon". A missing index, one
    // that does not parse, or one whose sprites do not fit their image gives null and one error log naming it.
    [[nodiscard]] static std::shared_ptr<const SpriteAtlas> Load(std::string_view resourcePath);

    // The sprite of that exact name, or null.
    const AtlasEntry* Find(std::string_view name) const;
    // In the index's order.
    const std::vector<AtlasEntry>& sprites() const { return sprites_; }

    int width() const { return width_; }
    int height() const { return height_; }
    // The image as a resource path ("SpriteAtlas/wineicon.png") and as the file on disk.
    const std::string& imagePath() const { return imagePath_; }
    const std::filesystem::path& imageFile() const { return imageFile_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::string imagePath_;
    std::filesystem::path imageFile_;
    std::vector<AtlasEntry> sprites_;
    std::map<std::string, std::size_t, std::less<>> byName_;
};

}  // namespace platform
