// The per-character gradient over the effect's range.
#include "ui/HorizontalGradientTextEffect.h"

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "ui/Color32.h"

void HorizontalGradientTextEffect::BindFields(platform::FieldBinder& binder) {
    CharacterTextEffect::BindFields(binder);
    nlohmann::ordered_json data;
    binder.Field("ColorGrad", data);
    if (data.is_null()) return;
    std::string error;
    if (!ColorGrad.Read(data, &error)) {
        std::string warning = gameObject().name();
        warning += ": ColorGrad: ";
        warning += error;
        platform::Log::Warning(warning);
    }
}

void HorizontalGradientTextEffect::ModifyMesh(std::vector<platform::UIVertex>& vertices,
                                              const platform::Graphic& graphic) {
    totalAffectedCharacters = static_cast<float>(ResolvedEndIndex(CharacterCount(graphic)) - startIndex);
    CharacterTextEffect::ModifyMesh(vertices, graphic);
}

void HorizontalGradientTextEffect::ModifyCharacter(int characterIndex, std::span<platform::UIVertex> vertices) {
    // A range of one character has no way along it: that character takes the start.
    const float along = totalAffectedCharacters > 0
                            ? static_cast<float>(characterIndex - startIndex) / totalAffectedCharacters
                            : 0.0f;
    const platform::Color color = Color32::FromColor(ColorGrad.Evaluate(along)).ToColor();
    for (platform::UIVertex& v : vertices) v.color = color;
    CharacterTextEffect::ModifyCharacter(characterIndex, vertices);
}
