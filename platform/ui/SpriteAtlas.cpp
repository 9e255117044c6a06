// Sprite atlases: reading and checking the index; a bad index is refused whole, so lookups never see half of one.
#include "platform/ui/SpriteAtlas.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

namespace platform {
namespace {

using AtlasJson = nlohmann::ordered_json;

// Whole numbers only: 3.5 pixels or "3" is a broken index, not something to round.
std::optional<int> AtlasInt(const AtlasJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    const std::int64_t v = it->get<std::int64_t>();
    if (!std::in_range<int>(v)) return std::nullopt;
    return static_cast<int>(v);
}

// The sprite at `index`, or the reason it is refused.
std::optional<AtlasEntry> AtlasSprite(const AtlasJson& entry, int width, int height, std::string& error) {
    const auto fail = [&](const std::string& what) {
        error = what;
        return std::optional<AtlasEntry>();
    };
    if (!entry.is_object()) return fail("is not an object");
    AtlasEntry s;
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        return fail("has no name");
    }
    s.name = name->get<std::string>();
    std::string where = "\"";
    where += s.name;
    where += "\" ";
    const auto x = AtlasInt(entry, "x");
    const auto y = AtlasInt(entry, "y");
    const auto w = AtlasInt(entry, "w");
    const auto h = AtlasInt(entry, "h");
    if (!x || !y || !w || !h) return fail(where + "needs whole numbers x, y, w and h");
    s.x = *x;
    s.y = *y;
    s.w = *w;
    s.h = *h;
    if (s.w <= 0 || s.h <= 0) return fail(where + "has no area");
    if (s.x < 0 || s.y < 0 || s.x > width - s.w || s.y > height - s.h) {
        std::string what = where;
        what += "lies outside the ";
        what += std::to_string(width);
        what += "x";
        what += std::to_string(height);
        what += " image";
        return fail(what);
    }
    if (const auto border = entry.find("border"); border != entry.end()) {
        if (!border->is_array() || border->size() != 4) return fail(where + "border is not [left, bottom, right, top]");
        for (std::size_t i = 0; i < 4; ++i) {
            const AtlasJson& v = (*border)[i];
            if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > s.w + s.h) {
                return fail(where + "border needs whole numbers from 0");
            }
            s.border[i] = static_cast<int>(v.get<std::int64_t>());
        }
        if (s.border[0] + s.border[2] > s.w || s.border[1] + s.border[3] > s.h) {
            return fail(where + "border is wider than the sprite");
        }
    }
    if (const auto pivot = entry.find("pivot"); pivot != entry.end()) {
        if (!pivot->is_array() || pivot->size() != 2 || !(*pivot)[0].is_number() || !(*pivot)[1].is_number()) {
            return fail(where + "pivot is not [x, y]");
        }
        s.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
        if (!std::isfinite(s.pivot.x) || !std::isfinite(s.pivot.y)) return fail(where + "pivot is not finite");
    }
    return s;
}

// The image must sit beside its index: a bare file name.
bool AtlasImageNameOk(const std::string& image) {
    return !image.empty() && image != "." && image != ".." && image.find('/') == std::string::npos &&
           image.find('\\') == std::string::npos && image.find(':') == std::string::npos;
}

}  // namespace

std::shared_ptr<const SpriteAtlas> SpriteAtlas::Load(std::string_view resourcePath) {
    std::string label = "SpriteAtlas \"";
    label += resourcePath;
    label += "\": ";
    const auto refuse = [&](const std::string& why) {
        Log::Error(label + why);
        return std::shared_ptr<const SpriteAtlas>();
    };

    const std::filesystem::path file = Resources::ResolveFile(resourcePath);
    if (file.empty()) {
        std::string why = "no index under ";
        why += Resources::root().generic_string();
        return refuse(why);
    }
    const std::optional<std::string> text = Resources::LoadText(resourcePath);
    if (!text) return refuse("cannot read " + file.generic_string());
    AtlasJson index;
    try {
        index = AtlasJson::parse(*text, nullptr, true, true);
    } catch (const AtlasJson::parse_error& e) {
        std::string why = file.generic_string();
        why += " is not valid JSON: ";
        why += e.what();
        return refuse(why);
    }
    if (!index.is_object()) return refuse("the index is not an object");

    auto atlas = std::make_shared<SpriteAtlas>();
    const auto image = index.find("image");
    if (image == index.end() || !image->is_string() || !AtlasImageNameOk(image->get_ref<const std::string&>())) {
        return refuse("\"image\" must name a file beside the index");
    }
    const auto width = AtlasInt(index, "width");
    const auto height = AtlasInt(index, "height");
    if (!width || !height || *width <= 0 || *height <= 0) return refuse("\"width\" and \"height\" must be positive");
    atlas->width_ = *width;
    atlas->height_ = *height;
    if (const auto origin = index.find("origin"); origin != index.end() && *origin != "top-left") {
        return refuse("only \"origin\": \"top-left\" is known");
    }
    if (const auto origin = index.find("pivotOrigin"); origin != index.end() && *origin != "bottom-left") {
        return refuse("only \"pivotOrigin\": \"bottom-left\" is known");
    }

    const std::string& imageName = image->get_ref<const std::string&>();
    const std::size_t slash = resourcePath.rfind('/');
    atlas->imagePath_ =
        slash == std::string_view::npos ? std::string() : std::string(resourcePath.substr(0, slash + 1));
    atlas->imagePath_ += imageName;
    atlas->imageFile_ = file.parent_path() / imageName;

    const auto sprites = index.find("sprites");
    if (sprites == index.end() || !sprites->is_array()) return refuse("\"sprites\" is not a list");
    atlas->sprites_.reserve(sprites->size());
    for (std::size_t i = 0; i < sprites->size(); ++i) {
        std::string error;
        std::optional<AtlasEntry> sprite = AtlasSprite((*sprites)[i], atlas->width_, atlas->height_, error);
        if (!sprite) {
            std::string why = "sprite ";
            why += std::to_string(i);
            why += " ";
            why += error;
            return refuse(why);
        }
        if (!atlas->byName_.emplace(sprite->name, atlas->sprites_.size()).second) {
            std::string why = "sprite name \"";
            why += sprite->name;
            why += "\" is used twice";
            return refuse(why);
        }
        atlas->sprites_.push_back(std::move(*sprite));
    }
    return atlas;
}

const AtlasEntry* SpriteAtlas::Find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &sprites_[it->second];
}

}  // namespace platform
