// The glyph pages: shelf packing, one pixel of clear border around each glyph so filtering never bleeds.
#include "platform/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/Font.h"

namespace platform {
namespace {

constexpr int kGlyphPad = 1;

}  // namespace

GlyphAtlas::GlyphAtlas() { entries_.reserve(1024); }

int GlyphAtlas::BucketPixels(float pixels) {
    if (!(pixels >= 2.0f)) return 0;
    if (pixels <= 24.0f) return static_cast<int>(std::lround(pixels));
    const float step = std::round(std::log(pixels / 24.0f) / std::log(1.08f));
    return std::min(kMaxPixels, static_cast<int>(std::lround(24.0f * std::pow(1.08f, step))));
}

const GlyphAtlasEntry& GlyphAtlas::Find(const Font& font, char32_t codepoint, int pixels) {
    const Key key{&font, codepoint, pixels};
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    return entries_.emplace(key, Draw(font, codepoint, pixels)).first->second;
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    if (pages_.empty() || shelfX_ + w > kPageSize) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h > kPageSize) {
        pages_.emplace_back();
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    page = static_cast<int>(pages_.size()) - 1;
    x = shelfX_;
    y = shelfY_;
    std::vector<std::uint8_t>& pixels = pages_.back().pixels;
    const std::size_t rows = static_cast<std::size_t>(y + h) * kPageSize;
    if (pixels.size() < rows) pixels.resize(rows, 0);
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

GlyphAtlasEntry GlyphAtlas::Draw(const Font& font, char32_t codepoint, int pixels) {
    GlyphAtlasEntry entry;
    GlyphRaster raster;
    if (pixels <= 0 || !font.Rasterize(codepoint, pixels, raster)) return entry;
    int page = 0, x = 0, y = 0;
    if (!Place(raster.width + 2 * kGlyphPad, raster.height + 2 * kGlyphPad, page, x, y)) return entry;
    Page& p = pages_[static_cast<std::size_t>(page)];
    for (int row = 0; row < raster.height; ++row) {
        std::memcpy(&p.pixels[static_cast<std::size_t>(y + kGlyphPad + row) * kPageSize + x + kGlyphPad],
                    raster.pixels + static_cast<std::ptrdiff_t>(row) * raster.pitch, static_cast<std::size_t>(raster.width));
    }
    const int rowsBegin = y, rowsEnd = y + raster.height + 2 * kGlyphPad;
    if (p.dirtyBegin == p.dirtyEnd) {
        p.dirtyBegin = rowsBegin;
        p.dirtyEnd = rowsEnd;
    } else {
        p.dirtyBegin = std::min(p.dirtyBegin, rowsBegin);
        p.dirtyEnd = std::max(p.dirtyEnd, rowsEnd);
    }
    ++drawn_;

    const float k = 1.0f / kPageSize;
    entry.page = page;
    entry.u0 = static_cast<float>(x + kGlyphPad) * k;
    entry.v0 = static_cast<float>(y + kGlyphPad) * k;
    entry.u1 = static_cast<float>(x + kGlyphPad + raster.width) * k;
    entry.v1 = static_cast<float>(y + kGlyphPad + raster.height) * k;
    // The layout places the ink box from the same unhinted metrics; the bitmap is placed on it.
    const GlyphMetrics m = font.Glyph(codepoint, static_cast<float>(pixels));
    entry.x0 = static_cast<float>(raster.left) - m.bearing.x;
    entry.x1 = entry.x0 + static_cast<float>(raster.width);
    entry.y1 = static_cast<float>(raster.top) - m.bearing.y;
    entry.y0 = entry.y1 - static_cast<float>(raster.height);
    return entry;
}

void GlyphAtlas::MarkUploaded(std::size_t page) {
    if (page >= pages_.size()) return;
    pages_[page].dirtyBegin = pages_[page].dirtyEnd = 0;
}

void GlyphAtlas::Clear() {
    entries_.clear();
    pages_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++generation_;
}

}  // namespace platform
