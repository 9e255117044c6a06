// Position, rotation and scale of a GameObject in its parent's space, and the hierarchy of children.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

// An affine transform: world = c0 * p.x + c1 * p.y + c2 * p.z + t. The columns carry rotation and scale.
struct Matrix3x4 {
    Vector3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};

    Vector3 MultiplyPoint(Vector3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
    Vector3 MultiplyVector(Vector3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    Matrix3x4 operator*(const Matrix3x4& o) const;
    // Inverse of the affine map; a singular matrix (zero scale) gives the identity on that part.
    Matrix3x4 Inverse() const;
    static Matrix3x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
};

class Transform;

// The collider index's side door into Transform: a watched transform reports its first move after each read-back.
// Declared here so a move reaches the index without the scene depending on physics; defined with the index
// (physics/Physics.cpp).
class PhysicsIndexAccess {
public:
    static void Moved(Transform& transform);
    // A clean root's translation changed (its world matrix already holds the new one).
    static void Translated(Transform& transform);
    static void Watch(Transform& transform, std::uint32_t slot);
    static std::uint32_t AxesVersion(const Transform& transform);
    // Where the transform's translation may go without its grid entries changing (valid = false: nowhere).
    static void SetRoom(Transform& transform, bool valid, Vector3 lo, Vector3 hi);
};

class alignas(64) Transform final : public Component {
public:
    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world position, rotation and (as far as possible) scale;
    // otherwise the local values are kept and the world placement follows the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // Path of child names below this one ("a/b/c"); inactive children included. nullptr if none.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsLastSibling();

    // Local placement (relative to the parent).
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position) {
        // The move of a clean root whose children are marked already and whose colliders' grid boxes still hold it:
        // its translation and nothing else (what walkers do every frame).
        if (parent_ == nullptr && stale_ == Stale::None && childrenStale_ >= Stale::Translation &&
            (!colliderWatch_ || (colliderRoom_ && position.x >= colliderRoomLo_.x && position.y >= colliderRoomLo_.y &&
                                 position.z >= colliderRoomLo_.z && position.x <= colliderRoomHi_.x &&
                                 position.y <= colliderRoomHi_.y && position.z <= colliderRoomHi_.z))) {
            localPosition_ = position;
            world_.t = position;
            return;
        }
        MoveLocalPosition(position);
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale);

    // World placement.
    Vector3 position() const {
        if (stale_ == Stale::None || stale_ == Stale::Axes) return world_.t;
        return FreshTranslation();
    }
    void SetPosition(Vector3 position) {
        if (parent_ == nullptr) {
            SetLocalPosition(position);  // a root's world placement is its own
        } else {
            SetPositionUnderParent(position);
        }
    }
    Quaternion rotation() const {
        if (parent_ == nullptr) return localRotation_;  // a root's world rotation is its own: nothing to recompute
        if (stale_ < Stale::Axes) return worldRotation_;
        return RotationUnderParent();
    }
    void SetRotation(Quaternion rotation);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    // World scale as the product of the local scales (exact unless a rotated parent is scaled unevenly).
    Vector3 lossyScale() const {
        if (parent_ == nullptr) return localScale_;
        if (stale_ < Stale::Axes) return worldScale_;
        return ScaleUnderParent();
    }

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    // Turns so that forward points at worldPoint, up as close to worldUp as possible.
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());
    void Translate(Vector3 delta, bool relativeToSelf = true);
    void Rotate(Vector3 eulerDegrees, bool relativeToSelf = true);

    Vector3 TransformPoint(Vector3 localPoint) const { return WorldMatrix().MultiplyPoint(localPoint); }
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector3 TransformDirection(Vector3 localDirection) const { return rotation() * localDirection; }
    Vector3 InverseTransformDirection(Vector3 worldDirection) const;
    Vector3 TransformVector(Vector3 localVector) const { return WorldMatrix().MultiplyVector(localVector); }
    const Matrix3x4& localToWorldMatrix() const { return WorldMatrix(); }

    // A hint for loops over many transforms: fetches the lines a move and a read of its placement use.
    void PrefetchPlacement() const {
        __builtin_prefetch(&parent_);
        __builtin_prefetch(&world_.t);
    }

private:
    friend class GameObject;
    friend class World;

    // How much of the world placement is stale: nothing, only the translation (the local position or an
    // ancestor's translation changed), only the axes (everything was, and a read of the position brought the
    // translation up to date: a LookAt reads the position of what it then turns), or everything.
    enum class Stale : unsigned char { None = 0, Translation = 1, Axes = 2, All = 3 };

    const Matrix3x4& WorldMatrix() const {
        if (stale_ != Stale::None) Recompute();
        return world_;
    }
    void Recompute() const;
    // The world translation of a transform whose translation is stale, leaving the axes as stale as they are.
    Vector3 FreshTranslation() const;
    // SetLocalPosition's other cases.
    void MoveLocalPosition(Vector3 position);
    void SetPositionUnderParent(Vector3 position);
    Quaternion RotationUnderParent() const;
    Vector3 ScaleUnderParent() const;
    // Marks this subtree stale to at least `level` (Translation or All). A stale transform always has descendants at
    // least as stale.
    void MarkDirty(Stale level = Stale::All);
    void MarkChildrenDirty(Stale level);
    void DetachFromParent();
    void NoteMoved();

    // What a move of a clean root reads and writes (its placement, the stale flags, the collider index's room) and
    // what a read of its placement needs come first and together: with the object on a cache line's start, they fill
    // the two lines after the component's own, so a walker's step touches no more.
    Transform* parent_ = nullptr;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    mutable Stale stale_ = Stale::All;
    // Every child is at least this stale, so marking them again can stop here.
    Stale childrenStale_ = Stale::None;
    // Colliders indexed by the physics on this transform: a move is reported once until the index read it back.
    friend class PhysicsIndexAccess;
    bool colliderWatch_ = false;
    // The translations a clean root can move to without the index changing anything (its colliders' grid boxes
    // still hold them), a little inside the exact bound; the index sets it and an axes change clears it.
    bool colliderRoom_ = false;
    Vector3 colliderRoomLo_{}, colliderRoomHi_{};
    // World placement cache; valid while stale_ is None.
    mutable Matrix3x4 world_{};
    bool moveNoted_ = false;
    std::uint32_t colliderSlot_ = 0;  // where the index lists it (checked by address before use)
    std::uint32_t axesVersion_ = 0;  // counts the times its world rotation or scale went stale
    Vector3 localScale_{1, 1, 1};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    std::vector<Transform*> children_;
};

}  // namespace platform
