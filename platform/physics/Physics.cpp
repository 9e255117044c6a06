// Collider bookkeeping in creation order, layer bits and the exact sphere tests.
#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/core/EngineContext.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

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

// One layer's colliders (creation order) in a uniform grid over x and z. Cell coordinates are clamped to the
// grid, so a collider outside the area it was built over sits in the border cells and is still found.
struct PhysicsLayerIndex {
    enum class Shape : unsigned char { Box, Sphere, Other };
    // One cache line: a move of its transform reads and writes nothing else.
    struct alignas(64) Entry {
        Vector3 lo, hi;  // world box, padded a little so that touching is never missed
        // The exact box around the world translation it was read at, while the transform's axes stay the same
        // (only translations since): a move then shifts it without reading the collider again.
        Vector3 relativeLo, relativeHi;
        std::uint32_t axesVersion = 0;
        std::int16_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cells it is in (a grid has at most 64 a side)
        Shape shape = Shape::Other;
    };
    static_assert(sizeof(Entry) == 64);
    std::vector<Collider*> members;
    std::vector<std::uint64_t> creation;     // the members' creation indices, never reused, to match a rebuild's
    std::vector<const Transform*> transforms;  // the members' transforms, compared by address only
    std::vector<Entry> entries;
    std::vector<Entry> scratch;
    std::vector<std::vector<std::uint32_t>> cells;
    std::vector<std::uint32_t> stamps;
    std::uint32_t stamp = 0;
    float originX = 0, originZ = 0, inverseCell = 1;
    float extentHiX = 0, extentHiZ = 0;  // the far edges of the area the grid was laid over
    int columns = 0, rows = 0;
    // Boxes filed outside that area since the grid was laid; once they are many, it is laid anew.
    std::size_t strays = 0;
};

// Which layer entry a watched transform's collider is, grouped by transform; each transform knows its first slot.
struct PhysicsWatch {
    const Transform* transform;
    std::uint32_t layer;
    std::uint32_t index;
};

struct PhysicsMove {
    const Transform* transform;  // compared by address only: it may be gone
    std::uint32_t slot;
};

// The layer names and the colliders of one game.
struct PhysicsState {
    LayerTable layers;
    // Creation order: every collider gets the next index, and the list stays sorted by it.
    std::vector<Collider*> colliders;
    std::uint64_t nextCreationIndex = 1;
    std::uint64_t registryVersion = 0;  // changes whenever a collider comes or goes
    PhysicsLayerBuckets buckets;
    std::vector<Collider*> results;
    std::array<PhysicsLayerIndex, 32> index;
    std::vector<PhysicsWatch> watches;
    std::vector<PhysicsMove> moved;  // reported since the last query
    std::vector<const Transform*> movedSorted;
    std::vector<std::uint32_t> candidates;
    bool indexValid = false;
};
PLATFORM_DEFINE_ENGINE_STATE(PhysicsState)

