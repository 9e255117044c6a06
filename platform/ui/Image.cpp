// Images: plain, nine-sliced and filled meshes of a sprite.
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIState.h"

namespace platform {
namespace {

void ImageQuad(std::vector<UIVertex>& out, Vector2 lo, Vector2 hi, Vector2 uvLo, Vector2 uvHi, Color c) {
    out.push_back({{lo.x, lo.y}, {uvLo.x, uvLo.y}, c});
    out.push_back({{lo.x, hi.y}, {uvLo.x, uvHi.y}, c});
    out.push_back({{hi.x, hi.y}, {uvHi.x, uvHi.y}, c});
    out.push_back({{hi.x, lo.y}, {uvHi.x, uvLo.y}, c});
}

}  // namespace

// ---- Image

void Image::BindFields(FieldBinder& binder) {
    binder.Field("sprite", sprite);
    Graphic::BindFields(binder);
    binder.Enum("imageType", type);  // "type" names the component in scene data
    binder.Field("border", border);
    binder.Field("fillCenter", fillCenter);
    binder.Field("fillAmount", fillAmount);
    binder.Enum("fillMethod", fillMethod);
    binder.Field("fillOrigin", fillOrigin);
}

SpriteInfo Image::spriteInfo() const {
    if (sprite.empty()) return {};
    const SpriteInfo* info = Sprites::Find(sprite);
    return info != nullptr ? *info : SpriteInfo{};
}

void Image::SetNativeSize() {
    const SpriteInfo info = spriteInfo();
    RectTransform* rect = rectTransform();
    if (rect == nullptr || info.size.x <= 0 || info.size.y <= 0) return;
    rect->anchorMax = rect->anchorMin;
    rect->sizeDelta = info.size;
}

bool Image::MeshInputsChanged() const {
    const UIState& state = CurrentUIState();
    const bool changed = sprite != built_.sprite || type != built_.type || !(border == built_.border) ||
                         fillCenter != built_.fillCenter || fillAmount != built_.fillAmount ||
                         fillMethod != built_.fillMethod || fillOrigin != built_.fillOrigin ||
                         state.spritesVersion != builtSpritesVersion_;
    if (!changed) return false;
    built_.sprite = sprite;
    built_.type = type;
    built_.border = border;
    built_.fillCenter = fillCenter;
    built_.fillAmount = fillAmount;
    built_.fillMethod = fillMethod;
    built_.fillOrigin = fillOrigin;
    built_.info = spriteInfo();
    builtSpritesVersion_ = state.spritesVersion;
    return true;
}

void Image::PopulateMesh(std::vector<UIVertex>& out) const {
    const RectTransform* rt = rectTransform();
    const Rect r = rt != nullptr ? rt->rect() : Rect{};
    const Color c{color.r * tint().r, color.g * tint().g, color.b * tint().b, color.a * tint().a};
    const SpriteInfo& info = built_.info;
    const Vector2 uvLo{info.uv.x, info.uv.y};
    const Vector2 uvHi{info.uv.z, info.uv.w};

    if (type == Type::Filled) {
        const float amount = math::Clamp01(fillAmount);
        if (amount <= 0) return;
        Vector2 lo = r.min, hi = r.max, tlo = uvLo, thi = uvHi;
        if (fillMethod == FillMethod::Horizontal) {
            if (fillOrigin == 0) {
                hi.x = r.min.x + r.width() * amount;
                thi.x = uvLo.x + (uvHi.x - uvLo.x) * amount;
            } else {
                lo.x = r.max.x - r.width() * amount;
                tlo.x = uvHi.x - (uvHi.x - uvLo.x) * amount;
            }
        } else if (fillOrigin == 0) {
            hi.y = r.min.y + r.height() * amount;
            thi.y = uvLo.y + (uvHi.y - uvLo.y) * amount;
        } else {
            lo.y = r.max.y - r.height() * amount;
            tlo.y = uvHi.y - (uvHi.y - uvLo.y) * amount;
        }
        ImageQuad(out, lo, hi, tlo, thi, c);
        return;
    }
    const Vector4 b = !(built_.border == Vector4{}) ? built_.border : info.border;
    if (type == Type::Simple || b == Vector4{}) {
        ImageQuad(out, r.min, r.max, uvLo, uvHi, c);
        return;
    }
    // Nine slices; borders wider than the rectangle shrink in proportion so the corners meet.
    float left = b.x, bottom = b.y, right = b.z, top = b.w;
    if (left + right > r.width() && left + right > 0) {
        const float k = r.width() / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height() && bottom + top > 0) {
        const float k = r.height() / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.min.x, r.min.x + left, r.max.x - right, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + bottom, r.max.y - top, r.max.y};
    // Texture borders follow the sprite's pixels; without a known size the slices stretch the whole texture.
    auto u = [&](float px, bool fromMax) {
        if (info.size.x <= 0) return fromMax ? uvHi.x : uvLo.x;
        const float f = px / info.size.x * (uvHi.x - uvLo.x);
        return fromMax ? uvHi.x - f : uvLo.x + f;
    };
    auto v = [&](float px, bool fromMax) {
        if (info.size.y <= 0) return fromMax ? uvHi.y : uvLo.y;
        const float f = px / info.size.y * (uvHi.y - uvLo.y);
        return fromMax ? uvHi.y - f : uvLo.y + f;
    };
    const float us[4] = {uvLo.x, u(b.x, false), u(b.z, true), uvHi.x};
    const float vs[4] = {uvLo.y, v(b.y, false), v(b.w, true), uvHi.y};
    for (int yi = 0; yi < 3; ++yi) {
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1 && !fillCenter) continue;
            if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
            ImageQuad(out, {xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c);
        }
    }
}

}  // namespace platform
