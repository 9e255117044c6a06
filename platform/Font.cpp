// Fonts through FreeType: faces opened once per game, glyph metrics read unhinted in font units and cached.
#include "platform/Font.h"

#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/Log.h"
#include "platform/UIState.h"

namespace platform {
namespace {

// Get finds or makes a Font in the current UIState's table, and later queries go through that
// font's Impl, or through fixed proportions when no face could be opened. Units is the hub: it
// picks the face for a character, reads its unscaled metrics once and caches them, and Glyph,
// Kerning and Rasterize start from its answer. Sizes are applied by multiplication at query time,
// so only Rasterize sets a pixel size on a face. The library object is shared by the UIState and
// each Impl, because a face has to be closed before its library.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeTypeLibrary() {
        if (library != nullptr) FT_Done_FreeType(library);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// East Asian wide characters take a full em in the fallback metrics.
bool FontIsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// Glyph metrics in font units.
struct FontUnits {
    float advance = 0, bearingX = 0, top = 0, width = 0, height = 0;
    bool present = false;
};

}  // namespace

struct Font::Impl {
    std::shared_ptr<FreeTypeLibrary> library;  // outlives the face
    FT_Face face = nullptr;
    float unitsPerEm = 1000;
    float ascender = 800, descender = -200, lineHeight = 1000;
    bool kerning = false;
    mutable std::unordered_map<char32_t, FontUnits> glyphs;

    ~Impl() {
        if (face != nullptr) FT_Done_Face(face);
    }

    const FontUnits& Units(char32_t c) const {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        FontUnits u;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            u.advance = static_cast<float>(m.horiAdvance);
            u.bearingX = static_cast<float>(m.horiBearingX);
            u.top = static_cast<float>(m.horiBearingY);
            u.width = static_cast<float>(m.width);
            u.height = static_cast<float>(m.height);
            u.present = index != 0;
        }
        return glyphs.emplace(c, u).first->second;
    }
};

Font::Font(std::string path, std::unique_ptr<Impl> impl) : path_(std::move(path)), impl_(std::move(impl)) {}
Font::~Font() = default;

const std::string& Font::defaultPath() { return CurrentUIState().defaultFontPath; }
void Font::SetDefaultPath(std::string path) { CurrentUIState().defaultFontPath = std::move(path); }

Font& Font::Get(std::string_view path) {
    UIState& state = CurrentUIState();
    // A view for the lookup: every relayout of a text asks, and a path outgrows the short-string buffer.
    const std::string_view wanted = path.empty() ? std::string_view(state.defaultFontPath) : path;
    auto it = state.fonts.find(wanted);
    if (it != state.fonts.end()) return *it->second;
    const std::string key(wanted);

    std::unique_ptr<Impl> impl;
    if (!state.fontLibrary) state.fontLibrary = std::make_shared<FreeTypeLibrary>();
    auto library = std::static_pointer_cast<FreeTypeLibrary>(state.fontLibrary);
    FT_Face face = nullptr;
    if (library->library != nullptr && FT_New_Face(library->library, key.c_str(), 0, &face) == 0) {
        impl = std::make_unique<Impl>();
        impl->library = library;
        impl->face = face;
        if (face->units_per_EM > 0) impl->unitsPerEm = static_cast<float>(face->units_per_EM);
        impl->ascender = static_cast<float>(face->ascender);
        impl->descender = static_cast<float>(face->descender);
        impl->lineHeight = static_cast<float>(face->height);
        impl->kerning = FT_HAS_KERNING(face);
    } else if (state.missingFontsWarned.insert(key).second) {
        Log::Warning("Font: cannot read \"" + key + "\"; text is laid out with fixed advances");
    }
    auto font = std::make_unique<Font>(key, std::move(impl));
    Font& made = *font;
    state.fonts.emplace(key, std::move(font));
    return made;
}

GlyphMetrics Font::Glyph(char32_t codepoint, float size) const {
    GlyphMetrics g;
    if (impl_ == nullptr) {
        g.advance = size * (FontIsWide(codepoint) ? 1.0f : 0.5f);
        g.bearing = {0, -0.2f * size};
        g.size = {g.advance, size};
        g.present = true;
        return g;
    }
    const FontUnits& u = impl_->Units(codepoint);
    const float k = size / impl_->unitsPerEm;
    g.advance = u.advance * k;
    g.bearing = {u.bearingX * k, (u.top - u.height) * k};
    g.size = {u.width * k, u.height * k};
    g.present = u.present;
    return g;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    if (impl_ == nullptr || !impl_->kerning) return 0;
    FT_Vector delta{};
    const FT_UInt l = FT_Get_Char_Index(impl_->face, left);
    const FT_UInt r = FT_Get_Char_Index(impl_->face, right);
    if (FT_Get_Kerning(impl_->face, l, r, FT_KERNING_UNSCALED, &delta) != 0) return 0;
    return static_cast<float>(delta.x) * size / impl_->unitsPerEm;
}

float Font::Ascender(float size) const { return impl_ != nullptr ? impl_->ascender * size / impl_->unitsPerEm : 0.8f * size; }
float Font::Descender(float size) const {
    return impl_ != nullptr ? impl_->descender * size / impl_->unitsPerEm : -0.2f * size;
}
float Font::LineHeight(float size) const {
    return impl_ != nullptr ? impl_->lineHeight * size / impl_->unitsPerEm : 1.0f * size;
}

}  // namespace platform
