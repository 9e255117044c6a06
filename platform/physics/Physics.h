// Sphere and box colliders on named layers, and the sphere-overlap query over them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

// Layer names map to bit positions; "Default" is 0, the game's layers and any other name get the next free bit.
class LayerMask {
public:
    static constexpr int kMaxLayers = 32;

    // The layer's index, registering the name on first use; -1 once all 32 are taken.
    static int NameToLayer(std::string_view name);
    // Bits of the named layers (names beyond the 32 are left out).
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;
};

class Collider : public Component {
public:
    ~Collider() override;
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;

    Vector3 center{};  // local to the transform

    // True when the collider's world shape reaches into the sphere (touching counts).
    virtual bool IntersectsSphere(Vector3 worldCenter, float radius) const = 0;
    // The bit of its GameObject's layer (cached while the layer name stays the same).
    std::uint32_t layerBit() const;
    std::uint64_t creationIndex() const { return creationIndex_; }

    void BindFields(FieldBinder& binder) override;

protected:
    Collider();

private:
    std::uint64_t creationIndex_;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;  // scaled by the largest axis of the world scale

    bool IntersectsSphere(Vector3 worldCenter, float queryRadius) const override;
    void BindFields(FieldBinder& binder) override;
};

class BoxCollider final : public Collider {
public:
    Vector3 size{1, 1, 1};  // full extents, local to the transform (so rotated and scaled with it)

    bool IntersectsSphere(Vector3 worldCenter, float queryRadius) const override;
    void BindFields(FieldBinder& binder) override;
};

// Queries go through a uniform grid per layer (over x and z), built on the first query after colliders came, went
// or changed layers, and updated for the colliders whose transforms moved since. The grid holds each collider's
// world box; an exact test runs only for those whose box meets the query's.
class Physics {
public:
    // Active, enabled colliders on the masked layers that reach into the sphere, in creation order.
    // The list is one buffer reused by every call: copy it before querying again while iterating.
    // A collider's shape fields (center, size, radius) are read when it is indexed and when its transform turns or
    // scales (plain moves shift what was read): after changing them, call SyncColliders.
    static const std::vector<Collider*>& OverlapSphere(Vector3 center, float radius,
                                                      std::uint32_t layerMask = LayerMask::kEverything);
    // Every live collider, in creation order.
    static const std::vector<Collider*>& AllColliders();
    // Reads every collider's shape and placement afresh at the next query.
    static void SyncColliders();
};

}  // namespace platform
