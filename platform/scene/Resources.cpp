// Resources: path checks and resolution under the root, file reading, template cache, async loads.
#include "platform/scene/Resources.h"

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/scene/Animator.h"
#include "platform/core/EngineContext.h"
#include "platform/io/InputFile.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace platform {

struct ResourcesState {
    std::mutex mutex;
    std::optional<std::filesystem::path> root;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
};
PLATFORM_DEFINE_ENGINE_STATE(ResourcesState)

namespace {

ResourcesState& state() { return EngineContext::Current().resources(); }

std::filesystem::path DefaultRoot() {
    const char* env = std::getenv("NIGHTCAP_RES_DIR");
    return (env != nullptr && *env != '\0') ? std::filesystem::path(env) : std::filesystem::path("res");
}

enum class PathCheck { Ok, Empty, Refused };

PathCheck Check(std::string_view path) {
    if (path.empty()) return PathCheck::Empty;
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) {
        return PathCheck::Refused;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (path.substr(start, end - start) == "..") return PathCheck::Refused;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return PathCheck::Ok;
}

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// The file, or empty; logs a refused path (logRefusal) but never a missing one.
std::filesystem::path Resolve(std::string_view path, bool logRefusal) {
    switch (Check(path)) {
        case PathCheck::Empty:
            return {};
        case PathCheck::Refused:
            if (logRefusal) Log::Error("Resources: refused path \"" + std::string(path) + "\" (outside the root)");
            return {};
        case PathCheck::Ok:
            break;
    }
    const std::filesystem::path base = Resources::root() / std::string(path);
    static constexpr std::array<const char*, 4> kExtensions{".json", ".txt", ".bytes", ".wav"};
    for (const char* ext : kExtensions) {
        std::filesystem::path candidate = base;
        candidate += ext;
        if (IsFile(candidate)) return candidate;
    }
    if (IsFile(base)) return base;
    return {};
}

// The first candidate that stands there in any form (a FIFO, a device, a folder), or empty.
std::filesystem::path FindPresent(std::string_view path) {
    if (Check(path) != PathCheck::Ok) return {};
    const std::filesystem::path base = Resources::root() / std::string(path);
    static constexpr std::array<const char*, 4> kExtensions{".json", ".txt", ".bytes", ".wav"};
    for (const char* ext : kExtensions) {
        std::filesystem::path candidate = base;
        candidate += ext;
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) return candidate;
    }
    std::error_code ec;
    if (std::filesystem::exists(base, ec)) return base;
    return {};
}

void WarnMissing(std::string_view path) { Log::Warning("Resources: missing \"" + std::string(path) + "\""); }

// Resolves and reads; one warning when missing. Sets file to the resolved file.
std::optional<std::string> LoadFile(std::string_view path, std::filesystem::path& file) {
    if (Check(path) == PathCheck::Empty) return std::nullopt;
    file = Resolve(path, true);
    if (file.empty()) {
        if (Check(path) == PathCheck::Ok) WarnMissing(path);
        return std::nullopt;
    }
    // Through the input reader: a resource swapped for a huge file or a FIFO is refused with its reason.
    std::string error;
    std::optional<std::string> text = input_file::Read(file.string(), &error);
    if (!text) Log::Error("Resources: cannot read " + file.generic_string() + ": " + error);
    return text;
}

}  // namespace

template <>
void InheritEngineSettings<ResourcesState>(ResourcesState& child, ResourcesState& parent) {
    std::scoped_lock lock(child.mutex, parent.mutex);
    child.root = parent.root ? *parent.root : DefaultRoot();
}

void Resources::SetRoot(std::filesystem::path root) {
    ResourcesState& s = state();
    std::lock_guard lock(s.mutex);
    s.root = root.empty() ? DefaultRoot() : std::move(root);
    s.templates.clear();
    s.controllers.clear();
}

std::filesystem::path Resources::root() {
    ResourcesState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.root) s.root = DefaultRoot();
    return *s.root;
}

std::filesystem::path Resources::ResolveFile(std::string_view path) { return Resolve(path, true); }

bool Resources::Exists(std::string_view path) { return !Resolve(path, true).empty(); }

std::filesystem::path Resources::ResolvePresent(std::string_view path) { return FindPresent(path); }

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::filesystem::path file;
    return LoadFile(path, file);
}

std::optional<nlohmann::ordered_json> Resources::LoadJson(std::string_view path) {
    std::filesystem::path file;
    std::optional<std::string> text = LoadFile(path, file);
    if (!text) return std::nullopt;
    try {
        return nlohmann::ordered_json::parse(*text, nullptr, true, true);
    } catch (const nlohmann::ordered_json::parse_error& e) {
        Log::Error(file.generic_string() + ": not valid JSON: " + e.what());
        return std::nullopt;
    }
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
    ResourcesState& s = state();
    {
        std::lock_guard lock(s.mutex);
        auto it = s.templates.find(path);
        if (it != s.templates.end()) return it->second;
    }
    std::filesystem::path file;
    std::optional<std::string> text = LoadFile(path, file);
    if (!text) return nullptr;
    std::string error;
    std::shared_ptr<const Template> parsed = Template::Parse(file.generic_string(), *text, &error);
    if (parsed == nullptr) {
        Log::Error(error);
        return nullptr;
    }
    std::lock_guard lock(s.mutex);
    return s.templates.emplace(std::string(path), std::move(parsed)).first->second;
}

std::shared_ptr<const AnimatorController> Resources::LoadAnimatorController(std::string_view path,
                                                                           std::string& error) {
    ResourcesState& s = state();
    {
        std::lock_guard lock(s.mutex);
        auto it = s.controllers.find(path);
        if (it != s.controllers.end()) return it->second;
    }
    std::optional<nlohmann::ordered_json> json = LoadJson(path);
    if (!json) return nullptr;
    auto controller = std::make_shared<AnimatorController>();
    if (!controller->FromJson(*json, error)) {
        if (error.empty()) error = "not a controller";
        return nullptr;
    }
    std::lock_guard lock(s.mutex);
    return s.controllers.emplace(std::string(path), std::move(controller)).first->second;
}

void Resources::ClearCache() {
    ResourcesState& s = state();
    std::lock_guard lock(s.mutex);
    s.templates.clear();
    s.controllers.clear();
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, ResourceKind kind, Completed completed) {
    if (!World::HasCurrent()) {
        Log::Error("Resources::LoadAsync: no running world for \"" + std::string(path) + "\"");
        return nullptr;
    }
    auto request = std::make_shared<ResourceRequest>(std::string(path), kind);
    World::Current().RunOnce(FramePhase::PollInput, [request, completed = std::move(completed)] {
        auto asset = std::make_shared<Asset>();
        asset->kind = request->kind_;
        asset->path = request->path_;
        bool ok = false;
        switch (request->kind_) {
            case ResourceKind::Text:
                if (auto text = LoadText(request->path_)) {
                    asset->text = std::move(*text);
                    ok = true;
                }
                break;
            case ResourceKind::Json:
                if (auto json = LoadJson(request->path_)) {
                    asset->json = std::move(*json);
                    ok = true;
                }
                break;
            case ResourceKind::Template:
                asset->templ = LoadTemplate(request->path_);
                ok = asset->templ != nullptr;
                break;
        }
        if (ok) request->asset_ = std::move(asset);
        request->done_ = true;
        if (completed) completed(request->asset_);
    });
    return request;
}

}  // namespace platform
