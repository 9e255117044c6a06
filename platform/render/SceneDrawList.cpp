// The scene's draw list: a registry of renderers kept by the world's hierarchy version, poses from the animators'
// states, a counting sort into batches by mesh, and the camera's and the light's matrices.
#include "platform/render/SceneDrawList.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/scene/Animator.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Silhouette.h"
#include "platform/scene/World.h"

namespace platform {

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

void Matrix4::Transform(Vector3 p, float out[4]) const {
    for (int row = 0; row < 4; ++row) out[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
}

namespace {

// The warm key light: high over the right wall, so the sides the camera sees are lit and shadows fall beside
// things, to the picture's right, rather than hiding behind them.
const Vector3 kSceneLightDirection = Vector3{-0.6f, -1.2f, 0.05f}.Normalized();
constexpr float kSceneShadowMargin = 1.5f;
constexpr float kSceneShadowMaxReach = 45.0f;  // how far from the camera shadows are drawn at most
// A character's blob: the patch its body (about 1.5 tall, 0.6 across) would shade under the key light, from
// behind its feet to where its head's shadow falls.
constexpr float kBlobAlong = 0.62f;   // half its length, the light's way over the floor
constexpr float kBlobAcross = 0.34f;  // half its width
constexpr float kBlobAhead = 0.30f;   // its middle's distance from the feet, the light's way
constexpr float kBlobLift = 0.015f;   // over the floor, against flicker
constexpr float kBlobStrength = 0.5f;  // the share of light it takes at its heart

// Rows of a 4 x 4 from three axes and offsets: row i = (axis_i, offset_i).
Matrix4 SceneRows(Vector3 a, float ta, Vector3 b, float tb, Vector3 c, float tc) {
    Matrix4 r;
    const Vector3 axes[3] = {a, b, c};
    const float offsets[3] = {ta, tb, tc};
    for (int row = 0; row < 3; ++row) {
        r.m[0 * 4 + row] = axes[row].x;
        r.m[1 * 4 + row] = axes[row].y;
        r.m[2 * 4 + row] = axes[row].z;
        r.m[3 * 4 + row] = offsets[row];
    }
    return r;
}

Matrix3x4 SceneTranslate(Vector3 v) {
    Matrix3x4 m;
    m.t = v;
    return m;
}

Matrix3x4 SceneRotate(Quaternion q) { return Matrix3x4::TRS({}, q, {1, 1, 1}); }

// How a character stands this frame, relative to its feet: the body squashes about the floor, the rest rides.
struct ScenePose {
    float lift = 0;
    float squash = 1;
    float lean = 0;   // degrees about x: forward positive
    float roll = 0;   // degrees about z
    float yaw = 0;    // degrees about y
    float raise = 0;  // degrees the held thing swings up about the shoulder
};

int SceneStateHash(const char* name) { return Animator::StringToHash(name); }

ScenePose ScenePoseOf(const Animator& animator) {
    static const int walk = SceneStateHash("Walk"), sit = SceneStateHash("Sit"),
                     drink = SceneStateHash("Drink"), dance = SceneStateHash("Dance");
    static const int danceBlend = SceneStateHash("DanceBlend"), behaviorBlend = SceneStateHash("BehaviorBlend");
    const float t = animator.stateTime();
    const int state = animator.stateHash();
    ScenePose pose;
    const bool carrying = animator.HasParameter(behaviorBlend) && animator.GetFloat(behaviorBlend) >= 0.5f;
    if (state == walk) {
        const float w = 9.0f;
        pose.lift = 0.07f * std::fabs(std::sin(w * t));
        pose.roll = 4.0f * std::sin(w * t);
        pose.lean = carrying ? -3.0f : 6.0f;
        pose.squash = 1.0f - 0.03f * std::cos(2 * w * t);
    } else if (state == sit || state == drink) {
        pose.lift = 0.42f;
        pose.squash = 0.68f;
        pose.lean = -4.0f;
        if (state == drink) {
            // Sip, hold, lower: a slow cycle with the bottle up at the mouth for a while.
            const float cycle = std::fmod(t, 3.0f);
            const float up = cycle < 0.6f ? cycle / 0.6f : (cycle < 1.8f ? 1.0f : (cycle < 2.4f ? (2.4f - cycle) / 0.6f : 0.0f));
            pose.raise = 70.0f * up * up * (3 - 2 * up);
            pose.lean = -4.0f - 6.0f * up;
        }
    } else if (state == dance) {
        const int which = animator.HasParameter(danceBlend)
                              ? ((static_cast<int>(animator.GetFloat(danceBlend)) % 4) + 4) % 4
                              : 0;
        const float w = 7.0f;
        switch (which) {
            case 0:  // hop
                pose.lift = 0.16f * std::fabs(std::sin(w * t));
                pose.squash = 1.0f - 0.1f * std::cos(2 * w * t);
                pose.raise = 60.0f + 40.0f * std::sin(2 * w * t);
                break;
            case 1:  // sway
                pose.roll = 14.0f * std::sin(0.5f * w * t);
                pose.lift = 0.04f * std::fabs(std::sin(w * t));
                pose.raise = 110.0f;
                break;
            case 2:  // spin
                pose.yaw = std::fmod(t * 200.0f, 360.0f);
                pose.lift = 0.06f * std::fabs(std::sin(w * t));
                pose.raise = 80.0f;
                break;
            default:  // twist and lean
                pose.lean = 12.0f * std::sin(0.5f * w * t);
                pose.yaw = 30.0f * std::sin(0.25f * w * t);
                pose.squash = 1.0f - 0.06f * std::fabs(std::sin(w * t));
                pose.raise = 40.0f + 50.0f * std::fabs(std::sin(0.5f * w * t));
                break;
        }
    } else {  // standing: breathing
        pose.squash = 1.0f + 0.015f * std::sin(2.2f * t);
    }
    return pose;
}

float SceneSquashLift(float squash, float height) { return (squash - 1.0f) * height; }

void SceneFillInstance(SceneInstance& out, const Matrix3x4& world, Color color, float receiveShadows, float emission) {
    const Vector3 cols[4] = {world.c0, world.c1, world.c2, world.t};
    float* dst[4] = {out.c0, out.c1, out.c2, out.t};
    for (int k = 0; k < 4; ++k) {
        dst[k][0] = cols[k].x;
        dst[k][1] = cols[k].y;
        dst[k][2] = cols[k].z;
    }
    out.color[0] = color.r;
    out.color[1] = color.g;
    out.color[2] = color.b;
    out.color[3] = color.a;
    out.extra[0] = receiveShadows;
    out.extra[1] = emission;
    out.extra[2] = 0;
    out.extra[3] = 0;
}

}  // namespace

SceneDrawList::SceneDrawList() = default;
SceneDrawList::~SceneDrawList() = default;

void SceneDrawList::Rescan(World& world) {
    entries_.clear();
    cameras_.clear();
    characters_.clear();
    for (Component* c : world.components()) {
        if (c->destroyed()) continue;
        if (typeid(*c) == typeid(Camera)) {
            cameras_.push_back(static_cast<Camera*>(c));
            continue;
        }
        if (typeid(*c) != typeid(MeshRenderer)) continue;
        Entry e;
        e.renderer = static_cast<MeshRenderer*>(c);
        e.part = static_cast<std::uint8_t>(e.renderer->part);
        // The nearest animator above (or on) the object makes it a piece of a character; an unset part is the
        // nearest ancestor renderer's.
        for (Transform* t = &e.renderer->transform(); t != nullptr; t = t->parent()) {
            GameObject& object = t->gameObject();
            if (e.silhouette == nullptr) e.silhouette = object.GetComponent<Silhouette>();
            if (e.animator != nullptr) continue;
            if (e.part == 0 && t != &e.renderer->transform()) {
                if (const MeshRenderer* above = object.GetComponent<MeshRenderer>()) e.part = static_cast<std::uint8_t>(above->part);
            }
            if (Animator* animator = object.GetComponent<Animator>()) {
                e.animator = animator;
                e.rigRoot = t;
            }
        }
        if (e.animator != nullptr && std::find(characters_.begin(), characters_.end(), e.animator) == characters_.end()) {
            characters_.push_back(e.animator);
        }
        entries_.push_back(e);
    }
    world_ = &world;
    hierarchyVersion_ = world.hierarchyVersion();
    componentCount_ = world.components().size();
}

void SceneDrawList::FindCamera(World&) {
    camera_ = nullptr;
    for (Camera* c : cameras_) {
        if (c->destroyed() || !c->isActiveAndEnabled() || c->orthographic) continue;
        if (camera_ == nullptr || c->depth < camera_->depth) camera_ = c;
    }
}

bool SceneDrawList::Place(const Entry& entry, Matrix3x4& out) const {
    const MeshRenderer& r = *entry.renderer;
    const Matrix3x4& objectWorld = r.transform().localToWorldMatrix();
    if (entry.animator == nullptr || !entry.animator->isActiveAndEnabled()) {
        out = objectWorld * r.LocalMatrix();
        return true;
    }
    const ScenePose pose = ScenePoseOf(*entry.animator);
    const Matrix3x4& root = entry.rigRoot->localToWorldMatrix();
    const Matrix3x4 inRoot = root.Inverse() * objectWorld;  // the piece's place relative to the feet
    const Quaternion turn = Quaternion::Euler(pose.lean, pose.yaw, pose.roll);
    Matrix3x4 motion = SceneTranslate({0, pose.lift, 0}) * SceneRotate(turn);
    const auto part = static_cast<MeshPart>(entry.part);
    if (part == MeshPart::Body) {
        Matrix3x4 squash;
        squash.c1 = {0, pose.squash, 0};
        motion = motion * squash;
    } else {
        // Riding on the squashed body: shifted by what the squash took off below it.
        motion = motion * SceneTranslate({0, SceneSquashLift(pose.squash, inRoot.t.y), 0});
        if (part == MeshPart::Held && pose.raise != 0) {
            // Swings up about the shoulder, which is level with the held thing, over the body's middle.
            const Vector3 shoulder{inRoot.t.x, inRoot.t.y, 0};
            motion = motion * SceneTranslate(shoulder) * SceneRotate(Quaternion::AngleAxis(-pose.raise, Vector3::Right())) *
                     SceneTranslate(-shoulder);
        }
    }
    out = root * motion * inRoot * r.LocalMatrix();
    return true;
}

void SceneDrawList::Build(World& world, int width, int height) {
    // Every addition changes the hierarchy's version; a destruction may not, but always shrinks the components.
    if (&world != world_ || world.hierarchyVersion() != hierarchyVersion_ ||
        world.components().size() != componentCount_) {
        Rescan(world);
    }
    FindCamera(world);

    // Place every shown piece and count it into its bucket (mesh x shadow casting).
    pending_.clear();
    std::fill(bucketCounts_.begin(), bucketCounts_.end(), 0);
    bool any = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.renderer->isActiveAndEnabled()) continue;
        const MeshKey key = MakeMeshKey(e.renderer->primitive, e.renderer->shading, e.renderer->bevel);
        if (e.mesh < 0 || !(key == e.key)) {
            e.key = key;
            e.mesh = meshes_.IndexOf(key);
        }
        Pending p;
        if (!Place(e, p.world)) continue;
        p.entry = static_cast<int>(i);
        p.bucket = e.mesh * 2 + (e.renderer->castShadows ? 1 : 0);
        if (static_cast<std::size_t>(p.bucket) >= bucketCounts_.size()) bucketCounts_.resize(static_cast<std::size_t>(p.bucket) + 1, 0);
        ++bucketCounts_[static_cast<std::size_t>(p.bucket)];
        pending_.push_back(p);
        const Vector3 at = p.world.t;
        if (!any) {
            sceneMin_ = sceneMax_ = at;
            any = true;
        } else {
            sceneMin_ = {std::min(sceneMin_.x, at.x), std::min(sceneMin_.y, at.y), std::min(sceneMin_.z, at.z)};
            sceneMax_ = {std::max(sceneMax_.x, at.x), std::max(sceneMax_.y, at.y), std::max(sceneMax_.z, at.z)};
        }
    }
    if (!any) sceneMin_ = sceneMax_ = {};

