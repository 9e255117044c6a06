// Building object trees from scene and template JSON, with all-or-nothing loads and references by path.
#include "platform/scene/SceneLoader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <typeindex>

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneDocument.h"
#include "platform/scene/Transform.h"

namespace platform {

using Json = nlohmann::ordered_json;

namespace {

// Appended piece by piece: GCC 12 at -O3 reads `"\"" + std::string(text)` as a memcpy of impossible size and
// warns (-Wstringop-overflow), which -Werror would make fatal.
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// The loader reads either tree through these: the general JSON type (scenes given as JSON, templates) or the
// compact one (scene files).
std::string_view TextOf(const Json& j) { return j.get_ref<const std::string&>(); }
std::string_view TextOf(const SceneValue& j) { return j.string(); }
double NumberOf(const Json& j) { return j.get<double>(); }
double NumberOf(const SceneValue& j) { return j.number(); }
std::int64_t SignedOf(const Json& j) { return j.get<std::int64_t>(); }
std::int64_t SignedOf(const SceneValue& j) { return j.integer(); }
std::uint64_t UnsignedOf(const Json& j) { return j.get<std::uint64_t>(); }
std::uint64_t UnsignedOf(const SceneValue& j) { return j.unsignedInteger(); }
bool BooleanOf(const Json& j) { return j.get<bool>(); }
bool BooleanOf(const SceneValue& j) { return j.boolean(); }
Json CopyOf(const Json& j) { return j; }
Json CopyOf(const SceneValue& j) { return j.ToJson(); }

const Json* MemberOf(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() == key) return &*it;
    return nullptr;
}
const SceneValue* MemberOf(const SceneValue& object, std::string_view key) { return object.Find(key); }

void AppendNumber(std::string& text, std::size_t number) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), number);
    text.append(digits, end);
}

template <typename Node>
bool ReadFloat(const Node& j, float& out) {
    if (!j.is_number()) return false;
    out = static_cast<float>(NumberOf(j));
    return true;
}

template <typename Node>
bool ReadInt(const Node& j, int& out) {
    if (j.is_number_integer()) {
        const auto v = j.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                     UnsignedOf(j), std::numeric_limits<std::int64_t>::max()))
                                               : SignedOf(j);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {  // 3.0 written by a tool is still an integer
        const double d = NumberOf(j);
        if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

template <typename Node>
bool ReadString(const Node& j, std::string& out) {
    if (!j.is_string()) return false;
    out.assign(TextOf(j));
    return true;
}

template <typename Node>
bool ReadFloats(const Node& j, float* out, std::size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!ReadFloat(j[i], out[i])) return false;
    }
    return true;
}

