// Graphics: registration with the UI system and the cached mesh with its modifiers.
#include "platform/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Canvas.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace platform {
namespace {

constexpr Color GraphicMultiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void MeshModifier::SetGraphicDirty() const {
    const GameObject& g = gameObject();
    for (std::size_t i = 1; i < g.componentCount(); ++i) {
        if (auto* graphic = dynamic_cast<Graphic*>(&g.componentAt(i))) graphic->SetVerticesDirty();
    }
}

void Graphic::BindFields(FieldBinder& binder) {
    binder.Field("color", color);
    binder.Field("raycastTarget", raycastTarget);
    nlohmann::ordered_json data;
    binder.Field("material", data);
    if (!data.is_null()) {
        std::string error;
        if (!material.Read(data, &error)) binder.Reject("material", error);
    }
}

void Graphic::OnEnable() {
    UISystem::Of(gameObject().world()).AddGraphic(*this);
    meshDirty_ = true;
}

void Graphic::OnDisable() {
    if (UISystem* system = UISystem::Current()) system->RemoveGraphic(*this);
}

RectTransform* Graphic::rectTransform() const {
    // Looked up again only when the object's components changed (a freed one changes the count first).
    const GameObject& g = gameObject();
    if (rectComponents_ == g.componentCount() && (rect_ == nullptr || !rect_->destroyed())) return rect_;
    rect_ = nullptr;
    for (std::size_t i = 1; i < g.componentCount(); ++i) {
        auto* rect = dynamic_cast<RectTransform*>(&g.componentAt(i));
        if (rect != nullptr && !rect->destroyed()) {
            rect_ = rect;
            break;
        }
    }
    rectComponents_ = g.componentCount();
    return rect_;
}

Canvas* Graphic::canvas() const {
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        Canvas* c = t->gameObject().GetComponent<Canvas>();
        if (c != nullptr && c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

bool Graphic::ContainsScreenPoint(Vector2 screenPoint) const {
    const RectTransform* rect = rectTransform();
    return rect != nullptr && rect->ContainsScreenPoint(screenPoint);
}

const std::vector<UIVertex>& Graphic::mesh() const {
    const RectTransform* rect = rectTransform();
    const std::uint64_t rectVersion = rect != nullptr ? rect->version() : 0;
    const Color vertexColor = GraphicMultiply(color, tint_);
    const bool inputsChanged = MeshInputsChanged();  // always asked: it also takes the new inputs
    if (!inputsChanged && !meshDirty_ && rectVersion == builtRectVersion_ && vertexColor == builtColor_ &&
        meshVersion_ != 0) {
        return mesh_;
    }
    builtRectVersion_ = rectVersion;
    builtColor_ = vertexColor;
    meshDirty_ = false;
    mesh_.clear();
    PopulateMesh(mesh_);
    const GameObject& g = gameObject();
    for (std::size_t i = 1; i < g.componentCount(); ++i) {
        auto* modifier = dynamic_cast<MeshModifier*>(&g.componentAt(i));
        if (modifier != nullptr && modifier->isActiveAndEnabled() && !modifier->destroyed()) {
            modifier->ModifyMesh(mesh_, *this);
        }
    }
    ++meshVersion_;
    return mesh_;
}

}  // namespace platform
