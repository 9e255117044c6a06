// Collider bookkeeping in creation order, layer bits and the exact sphere tests.
#include "platform/Physics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/ComponentRegistry.h"
#include "platform/EngineContext.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace platform {

namespace {

struct LayerTable {
    std::array<std::string, LayerMask::kMaxLayers> names;
    int count = 0;
    LayerTable() { names[count++] = "Default"; }
};

// The colliders of each layer, in creation order, so a query visits only the layers it asks for. Rebuilt when a
// collider came or went or any object changed its layer since.
struct PhysicsLayerBuckets {
    std::array<std::vector<Collider*>, 32> lists;
    std::uint64_t registryVersion = ~0ull;
    std::uint64_t layerChanges = ~0ull;
};

}  // namespace

// The layer names and the colliders of one game.
struct PhysicsState {
    LayerTable layers;
    // Creation order: every collider gets the next index, and the list stays sorted by it.
    std::vector<Collider*> colliders;
    std::uint64_t nextCreationIndex = 1;
    std::uint64_t registryVersion = 0;  // changes whenever a collider comes or goes
    PhysicsLayerBuckets buckets;
    std::vector<Collider*> results;
};
PLATFORM_DEFINE_ENGINE_STATE(PhysicsState)

namespace {

PhysicsState& CurrentPhysics() { return EngineContext::Current().physics(); }
LayerTable& Layers() { return CurrentPhysics().layers; }
std::vector<Collider*>& Registry() { return CurrentPhysics().colliders; }

PhysicsLayerBuckets& FreshLayerBuckets() {
    PhysicsState& physics = CurrentPhysics();
    PhysicsLayerBuckets& buckets = physics.buckets;
    if (buckets.registryVersion != physics.registryVersion || buckets.layerChanges != GameObject::layerChanges()) {
        for (auto& list : buckets.lists) list.clear();
        for (Collider* collider : physics.colliders) {
            const std::uint32_t bit = collider->layerBit();
            if (bit != 0) buckets.lists[static_cast<std::size_t>(std::countr_zero(bit))].push_back(collider);
        }
        buckets.registryVersion = physics.registryVersion;
        buckets.layerChanges = GameObject::layerChanges();
    }
    return buckets;
}

std::vector<Collider*>& ResultBuffer() { return CurrentPhysics().results; }

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    LayerTable& table = Layers();
    for (int i = 0; i < table.count; ++i) {
        if (table.names[i] == name) return i;
    }
    if (table.count == kMaxLayers) return -1;
    table.names[table.count] = std::string(name);
    return table.count++;
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

Collider::Collider() : creationIndex_(CurrentPhysics().nextCreationIndex++) {
    std::vector<Collider*>& all = Registry();
    // Made in index order, so this lands at the end.
    all.push_back(this);
    ++CurrentPhysics().registryVersion;
}

Collider::~Collider() {
    std::vector<Collider*>& all = Registry();
    auto it = std::lower_bound(all.begin(), all.end(), creationIndex_,
                               [](const Collider* c, std::uint64_t index) { return c->creationIndex_ < index; });
    if (it != all.end() && *it == this) all.erase(it);
    ++CurrentPhysics().registryVersion;
}

std::uint32_t Collider::layerBit() const {
    // Read only when the per-layer lists are rebuilt, which is rare: no cache of its own.
    const int index = LayerMask::NameToLayer(gameObject().layer());
    return index >= 0 ? 1u << index : 0u;
}

void Collider::BindFields(FieldBinder& binder) { binder.Field("center", center); }

bool SphereCollider::IntersectsSphere(Vector3 worldCenter, float queryRadius) const {
    const Transform& t = transform();
    const Vector3 c = t.TransformPoint(center);
    const float r = radius * MaxAbs(t.lossyScale()) + queryRadius;
    const Vector3 d = worldCenter - c;
    return Vector3::Dot(d, d) <= r * r;
}

void SphereCollider::BindFields(FieldBinder& binder) {
    Collider::BindFields(binder);
    binder.Field("radius", radius);
}

bool BoxCollider::IntersectsSphere(Vector3 worldCenter, float queryRadius) const {
    // The world matrix's columns are the box's axes scaled; project onto each and clamp to the half size.
    const Matrix3x4& m = transform().localToWorldMatrix();
    const Vector3 c = m.MultiplyPoint(center);
    const Vector3 d = worldCenter - c;
    const Vector3 axes[3] = {m.c0, m.c1, m.c2};
    const float half[3] = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    Vector3 closest = c;
    for (int i = 0; i < 3; ++i) {
        const float length = axes[i].Magnitude();
        if (length <= 0) continue;  // flattened to nothing along this axis
        const Vector3 unit = axes[i] / length;
        const float extent = std::fabs(half[i]) * length;
        closest += unit * math::Clamp(Vector3::Dot(d, unit), -extent, extent);
    }
    const Vector3 gap = worldCenter - closest;
    return Vector3::Dot(gap, gap) <= queryRadius * queryRadius;
}

void BoxCollider::BindFields(FieldBinder& binder) {
    Collider::BindFields(binder);
    binder.Field("size", size);
}

const std::vector<Collider*>& Physics::OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask) {
    std::vector<Collider*>& results = ResultBuffer();
    results.clear();
    PhysicsLayerBuckets& buckets = FreshLayerBuckets();
    int layersHit = 0;
    for (std::uint32_t rest = layerMask; rest != 0; rest &= rest - 1) {
        const std::size_t layer = static_cast<std::size_t>(std::countr_zero(rest));
        const std::size_t before = results.size();
        for (Collider* collider : buckets.lists[layer]) {
            if (!collider->isActiveAndEnabled()) continue;  // a pending destroy still counts until the frame ends
            if (collider->IntersectsSphere(center, radius)) results.push_back(collider);
        }
        layersHit += results.size() > before ? 1 : 0;
    }
    // Each layer's list is in creation order; hits from several layers are merged into it.
    if (layersHit > 1) {
        std::sort(results.begin(), results.end(),
                  [](const Collider* a, const Collider* b) { return a->creationIndex() < b->creationIndex(); });
    }
    return results;
}

const std::vector<Collider*>& Physics::AllColliders() { return Registry(); }

}  // namespace platform