namespace {

PhysicsState& CurrentPhysics() { return EngineContext::Current().physics(); }
// The current world's layer change count; colliders live in a world, so without one there is nothing to index.
std::uint64_t LayerChanges() {
    const World* world = EngineContext::Current().world();
    return world != nullptr ? world->layerChanges() : 0;
}
LayerTable& Layers() { return CurrentPhysics().layers; }
std::vector<Collider*>& Registry() { return CurrentPhysics().colliders; }

float MaxAbs(Vector3 v) {
    const float x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
    return x > y ? (x > z ? x : z) : (y > z ? y : z);
}

// The collider's world box: exact for boxes and spheres, then padded by a hair for rounding.
PhysicsLayerIndex::Shape PhysicsShapeOf(const Collider& collider) {
    if (dynamic_cast<const BoxCollider*>(&collider) != nullptr) return PhysicsLayerIndex::Shape::Box;
    if (dynamic_cast<const SphereCollider*>(&collider) != nullptr) return PhysicsLayerIndex::Shape::Sphere;
    return PhysicsLayerIndex::Shape::Other;
}

void PhysicsBounds(const Collider& collider, const Transform& t, PhysicsLayerIndex::Entry& entry) {
    const Matrix3x4& m = t.localToWorldMatrix();
    const Vector3 c = m.MultiplyPoint(collider.center);
    Vector3 half;
    if (entry.shape == PhysicsLayerIndex::Shape::Box) {
        const auto* box = static_cast<const BoxCollider*>(&collider);
        const Vector3 h{std::fabs(box->size.x) * 0.5f, std::fabs(box->size.y) * 0.5f, std::fabs(box->size.z) * 0.5f};
        half = {std::fabs(m.c0.x) * h.x + std::fabs(m.c1.x) * h.y + std::fabs(m.c2.x) * h.z,
                std::fabs(m.c0.y) * h.x + std::fabs(m.c1.y) * h.y + std::fabs(m.c2.y) * h.z,
                std::fabs(m.c0.z) * h.x + std::fabs(m.c1.z) * h.y + std::fabs(m.c2.z) * h.z};
    } else if (entry.shape == PhysicsLayerIndex::Shape::Sphere) {
        const auto* sphere = static_cast<const SphereCollider*>(&collider);
        const float r = std::fabs(sphere->radius) * MaxAbs(t.lossyScale());
        half = {r, r, r};
    } else {
        const float huge = 1e30f;
        half = {huge, huge, huge};
    }
    const float pad = 1e-4f + 1e-4f * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z) + half.x + half.y + half.z);
    half += Vector3{pad, pad, pad};
    entry.lo = c - half;
    entry.hi = c + half;
    entry.relativeLo = entry.lo - m.t;
    entry.relativeHi = entry.hi - m.t;
    entry.axesVersion = PhysicsIndexAccess::AxesVersion(t);
}

int PhysicsCell(float value, float origin, float inverseCell, int count) {
    const float f = (value - origin) * inverseCell;
    if (!(f > 0)) return 0;  // NaN too
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(f);
}

void PhysicsInsert(PhysicsLayerIndex& layer, std::uint32_t i) {
    PhysicsLayerIndex::Entry& e = layer.entries[i];
    // Filed in a border cell by clamping: a grid laid while its members stood together (the guests at the door)
    // would end up holding them all in a few cells.
    if (e.lo.x < layer.originX || e.lo.z < layer.originZ || e.hi.x > layer.extentHiX || e.hi.z > layer.extentHiZ) {
        ++layer.strays;
    }
    e.x0 = static_cast<std::int16_t>(PhysicsCell(e.lo.x, layer.originX, layer.inverseCell, layer.columns));
    e.x1 = static_cast<std::int16_t>(PhysicsCell(e.hi.x, layer.originX, layer.inverseCell, layer.columns));
    e.z0 = static_cast<std::int16_t>(PhysicsCell(e.lo.z, layer.originZ, layer.inverseCell, layer.rows));
    e.z1 = static_cast<std::int16_t>(PhysicsCell(e.hi.z, layer.originZ, layer.inverseCell, layer.rows));
    for (int z = e.z0; z <= e.z1; ++z)
        for (int x = e.x0; x <= e.x1; ++x) layer.cells[static_cast<std::size_t>(z * layer.columns + x)].push_back(i);
}

void PhysicsErase(PhysicsLayerIndex& layer, std::uint32_t i) {
    const PhysicsLayerIndex::Entry& e = layer.entries[i];
    for (int z = e.z0; z <= e.z1; ++z) {
        for (int x = e.x0; x <= e.x1; ++x) {
            auto& cell = layer.cells[static_cast<std::size_t>(z * layer.columns + x)];
            auto it = std::find(cell.begin(), cell.end(), i);
            if (it != cell.end()) {
                *it = cell.back();
                cell.pop_back();
            }
        }
    }
}