template <typename Node>
bool ReadVector3(const Node& j, Vector3& out) {
    float v[3];
    if (!ReadFloats(j, v, 3)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <typename Node>
bool ReadColor(const Node& j, Color& out) {
    if (j.is_string()) {
        const std::string_view s = TextOf(j);
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = HexDigit(s[1 + i * 2]);
            const int lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    float v[4] = {1, 1, 1, 1};
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    if (!ReadFloats(j, v, j.size())) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// A reference waiting for the whole tree to exist.
struct PendingRef {
    std::string where;  // place, component and field, for the error text
    std::string path;
    std::type_index wanted;
    std::function<bool(GameObject*)> assign;
};

// Feeds one component's JSON into its BindFields; remembers the first problem and the members it used.
template <typename Node>
class JsonFieldReader final : public FieldBinder {
public:
    // `place` is the object's place in the file, `used` a list kept across components so none allocates its own.
    JsonFieldReader(const Node& data, const std::string& place, std::string_view object, std::string_view type,
                    std::vector<PendingRef>& refs, std::vector<const Node*>& used)
        : data_(data), place_(place), object_(object), type_(type), refs_(refs), used_(used) {
        used_.clear();
    }

    const std::string& error() const { return error_; }

    // The first member BindFields did not ask for, if any.
    std::optional<std::string_view> UnusedKey() const {
        for (const auto& [key, value] : data_.items()) {
            if (key == "type" || key == "enabled") continue;
            bool used = false;
            for (const Node* u : used_) used = used || u == &value;
            if (!used) return std::string_view(key);
        }
        return std::nullopt;
    }

    // The component's place: "<object place> "Name": component "Type"".
    std::string Where() const {
        std::string where = place_;
        where += ' ';
        where += Quoted(object_);
        where += ": component ";
        where += Quoted(type_);
        return where;
    }

    void Field(std::string_view name, float& value) override { Read(name, value, "a number", ReadFloat<Node>); }
    void Field(std::string_view name, int& value) override { Read(name, value, "an integer", ReadInt<Node>); }
    void Field(std::string_view name, bool& value) override {
        Read(name, value, "true or false", [](const Node& j, bool& out) {
            if (!j.is_boolean()) return false;
            out = BooleanOf(j);
            return true;
        });
    }
    void Field(std::string_view name, std::string& value) override {
        Read(name, value, "a string", ReadString<Node>);
    }
    void Field(std::string_view name, Vector2& value) override {
        Read(name, value, "[x, y]", [](const Node& j, Vector2& out) {
            float v[2];
            if (!ReadFloats(j, v, 2)) return false;
            out = {v[0], v[1]};
            return true;
        });
    }
    void Field(std::string_view name, Vector3& value) override {
        Read(name, value, "[x, y, z]", ReadVector3<Node>);
    }
    void Field(std::string_view name, Quaternion& value) override {
        Read(name, value, "[ex, ey, ez] in degrees", [](const Node& j, Quaternion& out) {
            Vector3 euler;
            if (!ReadVector3(j, euler)) return false;
            out = Quaternion::Euler(euler);
            return true;
        });
    }
    void Field(std::string_view name, Color& value) override {
        Read(name, value, "[r, g, b(, a)] or \"#RRGGBB(AA)\"", ReadColor<Node>);
    }
    void Field(std::string_view name, std::vector<int>& value) override {
        Read(name, value, "an array of integers", ReadArray<int, ReadInt<Node>>);
    }
    void Field(std::string_view name, std::vector<float>& value) override {
        Read(name, value, "an array of numbers", ReadArray<float, ReadFloat<Node>>);
    }
    void Field(std::string_view name, std::vector<std::string>& value) override {
        Read(name, value, "an array of strings", ReadArray<std::string, ReadString<Node>>);
    }
    void Field(std::string_view name, std::vector<Vector3>& value) override {
        Read(name, value, "an array of [x, y, z]", ReadArray<Vector3, ReadVector3<Node>>);
    }
    void Field(std::string_view name, Vector4& value) override {
        Read(name, value, "[x, y, z, w]", [](const Node& j, Vector4& out) {
            float v[4];
            if (!ReadFloats(j, v, 4)) return false;
            out = {v[0], v[1], v[2], v[3]};
            return true;
        });
    }
    void Reject(std::string_view name, const std::string& problem) override {
        if (error_.empty()) Fail(name, problem);
    }
    void Field(std::string_view name, Json& value) override {
        Read(name, value, "a JSON value", [](const Node& j, Json& out) {
            out = CopyOf(j);
            return true;
        });
    }

protected:
    void RefField(std::string_view name, std::type_index wanted, Assign assign) override {
        const Node* j = Take(name);
        if (j == nullptr) return;
        if (j->is_null()) {
            assign(nullptr);
            return;
        }
        if (!j->is_string()) {
            Fail(name, "expected a path string or null");
            return;
        }
        refs_.push_back({FieldPlace(name), std::string(TextOf(*j)), wanted, std::move(assign)});
    }

    void RefListField(std::string_view name, std::type_index wanted, Resize resize, AssignAt assign) override {
        const Node* j = Take(name);
        if (j == nullptr) return;
        if (!j->is_array()) {
            Fail(name, "expected an array of path strings");
            return;
        }
        for (const Node& item : *j) {
            if (!item.is_string() && !item.is_null()) {
                Fail(name, "expected an array of path strings");
                return;
            }
        }
        resize(j->size());
        for (std::size_t i = 0; i < j->size(); ++i) {
            if ((*j)[i].is_null()) continue;
            refs_.push_back({FieldPlace(name) + "[" + std::to_string(i) + "]", std::string(TextOf((*j)[i])), wanted,
                             [assign, i](GameObject* object) { return assign(i, object); }});
        }
    }

private:
    template <typename T, bool (*ReadOne)(const Node&, T&)>
    static bool ReadArray(const Node& j, std::vector<T>& out) {
        if (!j.is_array()) return false;
        std::vector<T> values(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!ReadOne(j[i], values[i])) return false;
        }
        out = std::move(values);
        return true;
    }

    template <typename T, typename Reader>
    void Read(std::string_view name, T& value, std::string_view expected, Reader read) {
        const Node* j = Take(name);
        if (j == nullptr) return;
        T parsed = value;
        if (!read(*j, parsed)) {
            Fail(name, "expected " + std::string(expected));
            return;
        }
        value = std::move(parsed);
    }

    // The value under that key, or nullptr if absent (or after a problem).
    const Node* Take(std::string_view name) {
        if (!error_.empty()) return nullptr;
        const Node* value = MemberOf(data_, name);
        if (value != nullptr) used_.push_back(value);
        return value;
    }

    std::string FieldPlace(std::string_view name) const { return Where() + ": field " + Quoted(name); }
    void Fail(std::string_view name, const std::string& problem) { error_ = FieldPlace(name) + ": " + problem; }

    const Node& data_;
    const std::string& place_;
    std::string_view object_;
    std::string_view type_;
    std::vector<PendingRef>& refs_;
    std::vector<const Node*>& used_;
    std::string error_;
};

}  // namespace

// ---- Template ----

Template::Template(std::string source, nlohmann::ordered_json data) : source_(std::move(source)), data_(std::move(data)) {
    auto it = data_.find("name");
    if (it != data_.end() && it->is_string()) name_ = it->get<std::string>();
}

std::shared_ptr<const Template> Template::Parse(std::string source, std::string_view text, std::string* error) {
    Json data;
    try {
        data = Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        if (error != nullptr) *error = source + ": not valid JSON: " + e.what();
        return nullptr;
    }
    if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
        if (error != nullptr) *error = source + ": a template is one object with a \"name\"";
        return nullptr;
    }
    return std::make_shared<const Template>(std::move(source), std::move(data));
}

// ---- one load ----

template <typename Node>
class SceneLoader::Builder {
public:
    static constexpr int kMaxObjectDepth = 64;

    Builder(World& world, std::string source) : world_(world), source_(std::move(source)) {}

    const std::string& error() const { return error_; }
    const std::vector<GameObject*>& roots() const { return roots_; }

    // Where the next root object stands in the file, for error texts ("objects[3]", "root").
    void PlaceRoot(std::string_view place) { place_ = place; }
    void PlaceRoot(std::string_view prefix, std::size_t index) {
        place_ = prefix;
        place_ += '[';
        AppendNumber(place_, index);
        place_ += ']';
    }

    // Builds one object (and its subtree) under parent; false on the first problem. The place text grows and
    // shrinks in one buffer as the walk goes down and up; an object's full place is only spelled out for an error.
    bool BuildObject(const Node& j, Transform* parent, int depth = 0) {
        // Each level recurses here and lengthens the place text, so a deep enough tree would overflow the stack
        // or the memory; the shipped scenes and templates nest under ten levels.
        if (depth > kMaxObjectDepth) return Fail(place_, "objects nested deeper than 64 levels");
        if (!j.is_object()) return Fail(place_, "an object must be a JSON object");
        const Node* nameValue = MemberOf(j, "name");
        if (nameValue == nullptr) return Fail(place_, "missing \"name\"");
        if (!nameValue->is_string()) return Fail(place_, "\"name\" must be a string");
        const std::string_view name = TextOf(*nameValue);

        GameObject& object = NewObject(world_, std::string(name), parent);
        if (parent == nullptr) roots_.push_back(&object);

        const Node* components = nullptr;
        const Node* children = nullptr;
        for (const auto& [key, value] : j.items()) {
            if (key == "name") continue;
            if (key == "active") {
                if (!value.is_boolean()) return Fail(Here(name), "\"active\" must be true or false");
                object.SetActive(BooleanOf(value));
            } else if (key == "layer" || key == "tag") {
                if (!value.is_string()) return Fail(Here(name), Quoted(key) + " must be a string");
                if (key == "layer") {
                    object.SetLayer(std::string(TextOf(value)));
                } else {
                    object.SetTag(std::string(TextOf(value)));
                }
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vector3 v;
                if (!ReadVector3(value, v)) return Fail(Here(name), Quoted(key) + " must be [x, y, z]");
                Transform& t = object.transform();
                if (key == "position") {
                    t.SetLocalPosition(v);
                } else if (key == "rotation") {
                    t.SetLocalRotation(Quaternion::Euler(v));
                } else {
                    t.SetLocalScale(v);
                }
            } else if (key == "components") {
                if (!value.is_array()) return Fail(Here(name), "\"components\" must be an array");
                components = &value;
            } else if (key == "children") {
                if (!value.is_array()) return Fail(Here(name), "\"children\" must be an array");
                children = &value;
            } else {
                return Fail(Here(name), "unknown key " + Quoted(key));
            }
        }
        if (components != nullptr) {
            for (std::size_t i = 0; i < components->size(); ++i) {
                if (!BuildComponent((*components)[i], name, i, object)) return false;
            }
        }
        if (children != nullptr) {
            const std::size_t mark = place_.size();
            for (std::size_t i = 0; i < children->size(); ++i) {
                place_.resize(mark);
                place_ += "/children[";
                AppendNumber(place_, i);
                place_ += ']';
                if (!BuildObject((*children)[i], &object.transform(), depth + 1)) return false;
            }
            place_.resize(mark);
        }
        return true;
    }

    // Resolves every pending reference; scene paths start at a root, template paths at the template's root.
    bool ResolveRefs(GameObject* templateRoot) {
        for (PendingRef& ref : refs_) {
            GameObject* target = templateRoot != nullptr ? FindInTemplate(*templateRoot, ref.path) : FindInScene(ref.path);
            if (target == nullptr) return Fail(ref.where, "no object at " + Quoted(ref.path));
            if (!ref.assign(target)) {
                std::string wanted(world_.registry().NameOf(ref.wanted));
                if (wanted.empty()) wanted = "the wanted component";
                return Fail(ref.where, Quoted(ref.path) + " has no " + wanted);
            }
        }
        return true;
    }

    void Rollback() {
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) Discard(world_, **it);
        roots_.clear();
        created_.clear();
    }

    void Wake() { WakeAll(world_, created_); }

    bool Fail(const std::string& place, const std::string& problem) {
        if (error_.empty()) error_ = source_ + ": " + place + ": " + problem;
        return false;
    }

private:
    // The current object's place with its name: "objects[0]/children[2] "Seat1"".
    std::string Here(std::string_view name) const {
        std::string here = place_;
        here += ' ';
        here += Quoted(name);
        return here;
    }

    bool BuildComponent(const Node& j, std::string_view objectName, std::size_t index, GameObject& object) {
        const auto place = [&] {
            std::string text = Here(objectName);
            text += ": components[";
            AppendNumber(text, index);
            text += ']';
            return text;
        };
        if (!j.is_object()) return Fail(place(), "a component must be a JSON object");
        const Node* typeValue = MemberOf(j, "type");
        if (typeValue == nullptr || !typeValue->is_string()) return Fail(place(), "missing \"type\"");
        const std::string_view type = TextOf(*typeValue);
        std::unique_ptr<Component> made = world_.registry().Make(type);
        if (made == nullptr) return Fail(Here(objectName), "unknown component type " + Quoted(type));
        Component& component = AttachAsleep(object, std::move(made));
        created_.push_back(&component);

        JsonFieldReader<Node> reader(j, place_, objectName, type, refs_, used_);
        if (const Node* enabled = MemberOf(j, "enabled")) {
            if (!enabled->is_boolean()) return Fail(reader.Where(), "\"enabled\" must be true or false");
            component.SetEnabled(BooleanOf(*enabled));
        }
        component.BindFields(reader);
        if (!reader.error().empty()) {
            error_ = source_ + ": " + reader.error();
            return false;
        }
        if (const auto unused = reader.UnusedKey()) return Fail(reader.Where(), "unknown field " + Quoted(*unused));
        return true;
    }

    GameObject* FindInScene(std::string_view path) const {
        std::string_view p = path;
        if (!p.empty() && p.front() == '/') p.remove_prefix(1);
        const std::size_t slash = p.find('/');
        const std::string_view rootName = p.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (GameObject* root : roots_) {
            if (root->name() != rootName) continue;
            if (rest.empty()) return root;
            if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
        }
        return world_.FindByPath(path, true);  // an object of a scene loaded before
    }

    GameObject* FindInTemplate(GameObject& root, std::string_view path) const {
        if (!path.empty() && path.front() == '/') return world_.FindByPath(path, true);
        if (path.substr(0, 2) == "./") path.remove_prefix(2);
        if (path.empty() || path == ".") return &root;
        Transform* t = root.transform().Find(path);
        return t != nullptr ? &t->gameObject() : nullptr;
    }

    World& world_;
    std::string source_;
    std::string place_;  // the place of the object being built
    std::vector<GameObject*> roots_;
    std::vector<Component*> created_;  // creation order
    std::vector<PendingRef> refs_;
    std::vector<const Node*> used_;  // the component's members its fields took
    std::string error_;
};

