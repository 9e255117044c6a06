// Scenes and templates from JSON: builds object trees, binds component fields, resolves references by path.
//
// A scene file is {"objects": [ <object>, ... ]}; a template file is one <object>:
//   <object> = {
//     "name": "Seat1",                 required
//     "active": true,                  default true
//     "layer": "Default",  "tag": "Untagged",
//     "position": [x, y, z],           local, default [0, 0, 0]
//     "rotation": [ex, ey, ez],        local Euler degrees, default [0, 0, 0]
//     "scale": [x, y, z],              local, default [1, 1, 1]
//     "components": [ {"type": "TypeName", "enabled": true, <field>: <value>, ...}, ... ],
//     "children": [ <object>, ... ]
//   }
// Field values: numbers, booleans, strings, [x, y] / [x, y, z] vectors, rotations as [ex, ey, ez] degrees,
// colours as [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)", arrays of those. A reference is a path string
// (null for none): in a scene, from a root object ("Bar/Seats/Seat1"); in a template, relative to the
// template's root ("" or "." for the root itself, "Canvas/wineImg" for a child); a leading '/' names a path
// from a root object of the world in both.
//
// Objects nest at most 64 levels below a root. Bad data never half-loads: the first problem fails the whole load
// with "<file>: <place>: <problem>", logged at error level, and everything built so far is removed without running
// any hook. After a successful load every new component wakes in creation order (Awake), then the active ones get
// OnEnable.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

namespace platform {

class GameObject;
class Transform;

// One object tree kept as data; World::Instantiate makes independent copies of it.
class Template {
public:
    Template(std::string source, nlohmann::ordered_json data);

    const std::string& source() const { return source_; }  // the file it came from, for error texts
    const nlohmann::ordered_json& data() const { return data_; }
    const std::string& name() const { return name_; }

    // Parses template text; nullptr and an error text if it is not JSON or not an object with a "name".
    [[nodiscard]] static std::shared_ptr<const Template> Parse(std::string source, std::string_view text,
                                                               std::string* error);

private:
    std::string source_;
    nlohmann::ordered_json data_;
    std::string name_;
};

class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(world) {}

    [[nodiscard]] LoadResult LoadScene(const nlohmann::ordered_json& scene, std::string_view source);
    // Reads a scene resource ("Scenes/Main") through Resources, then loads it.
    [[nodiscard]] LoadResult LoadSceneResource(std::string_view resourcePath);

    struct Placement {
        Transform* parent = nullptr;
        bool worldPositionStays = false;
        bool hasPose = false;  // position and rotation below are world values replacing the template's
        Vector3 position{};
        Quaternion rotation{};
    };
    // The new root, or nullptr with *error set.
    GameObject* Instantiate(const Template& source, const Placement& placement, std::string* error);

private:
    // One load: the objects made so far, pending references, the first error. Node is the tree it reads: the
    // general JSON type or the scene files' compact one.
    template <typename Node>
    class Builder;

    template <typename Node>
    [[nodiscard]] LoadResult LoadTree(const Node& scene, std::string_view source);

    // The loader's way into the world's and objects' internals, for Builder.
    static GameObject& NewObject(World& world, std::string name, Transform* parent);
    static Component& AttachAsleep(GameObject& object, std::unique_ptr<Component> component);
    static void Discard(World& world, GameObject& root);
    static void WakeAll(World& world, const std::vector<Component*>& components);

    World& world_;
};

}  // namespace platform