// A moved collider's new exact box (nowLo, nowHi): it is kept in a box with some room around it, so small steps inside
// that change nothing; a step out of it gets a new roomy box and, when that spans other cells, new cells.
void PhysicsPlace(PhysicsLayerIndex& layer, std::uint32_t index, Vector3 nowLo, Vector3 nowHi) {
    PhysicsLayerIndex::Entry& entry = layer.entries[index];
    if (nowLo.x >= entry.lo.x && nowLo.y >= entry.lo.y && nowLo.z >= entry.lo.z && nowHi.x <= entry.hi.x &&
        nowHi.y <= entry.hi.y && nowHi.z <= entry.hi.z)
        return;
    constexpr float kRoom = 1.0f;
    const Vector3 lo = nowLo - Vector3{kRoom, kRoom, kRoom};
    const Vector3 hi = nowHi + Vector3{kRoom, kRoom, kRoom};
    const int x0 = PhysicsCell(lo.x, layer.originX, layer.inverseCell, layer.columns);
    const int x1 = PhysicsCell(hi.x, layer.originX, layer.inverseCell, layer.columns);
    const int z0 = PhysicsCell(lo.z, layer.originZ, layer.inverseCell, layer.rows);
    const int z1 = PhysicsCell(hi.z, layer.originZ, layer.inverseCell, layer.rows);
    if (x0 == entry.x0 && x1 == entry.x1 && z0 == entry.z0 && z1 == entry.z1) {
        entry.lo = lo;
        entry.hi = hi;
        return;
    }
    PhysicsErase(layer, index);
    entry.lo = lo;
    entry.hi = hi;
    PhysicsInsert(layer, index);
}

// The translations at which every grid box of the transform still holds its exact box, so that placing it there
// would change nothing (see PhysicsPlace): t + relativeLo >= lo and t + relativeHi <= hi on each axis. Shrunk by far
// more than the rounding of the subtractions, so a translation inside passes those float tests too (rounding is
// monotonic and lo, hi are floats). Only while the transform's axes are those its entries were read with.
void PhysicsUpdateRoom(PhysicsState& physics, std::size_t first, Transform& transform) {
    // Only a root's moves take the room (a child's go through its parent), and becoming a root clears it.
    if (transform.parent() != nullptr) {
        PhysicsIndexAccess::SetRoom(transform, false, {}, {});
        return;
    }
    bool valid = true;
    Vector3 lo{-1e30f, -1e30f, -1e30f}, hi{1e30f, 1e30f, 1e30f};
    auto margin = [](float a, float b) { return 1e-5f * (1.0f + std::fabs(a) + std::fabs(b)); };
    for (std::size_t w = first; w < physics.watches.size() && physics.watches[w].transform == &transform; ++w) {
        const PhysicsWatch& watch = physics.watches[w];
        const PhysicsLayerIndex::Entry& e = physics.index[watch.layer].entries[watch.index];
        if (e.axesVersion != PhysicsIndexAccess::AxesVersion(transform)) valid = false;
        lo.x = std::max(lo.x, e.lo.x - e.relativeLo.x + margin(e.lo.x, e.relativeLo.x));
        lo.y = std::max(lo.y, e.lo.y - e.relativeLo.y + margin(e.lo.y, e.relativeLo.y));
        lo.z = std::max(lo.z, e.lo.z - e.relativeLo.z + margin(e.lo.z, e.relativeLo.z));
        hi.x = std::min(hi.x, e.hi.x - e.relativeHi.x - margin(e.hi.x, e.relativeHi.x));
        hi.y = std::min(hi.y, e.hi.y - e.relativeHi.y - margin(e.hi.y, e.relativeHi.y));
        hi.z = std::min(hi.z, e.hi.z - e.relativeHi.z - margin(e.hi.z, e.relativeHi.z));
    }
    // Boundless boxes (or ones at the float range's end) are left to the full path.
    if (!(lo.x > -1e29f && lo.y > -1e29f && lo.z > -1e29f && hi.x < 1e29f && hi.y < 1e29f && hi.z < 1e29f)) valid = false;
    PhysicsIndexAccess::SetRoom(transform, valid, lo, hi);
}

