// Colour gradients: ordered keys, linear evaluation, and reading them from scene settings.
#include "ui/ColorGradient.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

int GradientHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool GradientColor(const Json& j, platform::Color& out) {
    float channels[4] = {1, 1, 1, 1};
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = GradientHexDigit(s[1 + i * 2]);
            const int lo = GradientHexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            channels[i] = j[i].get<float>();
            if (!std::isfinite(channels[i])) return false;
        }
    } else {
        return false;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

platform::Color Blend(const platform::Color& a, const platform::Color& b, float t) {
    return {platform::math::Lerp(a.r, b.r, t), platform::math::Lerp(a.g, b.g, t), platform::math::Lerp(a.b, b.b, t),
            platform::math::Lerp(a.a, b.a, t)};
}

}  // namespace

void ColorGradient::SetKeys(std::vector<Key> keys) {
    for (Key& key : keys) key.time = std::isnan(key.time) ? 0.0f : platform::math::Clamp01(key.time);
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

platform::Color ColorGradient::Evaluate(float time) const {
    if (keys_.empty()) return platform::Color::White();
    if (std::isnan(time) || time <= keys_.front().time) return keys_.front().color;
    if (time >= keys_.back().time) return keys_.back().color;
    // The first key past `time`; the one before it is at or before `time`, and the two times differ.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Key& key) { return t < key.time; });
    const Key& before = *(next - 1);
    const float t = (time - before.time) / (next->time - before.time);
    return Blend(before.color, next->color, t);
}

bool ColorGradient::Read(const nlohmann::ordered_json& data, std::string* error) {
    const auto fail = [error](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return false;
    };
    if (!data.is_array()) return fail("a gradient is a list of {\"time\", \"color\"} keys");
    std::vector<Key> keys;
    keys.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const Json& entry = data[i];
        const auto failKey = [&](std::string_view what) {
            std::string why = "key ";
            why += std::to_string(i);
            why += what;
            return fail(std::move(why));
        };
        if (!entry.is_object()) return failKey(" is not an object");
        Key key;
        const auto time = entry.find("time");
        if (time == entry.end() || !time->is_number() || !std::isfinite(time->get<float>())) {
            return failKey(" needs a number \"time\"");
        }
        key.time = time->get<float>();
        const auto color = entry.find("color");
        if (color == entry.end() || !GradientColor(*color, key.color)) {
            return failKey(" needs \"color\" as \"#RRGGBB(AA)\" or [r, g, b(, a)]");
        }
        keys.push_back(key);
    }
    SetKeys(std::move(keys));
    return true;
}