    // Batches in bucket order; each bucket's first slot, then the instances dropped into place.
    batches_.clear();
    int next = 0;
    for (std::size_t b = 0; b < bucketCounts_.size(); ++b) {
        const int count = bucketCounts_[b];
        if (count == 0) continue;
        SceneBatch batch;
        batch.mesh = static_cast<int>(b / 2);
        batch.castShadows = (b % 2) == 1;
        batch.first = next;
        batch.count = count;
        batches_.push_back(batch);
        bucketCounts_[b] = next;  // from here on: the bucket's next free slot
        next += count;
    }
    // The marked characters' pieces, few, again after the rest, by mesh.
    silhouettePending_.clear();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Silhouette* mark = entries_[static_cast<std::size_t>(pending_[i].entry)].silhouette;
        if (mark != nullptr && mark->enabled()) silhouettePending_.push_back(i);
    }
    std::sort(silhouettePending_.begin(), silhouettePending_.end(), [this](std::size_t a, std::size_t b) {
        const int ma = entries_[static_cast<std::size_t>(pending_[a].entry)].mesh;
        const int mb = entries_[static_cast<std::size_t>(pending_[b].entry)].mesh;
        return ma != mb ? ma < mb : a < b;
    });
    instances_.resize(pending_.size() + silhouettePending_.size());
    for (const Pending& p : pending_) {
        SceneInstance& out = instances_[static_cast<std::size_t>(bucketCounts_[static_cast<std::size_t>(p.bucket)]++)];
        const MeshRenderer& r = *entries_[static_cast<std::size_t>(p.entry)].renderer;
        SceneFillInstance(out, p.world, r.color, r.receiveShadows ? 1.0f : 0.0f, r.emission);
    }
    silhouetteBatches_.clear();
    for (std::size_t k = 0; k < silhouettePending_.size(); ++k) {
        const Pending& p = pending_[silhouettePending_[k]];
        const Entry& e = entries_[static_cast<std::size_t>(p.entry)];
        const int slot = static_cast<int>(pending_.size() + k);
        SceneFillInstance(instances_[static_cast<std::size_t>(slot)], p.world, e.silhouette->color, 0, 0);
        if (silhouetteBatches_.empty() || silhouetteBatches_.back().mesh != e.mesh) {
            SceneBatch batch;
            batch.mesh = e.mesh;
            batch.castShadows = false;
            batch.first = slot;
            silhouetteBatches_.push_back(batch);
        }
        ++silhouetteBatches_.back().count;
    }
    AddBlobs();
    ComputeView(width, height);
}

