// A colour gradient: colour keys at times in [0, 1], evaluated linearly between neighbouring keys.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"

class ColorGradient {
public:
    struct Key {
        platform::Color color;
        float time = 0;
        bool operator==(const Key&) const = default;
    };

    ColorGradient() = default;
    explicit ColorGradient(std::vector<Key> keys) { SetKeys(std::move(keys)); }

    // Kept in order of time (keys of equal time in the order given); times are clamped to [0, 1].
    void SetKeys(std::vector<Key> keys);
    const std::vector<Key>& keys() const { return keys_; }

    // Before the first key its colour, after the last key its colour, between two keys the straight blend of
    // theirs; white without keys. Channels are blended as floats, alpha included.
    platform::Color Evaluate(float time) const;

    // [{"time": 0, "color": "#RRGGBB(AA)" or [r, g, b(, a)]}, ...]. False (and the problem in *error) when
    // bad; the gradient is then unchanged.
    [[nodiscard]] bool Read(const nlohmann::ordered_json& data, std::string* error);

private:
    std::vector<Key> keys_;
};