// ---- bridges into World / GameObject internals ----

GameObject& SceneLoader::NewObject(World& world, std::string name, Transform* parent) {
    return world.NewObject(std::move(name), parent);
}

Component& SceneLoader::AttachAsleep(GameObject& object, std::unique_ptr<Component> component) {
    return object.Attach(std::move(component), false);
}

void SceneLoader::Discard(World& world, GameObject& root) { world.Discard(root); }

void SceneLoader::WakeAll(World& world, const std::vector<Component*>& components) {
    // Everything is registered first, so an Awake can find the rest of the load.
    for (Component* c : components) world.Register(*c);
    for (Component* c : components) {
        c->awoken_ = true;
        c->Awake();
    }
    for (Component* c : components) c->RefreshActivation();
}

// ---- loads ----

LoadResult SceneLoader::LoadScene(const nlohmann::ordered_json& scene, std::string_view source) {
    return LoadTree(scene, source);
}

template <typename Node>
LoadResult SceneLoader::LoadTree(const Node& scene, std::string_view source) {
    Builder<Node> builder(world_, std::string(source));
    auto fail = [&](const std::string& error) {
        builder.Rollback();
        Log::Error(error);
        return LoadResult{false, error};
    };
    if (!scene.is_object()) return fail(std::string(source) + ": a scene is an object with \"objects\"");
    for (const auto& [key, value] : scene.items()) {
        if (key != "objects") return fail(std::string(source) + ": unknown key " + Quoted(key));
    }
    const Node* objects = MemberOf(scene, "objects");
    if (objects == nullptr || !objects->is_array()) {
        return fail(std::string(source) + ": \"objects\" must be an array");
    }
    for (std::size_t i = 0; i < objects->size(); ++i) {
        builder.PlaceRoot("objects", i);
        if (!builder.BuildObject((*objects)[i], nullptr)) return fail(builder.error());
    }
    if (!builder.ResolveRefs(nullptr)) return fail(builder.error());
    builder.Wake();
    return LoadResult{true, {}};
}

