// An image showing a sprite: plain, nine-sliced or filled.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace platform {

class RectTransform;

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    std::string sprite;  // "<atlas>/<sprite>" name of the picture; "" shows a plain rectangle
    Type type = Type::Simple;
    // Nine-slice borders in sprite pixels (left, bottom, right, top); all zero uses the sprite's own.
    Vector4 border{};
    bool fillCenter = true;  // Sliced: draw the middle slice
    float fillAmount = 1;    // Filled: the shown fraction, 0..1
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0 fills from the left (bottom), 1 from the right (top)

    void BindFields(FieldBinder& binder) override;

    // The sprite table's entry for `sprite`, or an empty one.
    SpriteInfo spriteInfo() const;
    // Sizes the rectangle to the sprite's pixel size, when the sprite table knows it.
    void SetNativeSize();

protected:
    void PopulateMesh(std::vector<UIVertex>& vertices) const override;
    bool MeshInputsChanged() const override;

private:
    struct Built {
        std::string sprite;
        Type type = Type::Simple;
        Vector4 border{};
        bool fillCenter = true;
        float fillAmount = 1;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        SpriteInfo info{};
    };
    mutable Built built_;
    mutable std::uint64_t builtSpritesVersion_ = ~std::uint64_t{0};
};

}  // namespace platform
