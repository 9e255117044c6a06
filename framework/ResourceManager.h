// Loading the game's packaged assets by resource path, synchronously or with a later main-thread completion.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Resources.h"

namespace platform {
class AudioClip;
class SpriteAtlas;
}

namespace Framework {

class ResourceManager {
public:
    // Text assets (tables, path tables): nullopt for an empty path or a missing asset.
    [[nodiscard]] static std::optional<std::string> LoadText(std::string_view path);
    // Scene object templates: null for an empty path or a missing asset.
    [[nodiscard]] static std::shared_ptr<const platform::Template> LoadTemplate(std::string_view path);
    // Audio clips from WAV files, named after the file: null for an empty path, a missing asset or a bad file.
    [[nodiscard]] static std::shared_ptr<const platform::AudioClip> LoadAudioClip(std::string_view path);

    // Sprite atlases by their index: null for an empty path or a missing or bad atlas. The game addresses them as
    // "Res/SpriteAtlas/<name>"; the atlases live where their generator draws them, "SpriteAtlas/<name>" under
    // the resources root, beside the art the scenes name directly ("JoyStick/bg").
    [[nodiscard]] static std::shared_ptr<const platform::SpriteAtlas> LoadSpriteAtlas(std::string_view path);

    // Strips every "Assets/Editor/" from the path; an empty result loads nothing and returns null. On completion
    // (main thread, a later frame) logs "加载成功 {0}" with the asset's name, then calls completed.
    static std::shared_ptr<platform::ResourceRequest> LoadAsync(std::string path, platform::ResourceKind kind,
                                                                platform::Resources::Completed completed = {});
};

}  // namespace Framework
