// A UI material: a shader name and named parameters (floats, colours, vectors) a renderer passes to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"

namespace platform {

class Material {
public:
    enum class ParamType { Float, Color, Vector };
    struct Param {
        std::string name;
        ParamType type;
        Vector4 value;  // a float in x; a colour as (r, g, b, a)
    };

    std::string shader;  // "" is the plain UI shader

    // Setting a known name again changes its value in place (no allocation), which tweens rely on.
    void SetFloat(std::string_view name, float value);
    void SetColor(std::string_view name, Color value);
    void SetVector(std::string_view name, Vector4 value);
    // Values of other types read as their first component or four components.
    float GetFloat(std::string_view name, float fallback = 0) const;
    Color GetColor(std::string_view name, Color fallback = Color::White()) const;
    Vector4 GetVector(std::string_view name, Vector4 fallback = {}) const;
    bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
    const std::vector<Param>& params() const { return params_; }
    bool empty() const { return shader.empty() && params_.empty(); }
    // Changes with every set, so a renderer uploads only what changed.
    std::uint64_t version() const { return version_; }

    // {"shader": "UI/Gray", "_Color": "#RRGGBB(AA)", "_Slider": 0.5, "_Center": [x, y(, z, w)]}: numbers are
    // floats, "#..." strings colours, arrays of 2 to 4 numbers vectors. False (and the problem in *error) when bad;
    // the material is then unchanged.
    [[nodiscard]] bool Read(const nlohmann::ordered_json& data, std::string* error);

private:
    const Param* Find(std::string_view name) const;
    void Set(std::string_view name, ParamType type, Vector4 value);

    std::vector<Param> params_;
    std::uint64_t version_ = 0;
};

}  // namespace platform