void PhysicsGrid(PhysicsLayerIndex& layer);

// Rebuilds a layer for its new members; the world boxes of members it had before and that did not move since
// (moved is sorted) are kept, the others read.
void PhysicsBuildLayer(PhysicsLayerIndex& layer, const std::vector<Collider*>& members,
                       const std::vector<const Transform*>& moved) {
    layer.scratch.clear();
    std::size_t old = 0;
    for (Collider* collider : members) {
        while (old < layer.creation.size() && layer.creation[old] < collider->creationIndex()) ++old;
        const bool kept = old < layer.creation.size() && layer.creation[old] == collider->creationIndex() &&
                          !std::binary_search(moved.begin(), moved.end(), layer.transforms[old]);
        if (kept) {
            layer.scratch.push_back(layer.entries[old]);
        } else {
            layer.scratch.emplace_back();
            layer.scratch.back().shape = PhysicsShapeOf(*collider);
            PhysicsBounds(*collider, collider->transform(), layer.scratch.back());
        }
    }
    layer.entries.swap(layer.scratch);
    layer.members = members;
    layer.creation.clear();
    layer.transforms.clear();
    for (Collider* collider : members) {
        layer.creation.push_back(collider->creationIndex());
        layer.transforms.push_back(&collider->transform());
    }
    layer.stamps.assign(members.size(), 0);
    layer.stamp = 0;
    PhysicsGrid(layer);
}

// Lays the layer's grid over where its members' boxes are now and files every member in it.
void PhysicsGrid(PhysicsLayerIndex& layer) {
    for (auto& cell : layer.cells) cell.clear();
    layer.strays = 0;
    if (layer.entries.empty()) return;
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f, sizes = 0;
    int finite = 0;
    for (const auto& e : layer.entries) {
        const float w = std::max(e.hi.x - e.lo.x, e.hi.z - e.lo.z);
        if (!(w < 1e6f)) continue;  // boundless: the border cells take it
        minX = std::min(minX, e.lo.x);
        minZ = std::min(minZ, e.lo.z);
        maxX = std::max(maxX, e.hi.x);
        maxZ = std::max(maxZ, e.hi.z);
        sizes += w;
        ++finite;
    }
    if (finite == 0) minX = minZ = maxX = maxZ = 0;
    // Cells about twice a typical collider, at most 64 a side.
    const float extent = std::max({maxX - minX, maxZ - minZ, 1e-3f});
    const float typical = finite > 0 ? sizes / static_cast<float>(finite) : extent;
    const float cell = std::max({typical * 2, extent / 64, 1e-3f});
    layer.originX = minX;
    layer.originZ = minZ;
    layer.inverseCell = 1 / cell;
    layer.columns = std::clamp(static_cast<int>((maxX - minX) / cell) + 1, 1, 64);
    layer.rows = std::clamp(static_cast<int>((maxZ - minZ) / cell) + 1, 1, 64);
    const std::size_t count = static_cast<std::size_t>(layer.columns * layer.rows);
    if (layer.cells.size() < count) layer.cells.resize(count);
    layer.extentHiX = layer.originX + static_cast<float>(layer.columns) * cell;
    layer.extentHiZ = layer.originZ + static_cast<float>(layer.rows) * cell;
    for (std::uint32_t i = 0; i < layer.entries.size(); ++i) PhysicsInsert(layer, i);
    layer.strays = 0;
}