void SceneDrawList::AddBlobs() {
    blobBatches_.clear();
    if (!blobShadows_) return;
    Vector3 ground{kSceneLightDirection.x, 0, kSceneLightDirection.z};
    ground = ground.Normalized();
    const Vector3 side{-ground.z, 0, ground.x};
    SceneBatch batch;
    batch.mesh = meshes_.IndexOf(MakeMeshKey(MeshPrimitive::Plane, MeshShading::Flat, 0));
    batch.castShadows = false;
    batch.first = static_cast<int>(instances_.size());
    for (const Animator* character : characters_) {
        if (character->destroyed() || !character->isActiveAndEnabled()) continue;
        const Vector3 feet = character->transform().position();
        Matrix3x4 place;
        place.c0 = ground * (2 * kBlobAlong);
        place.c1 = Vector3::Up();
        place.c2 = side * (2 * kBlobAcross);
        place.t = Vector3{feet.x, kBlobLift, feet.z} + ground * kBlobAhead;
        instances_.emplace_back();
        SceneFillInstance(instances_.back(), place, Color{0, 0, 0, kBlobStrength}, 0, 0);
        ++batch.count;
    }
    if (batch.count > 0) blobBatches_.push_back(batch);
}

void SceneDrawList::ComputeView(int width, int height) {
    view_.hasCamera = camera_ != nullptr;
    view_.lightDirection = kSceneLightDirection;
    if (camera_ == nullptr) return;
    const Transform& t = camera_->transform();
    const Quaternion q = t.rotation();
    const Vector3 right = q * Vector3::Right(), up = q * Vector3::Up(), forward = q * Vector3::Forward();
    const Vector3 eye = t.position();
    view_.cameraPosition = eye;
    const Matrix4 view = SceneRows(right, -Vector3::Dot(right, eye), up, -Vector3::Dot(up, eye), forward,
                                   -Vector3::Dot(forward, eye));
    const float w = static_cast<float>(width) * camera_->rect.width, h = static_cast<float>(height) * camera_->rect.height;
    const float aspect = h > 0 ? w / h : 1.0f;
    const float n = camera_->nearClipPlane, f = camera_->farClipPlane;
    const float tanHalf = std::tan(camera_->fieldOfView * 0.5f * math::kDeg2Rad);
    Matrix4 projection;
    projection.m[0] = 1.0f / (tanHalf * aspect);
    projection.m[5] = 1.0f / tanHalf;
    projection.m[10] = (f + n) / (f - n);
    projection.m[11] = 1;
    projection.m[14] = -2 * f * n / (f - n);
    projection.m[15] = 0;
    view_.viewProjection = projection * view;

    // The shadow map covers the floor the camera sees (within the scene), and every caster in the scene's height.
    const Vector3 d = kSceneLightDirection;
    const Vector3 lr = Vector3::Cross(Vector3::Up(), d).Normalized();
    const Vector3 lu = Vector3::Cross(d, lr);
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    const Vector3 lo = sceneMin_ - Vector3{kSceneShadowMargin, 0.2f, kSceneShadowMargin};
    const Vector3 hi = sceneMax_ + Vector3{kSceneShadowMargin, 0.5f, kSceneShadowMargin};
    for (int k = 0; k < 4; ++k) {
        const Vector3 ray = forward + right * (sx[k] * tanHalf * aspect) + up * (sy[k] * tanHalf);
        float reach = kSceneShadowMaxReach;
        if (ray.y < -1e-4f) reach = std::min(reach, -eye.y / ray.y);
        Vector3 ground = eye + ray * reach;
        ground.x = math::Clamp(ground.x, lo.x, hi.x);
        ground.z = math::Clamp(ground.z, lo.z, hi.z);
        for (float y : {0.0f, hi.y}) {
            const Vector3 p{ground.x, y, ground.z};
            const float px = Vector3::Dot(lr, p), py = Vector3::Dot(lu, p);
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
    }
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
        const float pz = Vector3::Dot(d, p);
        minZ = std::min(minZ, pz), maxZ = std::max(maxZ, pz);
    }
    minX -= kSceneShadowMargin, maxX += kSceneShadowMargin, minY -= kSceneShadowMargin, maxY += kSceneShadowMargin;
    // Whole texels of the map keep the shadows' edges still while the camera glides.
    const float extent = std::max(maxX - minX, maxY - minY);
    const float texel = extent / static_cast<float>(shadowMapSize_);
    const float cx = std::round((minX + maxX) * 0.5f / texel) * texel, cy = std::round((minY + maxY) * 0.5f / texel) * texel;
    const float half = extent * 0.5f;
    const float depth = std::max(maxZ - minZ, 0.01f);
    view_.lightViewProjection = SceneRows(lr / half, -cx / half, lu / half, -cy / half, d * (2.0f / depth),
                                          -2.0f * minZ / depth - 1.0f);
}

}  // namespace platform
