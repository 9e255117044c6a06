// A PNG written by the game, read back for checks a person would make by looking: colours of regions, with
// tolerances (another CPU's rasteriser may differ by a shade).
#pragma once

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
    double r = 0, g = 0, b = 0;
    double Distance(const Rgb& o) const { return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b)); }
    double Luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// A rectangle of the screen in pixels from its lower left, as --dump-ui gives them.
struct ScreenBox {
    double x = 0, y = 0, w = 0, h = 0;
};

class Picture {
public:
    // Empty (width 0) when the file is missing or not a picture.
    static Picture Load(const std::string& path) {
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &p.width_, &p.height_, &channels, 3);
        if (data == nullptr) return {};
        p.rgb_.assign(data, data + static_cast<std::size_t>(p.width_) * p.height_ * 3);
        stbi_image_free(data);
        return p;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0; }
    // (x, y) in pixels from the TOP left, as the file stores rows.
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        return {double(rgb_[i]), double(rgb_[i + 1]), double(rgb_[i + 2])};
    }
    // The mean colour of a rectangle given in pixels from the LOWER left (the game's screen convention), clipped.
    Rgb Mean(double x, double y, double w, double h) const {
        const int x0 = std::clamp(int(std::floor(x)), 0, width_), x1 = std::clamp(int(std::ceil(x + w)), 0, width_);
        const int y0 = std::clamp(int(std::floor(y)), 0, height_), y1 = std::clamp(int(std::ceil(y + h)), 0, height_);
        Rgb sum;
        long n = 0;
        for (int yy = y0; yy < y1; ++yy) {
            for (int xx = x0; xx < x1; ++xx) {
                const Rgb c = At(xx, height_ - 1 - yy);
                sum.r += c.r, sum.g += c.g, sum.b += c.b;
                ++n;
            }
        }
        if (n > 0) sum.r /= n, sum.g /= n, sum.b /= n;
        return sum;
    }
    // The share of pixels in the rectangle (lower-left convention) within `tolerance` of `colour`.
    double ShareNear(double x, double y, double w, double h, const Rgb& colour, double tolerance) const {
        const int x0 = std::clamp(int(std::floor(x)), 0, width_), x1 = std::clamp(int(std::ceil(x + w)), 0, width_);
        const int y0 = std::clamp(int(std::floor(y)), 0, height_), y1 = std::clamp(int(std::ceil(y + h)), 0, height_);
        long near = 0, n = 0;
        for (int yy = y0; yy < y1; ++yy) {
            for (int xx = x0; xx < x1; ++xx) {
                if (At(xx, height_ - 1 - yy).Distance(colour) <= tolerance) ++near;
                ++n;
            }
        }
        return n > 0 ? double(near) / double(n) : 0;
    }
    // How much the pixels of a rectangle differ among themselves (0 for a flat fill): text and edges show up here.
    double Spread(double x, double y, double w, double h) const {
        const Rgb mean = Mean(x, y, w, h);
        const int x0 = std::clamp(int(std::floor(x)), 0, width_), x1 = std::clamp(int(std::ceil(x + w)), 0, width_);
        const int y0 = std::clamp(int(std::floor(y)), 0, height_), y1 = std::clamp(int(std::ceil(y + h)), 0, height_);
        double sum = 0;
        long n = 0;
        for (int yy = y0; yy < y1; ++yy) {
            for (int xx = x0; xx < x1; ++xx) {
                sum += At(xx, height_ - 1 - yy).Distance(mean);
                ++n;
            }
        }
        return n > 0 ? sum / double(n) : 0;
    }

    // The share of the box's pixels darker than `luma` (text strokes on a light card); 0 for a box off the picture.
    double DarkShare(const ScreenBox& box, double luma) const {
        int dark = 0, all = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) {
                if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
                ++all;
                if (At(x, height_ - 1 - y).Luma() < luma) ++dark;
            }
        }
        return all > 0 ? static_cast<double>(dark) / all : 0;
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace e2e
