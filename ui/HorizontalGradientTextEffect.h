// Colours a text character by character from a gradient: the first character of the range takes the gradient's
// start, the others their share of the way along the range.
#pragma once

#include "ui/CharacterTextEffect.h"
#include "ui/ColorGradient.h"

class HorizontalGradientTextEffect : public CharacterTextEffect {
public:
    ColorGradient ColorGrad;  // set in the scene
    // Characters in the range, worked out before each rebuild.
    float totalAffectedCharacters = 0;

    void BindFields(platform::FieldBinder& binder) override;
    void ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic& graphic) override;

protected:
    void ModifyCharacter(int characterIndex, std::span<platform::UIVertex> vertices) override;
};
