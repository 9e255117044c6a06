// Walking a text's characters in the effect's range.
#include "ui/CharacterTextEffect.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Text.h"

void CharacterTextEffect::BindFields(platform::FieldBinder& binder) {
    binder.Field("startIndex", startIndex);
    binder.Field("endIndex", endIndex);
}

int CharacterTextEffect::CharacterCount(const platform::Graphic& graphic) {
    const auto* text = dynamic_cast<const platform::Text*>(&graphic);
    return text != nullptr ? static_cast<int>(text->glyphs().size()) : 0;
}

void CharacterTextEffect::ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic& graphic) {
    const auto* text = dynamic_cast<const platform::Text*>(&graphic);
    if (text == nullptr) return;
    const std::vector<platform::TextGlyph>& glyphs = text->glyphs();
    const int count = static_cast<int>(glyphs.size());
    const int end = std::min(ResolvedEndIndex(count), count);
    for (int i = std::max(startIndex, 0); i < end; ++i) {
        const std::size_t first = static_cast<std::size_t>(glyphs[i].quad) * platform::kVerticesPerQuad;
        // A modifier before this one may have dropped quads.
        if (first + platform::kVerticesPerQuad > vertices.size()) continue;
        ModifyCharacter(i, std::span<platform::UIVertex>(vertices.data() + first, platform::kVerticesPerQuad));
    }
}

void CharacterTextEffect::ModifyCharacter(int, std::span<platform::UIVertex>) {}
