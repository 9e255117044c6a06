// Fonts through FreeType: faces opened once per game, glyph metrics read unhinted in ems and cached, glyphs drawn
// for the renderer; a face falls back to the CJK face for characters it lacks.
#include "platform/ui/Font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/core/Log.h"
#include "platform/io/FileSystem.h"
#include "platform/io/InputFile.h"
#include "platform/ui/UIState.h"

namespace platform {
namespace {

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

// Glyph metrics in ems of the face they come from.
struct FontUnits {
    float advance = 0, bearingX = 0, top = 0, width = 0, height = 0;
    FT_UInt index = 0;
    int face = 0;  // 0 the font's own face, 1 the CJK face
    bool present = false;
};

}  // namespace

// A face's file, which FreeType reads the parts it needs from, as it needs them, for as long as the face lives: the
// CJK collection is megabytes, of which a text uses a few glyphs. Freed after its face.
struct FontSource {
    std::unique_ptr<fs::CheckedFile> file;
    FT_StreamRec stream{};
};

struct Font::Impl {
    std::shared_ptr<FreeTypeLibrary> library;  // outlives the faces
    FT_Face face = nullptr;
    FT_Face cjk = nullptr;  // glyphs the face lacks; null when the face is the CJK face itself
    std::string facePath;
    std::unique_ptr<FontSource> faceSource;
    std::unique_ptr<FontSource> cjkSource;
    float unitsPerEm = 1000;
    float ascender = 800, descender = -200, lineHeight = 1000;
    bool kerning = false;
    mutable std::unordered_map<char32_t, FontUnits> glyphs;
    mutable int rasterPixels = 0;  // the size last set on each face for drawing
    mutable int cjkRasterPixels = 0;

    ~Impl() {
        if (cjk != nullptr) FT_Done_Face(cjk);
        if (face != nullptr) FT_Done_Face(face);
    }

    static bool Read(FT_Face from, FT_UInt index, FontUnits& u) {
        if (FT_Load_Glyph(from, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
        const FT_Glyph_Metrics& m = from->glyph->metrics;
        const float em = from->units_per_EM > 0 ? static_cast<float>(from->units_per_EM) : 1000.0f;
        u.advance = static_cast<float>(m.horiAdvance) / em;
        u.bearingX = static_cast<float>(m.horiBearingX) / em;
        u.top = static_cast<float>(m.horiBearingY) / em;
        u.width = static_cast<float>(m.width) / em;
        u.height = static_cast<float>(m.height) / em;
        u.index = index;
        return true;
    }

    const FontUnits& Units(char32_t c) const {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        FontUnits u;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        const FT_UInt cjkIndex = index == 0 && cjk != nullptr ? FT_Get_Char_Index(cjk, c) : 0;
        if (cjkIndex != 0) {
            u.face = 1;
            u.present = Read(cjk, cjkIndex, u);
        } else if (Read(face, index, u)) {
            u.present = index != 0;
        }
        return glyphs.emplace(c, u).first->second;
    }
};

Font::Font(std::string path, std::unique_ptr<Impl> impl) : path_(std::move(path)), impl_(std::move(impl)) {}
Font::~Font() = default;

void Font::SetDefaultPath(std::string path) { CurrentUIState().defaultFontPath = std::move(path); }

namespace {

// Font collections run to tens of megabytes; still a bound, so a device file cannot fill the memory.
constexpr std::size_t kFontFileLimit = 64u * 1024u * 1024u;

// FreeType's reads (a count of 0 is a seek, which answers 0 when it may go there).
unsigned long FontStreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const auto* file = static_cast<const fs::CheckedFile*>(stream->descriptor.pointer);
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const std::int64_t read = file->ReadAt(offset, buffer, count);
    return read > 0 ? static_cast<unsigned long>(read) : 0;
}

void FontStreamClose(FT_Stream) {}  // the source closes its file

// Opened through the checked reader, so a FIFO or a device named as a font is refused instead of blocking.
FT_Face FontOpen(FT_Library library, const std::string& path, std::unique_ptr<FontSource>& source) {
    source.reset();
    if (library == nullptr) return nullptr;
    auto opened = std::make_unique<FontSource>();
    opened->file = input_file::Open(path, nullptr, kFontFileLimit);
    if (!opened->file) return nullptr;
    FT_StreamRec& stream = opened->stream;
    stream.size = static_cast<unsigned long>(opened->file->size());
    stream.descriptor.pointer = opened->file.get();
    stream.read = &FontStreamRead;
    stream.close = &FontStreamClose;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, 0, &face) != 0) return nullptr;
    source = std::move(opened);
    return face;
}

}  // namespace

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
    std::string facePath = key;
    std::unique_ptr<FontSource> faceSource;
    FT_Face face = FontOpen(library->library, key, faceSource);
    if (face == nullptr && key == kDefaultPath) {
        // The rounded face is a nicety: without it every character comes from the CJK face.
        Log::Info("Font: \"" + key + "\" is not installed; texts use \"" + kCjkPath + "\"");
        facePath = kCjkPath;
        face = FontOpen(library->library, facePath, faceSource);
    }
    if (face != nullptr) {
        impl = std::make_unique<Impl>();
        impl->library = library;
        impl->face = face;
        impl->faceSource = std::move(faceSource);
        impl->facePath = facePath;
        if (facePath != kCjkPath) impl->cjk = FontOpen(library->library, kCjkPath, impl->cjkSource);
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

const std::string& Font::facePath() const { return impl_ != nullptr ? impl_->facePath : path_; }

bool Font::Rasterize(char32_t codepoint, int pixels, GlyphRaster& out) const {
    out = {};
    if (impl_ == nullptr || pixels <= 0) return false;
    const FontUnits& u = impl_->Units(codepoint);
    FT_Face face = u.face == 1 ? impl_->cjk : impl_->face;
    int& setPixels = u.face == 1 ? impl_->cjkRasterPixels : impl_->rasterPixels;
    if (setPixels != pixels) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
        setPixels = pixels;
    }
    if (FT_Load_Glyph(face, u.index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.pitch = bitmap.pitch;
    out.pixels = bitmap.buffer;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    return true;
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
    const float k = size;
    g.advance = u.advance * k;
    g.bearing = {u.bearingX * k, (u.top - u.height) * k};
    g.size = {u.width * k, u.height * k};
    g.present = u.present;
    return g;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    if (impl_ == nullptr || !impl_->kerning) return 0;
    // Pairs across faces have no kerning.
    if (impl_->Units(left).face != 0 || impl_->Units(right).face != 0) return 0;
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
