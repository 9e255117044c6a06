// Transform math (cached world matrix, dirty flags down the hierarchy) and child management.
#include "platform/scene/Transform.h"

#include <algorithm>
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/World.h"

namespace platform {

Matrix3x4 Matrix3x4::operator*(const Matrix3x4& o) const {
    return {MultiplyVector(o.c0), MultiplyVector(o.c1), MultiplyVector(o.c2), MultiplyPoint(o.t)};
}

Matrix3x4 Matrix3x4::Inverse() const {
    const float det = Vector3::Dot(c0, Vector3::Cross(c1, c2));
    if (std::fabs(det) < 1e-12f) return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -t};
    // Rows of the inverse are the cross products of the columns, over the determinant.
    const Vector3 r0 = Vector3::Cross(c1, c2) / det;
    const Vector3 r1 = Vector3::Cross(c2, c0) / det;
    const Vector3 r2 = Vector3::Cross(c0, c1) / det;
    Matrix3x4 inv{{r0.x, r1.x, r2.x}, {r0.y, r1.y, r2.y}, {r0.z, r1.z, r2.z}, {}};
    inv.t = -inv.MultiplyVector(t);
    return inv;
}

Matrix3x4 Matrix3x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    return {rotation * Vector3{scale.x, 0, 0}, rotation * Vector3{0, scale.y, 0}, rotation * Vector3{0, 0, scale.z},
            position};
}

void Transform::Recompute() const {
    if (parent_ != nullptr) parent_->childrenStale_ = Stale::None;  // this child is fresh again
    if (stale_ == Stale::Translation) {
        // Rotation and scale of this one and its ancestors are as cached: only the translation follows.
        world_.t = parent_ != nullptr ? parent_->WorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
        stale_ = Stale::None;
        return;
    }
    const Matrix3x4 local = Matrix3x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_ != nullptr) {
        world_ = parent_->WorldMatrix() * local;
        worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = Stale::None;
}

Vector3 Transform::FreshTranslation() const {
    if (stale_ == Stale::Translation) {
        Recompute();
        return world_.t;
    }
    // The very sum Recompute makes for the translation: (parent * local).t is the parent's point of the local one.
    if (parent_ != nullptr) parent_->childrenStale_ = Stale::None;  // its parent's next change must reach it again
    world_.t = parent_ != nullptr ? parent_->WorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
    stale_ = Stale::Axes;
    return world_.t;
}

void Transform::MarkDirty(Stale level) {
    if (stale_ == Stale::All || stale_ == level) return;  // its descendants are at least as stale already
    if (stale_ == Stale::None) NoteMoved();  // from Axes the move is noted already: it was All since the last read
    if (level == Stale::All) {
        ++axesVersion_;
        colliderRoom_ = false;
    }
    stale_ = stale_ == Stale::None ? level : Stale::All;
    MarkChildrenDirty(level);
}

void Transform::MarkChildrenDirty(Stale level) {
    if (childrenStale_ >= level) return;
    for (Transform* child : children_) child->MarkDirty(level);
    childrenStale_ = level;
}

void Transform::NoteMoved() {
    if (colliderWatch_) PhysicsIndexAccess::Moved(*this);
}

Quaternion Transform::RotationUnderParent() const {
    if (stale_ >= Stale::Axes) Recompute();
    return worldRotation_;
}

Vector3 Transform::ScaleUnderParent() const {
    if (stale_ >= Stale::Axes) Recompute();
    return worldScale_;
}

void Transform::MoveLocalPosition(Vector3 position) {
    localPosition_ = position;
    if (parent_ == nullptr && stale_ == Stale::None) {
        // A root's move is its translation and nothing else; written through, so a read after it costs nothing.
        world_.t = position;
        if (colliderWatch_ && !(colliderRoom_ && position.x >= colliderRoomLo_.x && position.y >= colliderRoomLo_.y &&
                                position.z >= colliderRoomLo_.z && position.x <= colliderRoomHi_.x &&
                                position.y <= colliderRoomHi_.y && position.z <= colliderRoomHi_.z)) {
            PhysicsIndexAccess::Translated(*this);
        }
        MarkChildrenDirty(Stale::Translation);
        return;
    }
    MarkDirty(Stale::Translation);
}

void Transform::SetLocalRotation(Quaternion rotation) {
    localRotation_ = rotation.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    MarkDirty();
}

void Transform::SetPositionUnderParent(Vector3 position) {
    SetLocalPosition(parent_->WorldMatrix().Inverse().MultiplyPoint(position));
}

void Transform::SetRotation(Quaternion rotation) {
    SetLocalRotation(parent_ != nullptr ? parent_->rotation().Inverse() * rotation.Normalized() : rotation);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    const Vector3 direction = worldPoint - position();
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, bool relativeToSelf) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeToSelf) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    return WorldMatrix().Inverse().MultiplyPoint(worldPoint);
}

Vector3 Transform::InverseTransformDirection(Vector3 worldDirection) const {
    return rotation().Inverse() * worldDirection;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty()) return nullptr;
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->gameObject().name() == segment) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    const int last = static_cast<int>(siblings.size()) - 1;
    index = std::clamp(index, 0, last);
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    siblings.insert(siblings.begin() + index, this);
    ++gameObject().world().hierarchyVersion_;
}

void Transform::SetAsLastSibling() {
    if (parent_ != nullptr) SetSiblingIndex(parent_->childCount() - 1);
}

void Transform::DetachFromParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
    ++gameObject().world().hierarchyVersion_;
    MarkDirty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent != nullptr && parent->IsChildOf(*this)) {
        Log::Error("Transform::SetParent: \"" + gameObject().name() + "\" cannot become a child of its own descendant");
        return;
    }
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();

    DetachFromParent();
    parent_ = parent;
    if (parent != nullptr) parent->children_.push_back(this);

    if (worldPositionStays) {
        if (parent != nullptr) {
            localPosition_ = parent->WorldMatrix().Inverse().MultiplyPoint(worldPosition);
            localRotation_ = (parent->rotation().Inverse() * worldRotation).Normalized();
            const Vector3 ps = parent->lossyScale();
            auto divide = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
            localScale_ = {divide(worldScale.x, ps.x), divide(worldScale.y, ps.y), divide(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPosition;
            localRotation_ = worldRotation;
            localScale_ = worldScale;
        }
    }
    MarkDirty();
    ++gameObject().world().hierarchyVersion_;
    gameObject().ApplyHierarchyActivity();
}

}  // namespace platform
