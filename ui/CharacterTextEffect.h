// The base of per-character text effects: over a range of a text's characters, each character's vertices are
// handed to the effect together, in the order of the text.
#pragma once

#include <span>
#include <vector>

#include "platform/ui/Graphic.h"

namespace platform {
class FieldBinder;
class Text;
}  // namespace platform

class CharacterTextEffect : public platform::MeshModifier {
public:
    // Characters [startIndex, endIndex) of the laid-out text (line breaks and rich-text tags are not
    // characters); endIndex -1 runs to the last one.
    int startIndex = 0;
    int endIndex = -1;

    void BindFields(platform::FieldBinder& binder) override;
    // Leaves graphics other than texts alone.
    void ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic& graphic) override;

    // The end of the range for a text of `characters` characters.
    int ResolvedEndIndex(int characters) const { return endIndex < 0 ? characters : endIndex; }
    // After a change of the range or the effect's settings.
    void SetDirty() const { SetGraphicDirty(); }

protected:
    // One character's quad (lower left, upper left, upper right, lower right).
    virtual void ModifyCharacter(int characterIndex, std::span<platform::UIVertex> vertices);
    // Characters of the text being rebuilt, for the effect's own preparation.
    static int CharacterCount(const platform::Graphic& graphic);
};
