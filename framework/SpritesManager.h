// Sprites from sprite atlases onto UI images. An atlas is loaded by name the first time one of its sprites is asked
// for and kept with all its sprites for the rest of the game; a load that fails is tried again at the next request.
//
// It sits in the framework, not with the panels, because the guests of the bar (below the interface) show wine
// icons through it as well; all it needs is the engine's atlases and the log.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform {
class Image;
class SpriteAtlas;
}  // namespace platform

class SpritesManager {
public:
    static constexpr const char* ATLAS_WINEICON = "wineicon";
    static constexpr const char* ATLAS_COMMONTIPSBG = "commontipsbg";

    // Sprite name as the atlas hands it out ("3(Clone)") -> what an image shows for it ("wineicon/3").
    using SpriteMap = std::map<std::string, std::string, std::less<>>;
    // Atlas name -> its sprites. One per game.
    using AtlasCache = std::map<std::string, SpriteMap, std::less<>>;

    // "Res/SpriteAtlas/<atlasName>", the address the resource loader takes.
    static std::string GetAtlasPath(std::string_view atlasName);
    // Replaces whatever the cache held for that name with every sprite of the atlas, and tells the UI where each
    // lies in the atlas's texture.
    static void CacheAtlas(std::string_view atlasName, const platform::SpriteAtlas& atlas);
    // Shows the sprite on the image, loading its atlas first if needed. A missing image, atlas or sprite is
    // logged and leaves the image as it was.
    static void SetSprite(platform::Image* image, std::string_view atlasName, std::string_view spriteName);
    // The icon of wine `id` (sprite "<id>" of "wineicon").
    static void GetWineIcon(platform::Image* image, int id);
    // Background style `id` of the tips dialog (sprite "<id>" of "commontipsbg").
    static void GetCommonTipsBg(platform::Image* image, int id);

    // The current game's cache.
    static const AtlasCache& atlasCache();

    // What the atlas appends to the names of the sprites it hands out.
    static constexpr std::string_view kCloneSuffix = "(Clone)";
};
