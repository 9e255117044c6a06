// What the UI draws and hits: the base of images and texts, with colour, material, hit flag and a mesh a
// renderer only has to draw; mesh modifiers on the same object rework that mesh (per-character effects).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/Material.h"
#include "platform/core/Math.h"

namespace platform {

class Canvas;
class Graphic;
class RectTransform;

// One corner of a quad, in the graphic's local units relative to its pivot.
struct UIVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// Meshes are quads of four vertices each, in the order lower left, upper left, upper right, lower right.
inline constexpr int kVerticesPerQuad = 4;

// A component that changes the mesh of the Graphic on its object each time that mesh is rebuilt; the enabled
// ones run in component order. An effect that animates calls SetGraphicDirty when its output changes.
class MeshModifier : public Component {
public:
    virtual void ModifyMesh(std::vector<UIVertex>& vertices, const Graphic& graphic) = 0;

    void OnEnable() override { SetGraphicDirty(); }
    void OnDisable() override { SetGraphicDirty(); }

protected:
    void SetGraphicDirty() const;
};

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    Material material;

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;

    // Multiplies into the vertex colours beside `color`; selectables tint their target graphic through it, so
    // the colour a scene or the game set stays.
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    // The mesh, rebuilt when anything it depends on changed since the last call.
    const std::vector<UIVertex>& mesh() const;
    // Changes with every rebuild.
    std::uint64_t meshVersion() const { return meshVersion_; }
    // Forces a rebuild on the next mesh() (mesh modifiers that animate).
    void SetVerticesDirty() { meshDirty_ = true; }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas above (or on) this object, or nullptr.
    Canvas* canvas() const;
    // The point is inside the rectangle; masks, groups and activity are the raycaster's business.
    bool ContainsScreenPoint(Vector2 screenPoint) const;

protected:
    // Appends this graphic's quads (before modifiers).
    virtual void PopulateMesh(std::vector<UIVertex>& vertices) const = 0;
    // True when an input of PopulateMesh changed since the last rebuild; updates the derived class's copy.
    virtual bool MeshInputsChanged() const = 0;

private:
    mutable RectTransform* rect_ = nullptr;
    mutable std::size_t rectComponents_ = 0;  // the object's component count when rect_ was looked up
    mutable std::vector<UIVertex> mesh_;
    mutable std::uint64_t meshVersion_ = 0;
    mutable std::uint64_t builtRectVersion_ = 0;
    mutable Color builtColor_{};
    mutable bool meshDirty_ = true;
    Color tint_ = Color::White();
};

}  // namespace platform
