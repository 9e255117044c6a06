// SpritesManager: the per-game atlas cache and the lookups that put its sprites on images.
#include "framework/SpritesManager.h"

#include "framework/MyDebuger.h"
#include "framework/PerGame.h"
#include "framework/ResourceManager.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Image.h"

namespace {

// Puts atlas sprites on UI images by name, through a cache kept for each game. SetSprite looks the
// atlas up and, on a miss, loads it, lets CacheAtlas register its sprites with the UI and fill the
// cache, then looks again. The image itself receives only a text name such as "wineicon/3", which
// the UI resolves through the entry registered for it, so registering has to come before showing.
struct AtlasCacheTag {};
const Framework::PerGame<SpritesManager::AtlasCache, AtlasCacheTag> atlasCacheOfGame;

}  // namespace

std::string SpritesManager::GetAtlasPath(std::string_view atlasName) {
    std::string path = "Res/SpriteAtlas/";
    // Appended in steps because a std::string and a string_view have no plus operator in the
    // standards before C++26.
    path += atlasName;
    return path;
}

const SpritesManager::AtlasCache& SpritesManager::atlasCache() { return atlasCacheOfGame.get(); }

void SpritesManager::CacheAtlas(std::string_view atlasName, const platform::SpriteAtlas& atlas) {
    AtlasCache& cache = atlasCacheOfGame.get();
    // The old entry goes first, so sprites missing from the new atlas do not linger. The new entry
    // is made even for an atlas without sprites, which SetSprite relies on.
    if (auto old = cache.find(atlasName); old != cache.end()) cache.erase(old);
    SpriteMap& sprites = cache[std::string(atlasName)];
    // Converted to float so that the divisions below keep their fractions.
    const float width = static_cast<float>(atlas.width());
    const float height = static_cast<float>(atlas.height());
    for (const platform::AtlasEntry& sprite : atlas.sprites()) {
        std::string handedOut = sprite.name;
        handedOut += kCloneSuffix;
        std::string shown(atlasName);
        shown += '/';
        shown += sprite.name;
        // The UI draws an image's sprite by this entry: the index counts pixel rows from the top, textures
        // from the bottom.
        platform::SpriteInfo drawn;
        drawn.size = {static_cast<float>(sprite.w), static_cast<float>(sprite.h)};
        drawn.border = {static_cast<float>(sprite.border[0]), static_cast<float>(sprite.border[1]),
                        static_cast<float>(sprite.border[2]), static_cast<float>(sprite.border[3])};
        // Order is left, bottom, right, top. In a 256 by 128 atlas, a sprite at x 64, y 32 of size
        // 64 by 32 gives 0.25, 0.5, 0.5, 0.75: its top edge is 32 rows down, so 1 - 32/128.
        drawn.uv = {sprite.x / width, 1 - (sprite.y + sprite.h) / height, (sprite.x + sprite.w) / width,
                    1 - sprite.y / height};
        // Must come before the emplace below, which moves shown away.
        platform::Sprites::Register(shown, drawn);
        sprites.emplace(std::move(handedOut), std::move(shown));
    }
}

void SpritesManager::SetSprite(platform::Image* image, std::string_view atlasName, std::string_view spriteName) {
    const AtlasCache& cache = atlasCacheOfGame.get();
    if (const auto atlas = cache.find(atlasName); atlas != cache.end()) {
        std::string key(spriteName);
        key += kCloneSuffix;
        const auto sprite = atlas->second.find(key);
        // A cached atlas without the sprite is logged and not loaded again. This test comes before
        // the null image test, so when both fail only the missing sprite is logged.
        if (sprite == atlas->second.end()) {
            MyDebuger::LogErrorFormat("find atlas, but sp not in atlas， atlas{0}, sprite:{1}", atlasName, spriteName);
        } else if (image == nullptr) {
            MyDebuger::LogErrorFormat("Image null， atlas{0}, sprite:{1}", atlasName, spriteName);
        } else {
            image->sprite = sprite->second;
        }
        return;
    }

    MyDebuger::LogFormat("atlas null atlas name:{0}, sprite name:{1}, start try load atlas", atlasName, spriteName);
    // A failed load leaves before anything is cached, so the cache holds only atlases that were
    // really loaded.
    const auto loaded = Framework::ResourceManager::LoadSpriteAtlas(GetAtlasPath(atlasName));
    if (loaded == nullptr) {
        std::string error = "Load sprite atlas null, atlasName: ";
        error += atlasName;
        MyDebuger::LogError(error);
        return;
    }
    CacheAtlas(atlasName, *loaded);
    // Goes only one level deeper: CacheAtlas has just made the entry, so this call finds the atlas
    // and cannot load again.
    SetSprite(image, atlasName, spriteName);
}

void SpritesManager::GetWineIcon(platform::Image* image, int id) {
    // Id 3 becomes "3", is looked up as "3(Clone)" and shows "wineicon/3". The temporary string
    // lives until the call returns, so the view of it stays valid.
    SetSprite(image, ATLAS_WINEICON, std::to_string(id));
}

void SpritesManager::GetCommonTipsBg(platform::Image* image, int id) {
    SetSprite(image, ATLAS_COMMONTIPSBG, std::to_string(id));
}