LoadResult SceneLoader::LoadSceneResource(std::string_view resourcePath) {
    const std::filesystem::path file = Resources::ResolveFile(resourcePath);
    if (file.empty()) {
        const std::string error = std::string(resourcePath) + ": scene not found under " + Resources::root().generic_string();
        Log::Error(error);
        return LoadResult{false, error};
    }
    std::optional<std::string> text = Resources::LoadText(resourcePath);
    const std::string source = file.generic_string();
    if (!text) return LoadResult{false, source + ": cannot read"};
    // The compact reader takes every well-formed scene file; what it leaves (a damaged text, a member named twice)
    // goes through the general parser, which words the error or reads the text as it always has.
    if (const std::unique_ptr<SceneDocument> doc = SceneDocument::Parse(*text)) return LoadTree(doc->root(), source);
    Json scene;
    try {
        scene = Json::parse(*text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        const std::string error = source + ": not valid JSON: " + e.what();
        Log::Error(error);
        return LoadResult{false, error};
    }
    return LoadTree(scene, source);
}

GameObject* SceneLoader::Instantiate(const Template& source, const Placement& placement, std::string* error) {
    Builder<Json> builder(world_, source.source());
    auto fail = [&] {
        builder.Rollback();
        Log::Error(builder.error());
        if (error != nullptr) *error = builder.error();
        return nullptr;
    };
    builder.PlaceRoot("root");
    if (!builder.BuildObject(source.data(), nullptr)) return fail();
    GameObject* root = builder.roots().front();
    if (!builder.ResolveRefs(root)) return fail();
    Transform& t = root->transform();
    if (placement.hasPose) {
        t.SetPositionAndRotation(placement.position, placement.rotation);
        t.SetParent(placement.parent, true);
    } else {
        t.SetParent(placement.parent, placement.worldPositionStays);
    }
    builder.Wake();
    return root;
}

}  // namespace platform
