// Shipped resources by path: text, JSON and templates under one root folder, cached templates, async loads.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class Template;
struct AnimatorController;

enum class ResourceKind { Text, Json, Template };

// What an asynchronous load hands back; the member of the requested kind is set.
struct Asset {
    ResourceKind kind = ResourceKind::Text;
    std::string path;
    std::string text;
    nlohmann::ordered_json json;
    std::shared_ptr<const Template> templ;
};

class ResourceRequest {
public:
    ResourceRequest(std::string path, ResourceKind kind) : path_(std::move(path)), kind_(kind) {}

    const std::string& path() const { return path_; }
    ResourceKind kind() const { return kind_; }
    bool isDone() const { return done_; }
    // The loaded asset once done; nullptr if the load failed.
    const std::shared_ptr<const Asset>& asset() const { return asset_; }

private:
    friend class Resources;
    std::string path_;
    ResourceKind kind_;
    bool done_ = false;
    std::shared_ptr<const Asset> asset_;
};

// Paths are relative to the root, '/'-separated and without extension ("Scenes/Main", "GameConfiguration");
// a file is found by trying .json, .txt, .bytes, .wav in that order, then the exact name. Paths with ".."
// or absolute ones are refused (null and an error log), so nothing is read outside the root. A missing
// resource gives null and one warning naming it; an empty path gives null without touching the disk.
class Resources {
public:
    // Default root: $NIGHTCAP_RES_DIR, else "res". An empty root restores the default. Clears the cache.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path root();

    // The file a path resolves to, or an empty path.
    static std::filesystem::path ResolveFile(std::string_view path);
    static bool Exists(std::string_view path);
    // Whatever stands at the path, regular file or not (a FIFO, a device, a folder), or empty: tells a resource
    // that is there but cannot be read from a missing one.
    static std::filesystem::path ResolvePresent(std::string_view path);

    [[nodiscard]] static std::optional<std::string> LoadText(std::string_view path);
    // Parsed JSON (comments allowed); nullopt and an error log if the file does not parse.
    [[nodiscard]] static std::optional<nlohmann::ordered_json> LoadJson(std::string_view path);
    // Parsed once, then shared from the cache.
    [[nodiscard]] static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    // An animator controller, parsed once, then shared by every animator that names it (a guest coming in reads
    // no file). Null if the file is missing (no log) or does not form a controller (the reason in `error`); a
    // failure is not kept, so each animator that asks reports it.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view path,
                                                                                          std::string& error);
    static void ClearCache();

    using Completed = std::function<void(std::shared_ptr<const Asset>)>;
    // Loads on the main thread at the next frame's PollInput phase of the current world, never before,
    // then calls completed (nullptr on failure). Without a current world: nullptr and an error log; a load still
    // pending when its world ends is dropped.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, ResourceKind kind,
                                                      Completed completed = {});
};

}  // namespace platform