// The index, brought up to date: rebuilt when colliders came, went or changed layers (or were asked to be read
// again), otherwise the moved ones are placed anew.
PhysicsState& FreshIndex() {
    PhysicsState& physics = CurrentPhysics();
    PhysicsLayerBuckets& buckets = physics.buckets;
    if (!physics.indexValid || buckets.registryVersion != physics.registryVersion ||
        buckets.layerChanges != LayerChanges()) {
        for (auto& list : buckets.lists) list.clear();
        for (Collider* collider : physics.colliders) {
            const std::uint32_t bit = collider->layerBit();
            if (bit != 0) buckets.lists[static_cast<std::size_t>(std::countr_zero(bit))].push_back(collider);
        }
        buckets.registryVersion = physics.registryVersion;
        buckets.layerChanges = LayerChanges();
        // Reported moves may name transforms gone since: compared by address only, never read.
        if (!physics.indexValid) {
            for (auto& layer : physics.index) layer.creation.clear();  // nothing kept
        }
        physics.movedSorted.clear();
        for (const PhysicsMove& move : physics.moved) physics.movedSorted.push_back(move.transform);
        std::sort(physics.movedSorted.begin(), physics.movedSorted.end());
        physics.watches.clear();
        for (std::size_t layer = 0; layer < buckets.lists.size(); ++layer) {
            const auto& members = buckets.lists[layer];
            if (members.empty() && physics.index[layer].members.empty()) continue;
            PhysicsBuildLayer(physics.index[layer], members, physics.movedSorted);
            for (std::uint32_t i = 0; i < members.size(); ++i)
                physics.watches.push_back({&members[i]->transform(), static_cast<std::uint32_t>(layer), i});
        }
        physics.moved.clear();
        std::stable_sort(physics.watches.begin(), physics.watches.end(),
                         [](const PhysicsWatch& a, const PhysicsWatch& b) { return a.transform < b.transform; });
        // Every indexed transform is read now: the next move of each is reported again.
        for (std::uint32_t slot = 0; slot < physics.watches.size(); ++slot) {
            if (slot > 0 && physics.watches[slot - 1].transform == physics.watches[slot].transform) continue;
            Transform& watched = const_cast<Transform&>(*physics.watches[slot].transform);
            PhysicsIndexAccess::Watch(watched, slot);
            PhysicsUpdateRoom(physics, slot, watched);
        }
        physics.indexValid = true;
        return physics;
    }
    if (physics.moved.empty()) return physics;
    for (const PhysicsMove& move : physics.moved) {
        const std::size_t first = move.slot;
        if (first >= physics.watches.size() || physics.watches[first].transform != move.transform) continue;
        PhysicsIndexAccess::Watch(const_cast<Transform&>(*move.transform), move.slot);
        for (std::size_t w = first; w < physics.watches.size() && physics.watches[w].transform == move.transform;
             ++w) {
            const PhysicsWatch& watch = physics.watches[w];
            PhysicsLayerIndex& layer = physics.index[watch.layer];
            PhysicsLayerIndex::Entry& entry = layer.entries[watch.index];
            PhysicsLayerIndex::Entry now = entry;
            const Transform& moved = *move.transform;
            if (PhysicsIndexAccess::AxesVersion(moved) == entry.axesVersion) {
                // Translated only: the same box, where the translation is now (padding covers the rounding).
                const Vector3 t = moved.localToWorldMatrix().t;
                now.lo = t + entry.relativeLo;
                now.hi = t + entry.relativeHi;
            } else {
                PhysicsBounds(*layer.members[watch.index], moved, now);
                entry.relativeLo = now.relativeLo;
                entry.relativeHi = now.relativeHi;
                entry.axesVersion = now.axesVersion;
            }
            PhysicsPlace(layer, watch.index, now.lo, now.hi);
        }
        PhysicsUpdateRoom(physics, first, const_cast<Transform&>(*move.transform));
    }
    physics.moved.clear();
    return physics;
}

