// What the UI knows of a sprite by its "<atlas>/<sprite>" name: size and nine-slice borders in pixels and its
// place in the atlas texture. The atlas loader registers them; an unknown name has no size, no borders and the
// whole texture.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace platform {

struct SpriteInfo {
    Vector2 size{0, 0};      // pixels; (0, 0) when unknown
    Vector4 border{};        // left, bottom, right, top, in pixels
    Vector4 uv{0, 0, 1, 1};  // uMin, vMin, uMax, vMax in the atlas
};

// The current game's sprite table.
class Sprites {
public:
    static void Register(std::string name, const SpriteInfo& info);
    // nullptr for a name never registered.
    static const SpriteInfo* Find(std::string_view name);
    static void Clear();
};

}  // namespace platform
