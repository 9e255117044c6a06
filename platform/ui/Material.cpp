// UI material parameters by name, and their scene form.
#include "platform/ui/Material.h"

#include <nlohmann/json.hpp>

namespace platform {
namespace {

int MaterialHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool MaterialColorFromHex(const std::string& s, Vector4& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = MaterialHex(s[1 + i * 2]);
        const int lo = MaterialHex(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

const Material::Param* Material::Find(std::string_view name) const {
    for (const Param& p : params_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

void Material::Set(std::string_view name, ParamType type, Vector4 value) {
    ++version_;
    for (Param& p : params_) {
        if (p.name == name) {
            p.type = type;
            p.value = value;
            return;
        }
    }
    params_.push_back({std::string(name), type, value});
}

void Material::SetFloat(std::string_view name, float value) { Set(name, ParamType::Float, {value, 0, 0, 0}); }
void Material::SetColor(std::string_view name, Color value) {
    Set(name, ParamType::Color, {value.r, value.g, value.b, value.a});
}
void Material::SetVector(std::string_view name, Vector4 value) { Set(name, ParamType::Vector, value); }

float Material::GetFloat(std::string_view name, float fallback) const {
    const Param* p = Find(name);
    return p != nullptr ? p->value.x : fallback;
}

Color Material::GetColor(std::string_view name, Color fallback) const {
    const Param* p = Find(name);
    return p != nullptr ? Color{p->value.x, p->value.y, p->value.z, p->value.w} : fallback;
}

Vector4 Material::GetVector(std::string_view name, Vector4 fallback) const {
    const Param* p = Find(name);
    return p != nullptr ? p->value : fallback;
}

bool Material::Read(const nlohmann::ordered_json& data, std::string* error) {
    auto fail = [error](std::string problem) {
        if (error != nullptr) *error = std::move(problem);
        return false;
    };
    if (!data.is_object()) return fail("expected an object of named parameters");
    Material read = *this;
    for (const auto& [key, value] : data.items()) {
        if (key == "shader") {
            if (!value.is_string()) return fail("\"shader\" must be a string");
            read.shader = value.get<std::string>();
        } else if (value.is_number()) {
            read.SetFloat(key, value.get<float>());
        } else if (value.is_string()) {
            Vector4 c;
            if (!MaterialColorFromHex(value.get<std::string>(), c)) return fail("\"" + key + "\": expected \"#RRGGBB(AA)\"");
            read.SetColor(key, {c.x, c.y, c.z, c.w});
        } else if (value.is_array() && value.size() >= 2 && value.size() <= 4) {
            float v[4] = {0, 0, 0, 0};
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_number()) return fail("\"" + key + "\": expected numbers");
                v[i] = value[i].get<float>();
            }
            read.SetVector(key, {v[0], v[1], v[2], v[3]});
        } else {
            return fail("\"" + key + "\": expected a number, \"#RRGGBB(AA)\" or [x, y(, z, w)]");
        }
    }
    *this = std::move(read);
    return true;
}

}  // namespace platform
