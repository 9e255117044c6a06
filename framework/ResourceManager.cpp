// ResourceManager: thin rules over the engine's resource loading.
#include "framework/ResourceManager.h"

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/ui/SpriteAtlas.h"

namespace Framework {

std::optional<std::string> ResourceManager::LoadText(std::string_view path) {
    if (path.empty()) return std::nullopt;
    return platform::Resources::LoadText(path);
}

std::shared_ptr<const platform::Template> ResourceManager::LoadTemplate(std::string_view path) {
    if (path.empty()) return nullptr;
    return platform::Resources::LoadTemplate(path);
}

std::shared_ptr<const platform::AudioClip> ResourceManager::LoadAudioClip(std::string_view path) {
    if (path.empty()) return nullptr;
    const auto file = platform::Resources::ResolveFile(path);
    if (file.empty()) {
        platform::Log::Warning("Resources: missing \"" + std::string(path) + "\"");
        return nullptr;
    }
    return platform::AudioClip::LoadWav(file, file.stem().string());
}

std::shared_ptr<const platform::SpriteAtlas> ResourceManager::LoadSpriteAtlas(std::string_view path) {
    // "Res/SpriteAtlas/wineicon" is "SpriteAtlas/wineicon": only the leading "Res/" goes.
    static constexpr std::string_view kGameFolder = "Res/SpriteAtlas/";
    if (path.empty()) return nullptr;
    if (path.starts_with(kGameFolder)) path.remove_prefix(std::string_view("Res/").size());
    return platform::SpriteAtlas::Load(path);
}

std::shared_ptr<platform::ResourceRequest> ResourceManager::LoadAsync(std::string path, platform::ResourceKind kind,
                                                                      platform::Resources::Completed completed) {
    static constexpr std::string_view kEditorFolder = "Assets/Editor/";
    for (auto at = path.find(kEditorFolder); at != std::string::npos; at = path.find(kEditorFolder)) {
        path.erase(at, kEditorFolder.size());
    }
    if (path.empty()) return nullptr;
    return platform::Resources::LoadAsync(
        path, kind, [completed = std::move(completed)](std::shared_ptr<const platform::Asset> asset) {
            if (asset) {
                const auto slash = asset->path.rfind('/');
                platform::Log::Info("加载成功 " + (slash == std::string::npos ? asset->path : asset->path.substr(slash + 1)));
            }
            if (completed) completed(std::move(asset));
        });
}

}  // namespace Framework