std::vector<Collider*>& ResultBuffer() { return CurrentPhysics().results; }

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
    PhysicsState& physics = FreshIndex();
    const float reach = std::max(radius, 0.0f);
    const Vector3 lo{center.x - reach, center.y - reach, center.z - reach};
    const Vector3 hi{center.x + reach, center.y + reach, center.z + reach};
    std::vector<std::uint32_t>& candidates = physics.candidates;
    int layersHit = 0;
    for (std::uint32_t rest = layerMask; rest != 0; rest &= rest - 1) {
        PhysicsLayerIndex& layer = physics.index[static_cast<std::size_t>(std::countr_zero(rest))];
        if (layer.members.empty()) continue;
        // Only where candidates are found changes, never which: the exact test decides.
        if (layer.strays > layer.members.size() / 4 + 8) PhysicsGrid(layer);
        if (++layer.stamp == 0) {  // wrapped: every mark is stale
            std::fill(layer.stamps.begin(), layer.stamps.end(), 0u);
            layer.stamp = 1;
        }
        const int x0 = PhysicsCell(lo.x, layer.originX, layer.inverseCell, layer.columns);
        const int x1 = PhysicsCell(hi.x, layer.originX, layer.inverseCell, layer.columns);
        const int z0 = PhysicsCell(lo.z, layer.originZ, layer.inverseCell, layer.rows);
        const int z1 = PhysicsCell(hi.z, layer.originZ, layer.inverseCell, layer.rows);
        candidates.clear();
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                for (std::uint32_t i : layer.cells[static_cast<std::size_t>(z * layer.columns + x)]) {
                    if (layer.stamps[i] == layer.stamp) continue;
                    layer.stamps[i] = layer.stamp;
                    const PhysicsLayerIndex::Entry& e = layer.entries[i];
                    if (e.lo.x > hi.x || e.hi.x < lo.x || e.lo.y > hi.y || e.hi.y < lo.y || e.lo.z > hi.z ||
                        e.hi.z < lo.z)
                        continue;
                    candidates.push_back(i);
                }
            }
        }
        std::sort(candidates.begin(), candidates.end());
        const std::size_t before = results.size();
        for (std::uint32_t i : candidates) {
            Collider* collider = layer.members[i];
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

void Physics::SyncColliders() { CurrentPhysics().indexValid = false; }

void PhysicsIndexAccess::Moved(Transform& transform) {
    if (transform.moveNoted_) return;
    transform.moveNoted_ = true;
    CurrentPhysics().moved.push_back({&transform, transform.colliderSlot_});
}

void PhysicsIndexAccess::Translated(Transform& transform) {
    // Placed at once while the transform is at hand: a clean root whose axes are as they were when read. Anything
    // else (an index to be rebuilt, turned axes) waits for the next query.
    if (transform.moveNoted_) return;
    PhysicsState& physics = CurrentPhysics();
    const std::size_t first = transform.colliderSlot_;
    if (!physics.indexValid || physics.buckets.registryVersion != physics.registryVersion ||
        physics.buckets.layerChanges != LayerChanges() || first >= physics.watches.size() ||
        physics.watches[first].transform != &transform) {
        Moved(transform);
        return;
    }
    const Vector3 t = transform.world_.t;
    for (std::size_t w = first; w < physics.watches.size() && physics.watches[w].transform == &transform; ++w) {
        const PhysicsWatch& watch = physics.watches[w];
        PhysicsLayerIndex& layer = physics.index[watch.layer];
        const PhysicsLayerIndex::Entry& entry = layer.entries[watch.index];
        if (entry.axesVersion != transform.axesVersion_) {
            Moved(transform);
            return;
        }
        PhysicsPlace(layer, watch.index, t + entry.relativeLo, t + entry.relativeHi);
    }
    PhysicsUpdateRoom(physics, first, transform);
}

std::uint32_t PhysicsIndexAccess::AxesVersion(const Transform& transform) { return transform.axesVersion_; }

void PhysicsIndexAccess::SetRoom(Transform& transform, bool valid, Vector3 lo, Vector3 hi) {
    transform.colliderRoom_ = valid;
    transform.colliderRoomLo_ = lo;
    transform.colliderRoomHi_ = hi;
}

void PhysicsIndexAccess::Watch(Transform& transform, std::uint32_t slot) {
    // Read back now (its world matrix is fresh), so the next move reports again.
    transform.colliderWatch_ = true;
    transform.colliderSlot_ = slot;
    transform.moveNoted_ = false;
}

}  // namespace platform
