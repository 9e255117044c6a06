// A vertical three-stop gradient over a UI text: bottomColor at the lowest vertex, topColor at the highest, and
// their halfway colour at `center` of the way up.
#pragma once

#include <vector>

#include "platform/ui/Graphic.h"
#include "ui/Color32.h"

namespace platform {
class FieldBinder;
}

class Font_Manager : public platform::MeshModifier {
public:
    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{0, 0, 0, 255};
    float center = 0.5f;  // where between bottom (0) and top (1) the middle stop lies

    void BindFields(platform::FieldBinder& binder) override;
    void ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic& graphic) override;

    // The colour `time` of the way from bc (0) to tc (1), through their halfway colour at `center`; 8-bit
    // channels, each blend truncated.
    Color32 CenterColor(Color32 bc, Color32 tc, float time) const;
    // After a change of the colours or the centre.
    void SetDirty() const { SetGraphicDirty(); }
};
