// Scene and template loading: fields and references from JSON, all-or-nothing failures, independent instances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;
Lines* g_journal = nullptr;  // registered components are default-constructed, so they log here

void Note(const std::string& line) {
    if (g_journal != nullptr) g_journal->push_back(line);
}

class Waiter;

class Seat : public Component {
public:
    float price = 1;
    std::string label = "none";
    bool open = false;
    Color tint = Color::White();
    Waiter* host = nullptr;

    void BindFields(FieldBinder& b) override {
        b.Field("price", price);
        b.Field("label", label);
        b.Field("open", open);
        b.Field("tint", tint);
        b.Ref("host", host);
    }
    void Awake() override { Note(gameObject().name() + ":Awake host=" + (host != nullptr ? "set" : "none")); }
    void OnEnable() override { Note(gameObject().name() + ":OnEnable"); }
};

class Waiter : public Component {
public:
    float speed = 1;
    int level = 1;
    std::vector<Seat*> seats;
    Transform* home = nullptr;
    GameObject* door = nullptr;
    std::vector<Vector3> route;
    std::vector<int> tips;
    std::vector<std::string> names;
    Quaternion facing;
    Vector2 offset;

    void BindFields(FieldBinder& b) override {
        b.Field("speed", speed);
        b.Field("level", level);
        b.RefList("seats", seats);
        b.Ref("home", home);
        b.Ref("door", door);
        b.Field("route", route);
        b.Field("tips", tips);
        b.Field("names", names);
        b.Field("facing", facing);
        b.Field("offset", offset);
    }
    void Awake() override { Note(gameObject().name() + ":Awake seats=" + std::to_string(seats.size())); }
    void OnEnable() override { Note(gameObject().name() + ":OnEnable"); }
};

std::filesystem::path FixturesDir() {
    if (const char* env = std::getenv("NIGHTCAP_FIXTURES"); env != nullptr && *env != '\0') return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
}

// Error-level log lines while alive.
class ErrorLog {
public:
    ErrorLog() {
        id_ = Log::AddListener([this](const std::string& text, const std::string&, LogLevel level) {
            if (level == LogLevel::Error) lines.push_back(text);
        });
    }
    ~ErrorLog() { Log::RemoveListener(id_); }
    Lines lines;

private:
    Log::ListenerId id_ = 0;
};

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_journal = &journal;
        Resources::SetRoot(FixturesDir());
        world.registry().Register<Seat>("Seat");
        world.registry().Register<Waiter>("Waiter");
    }
    void TearDown() override {
        g_journal = nullptr;
        Resources::SetRoot({});
    }

    template <typename T>
    static T* Get(GameObject* object) {
        return object != nullptr ? object->GetComponent<T>() : nullptr;
    }

    Lines journal;
    World world;
};

TEST_F(SceneLoaderTest, LoadsObjectsFieldsAndReferences) {
    const LoadResult result = world.LoadScene("scenes/Bar");
    ASSERT_TRUE(result.ok) << result.error;

    GameObject* bar = GameObject::Find("Bar");
    GameObject* seat1 = GameObject::Find("Bar/Seats/Seat1");
    GameObject* seat2 = world.FindByPath("Bar/Seats/Seat2", true);
    GameObject* waiterObject = GameObject::Find("Waiter");
    GameObject* door = GameObject::Find("Door");
    ASSERT_TRUE(bar && seat1 && seat2 && waiterObject && door);
    EXPECT_EQ(GameObject::Find("Seat2"), nullptr) << "Seat2 is inactive";
    EXPECT_EQ(world.RootObjects(), (std::vector<GameObject*>{bar, door}));

    // Object settings.
    EXPECT_EQ(seat1->layer(), "Seat");
    EXPECT_EQ(bar->layer(), "Default");
    EXPECT_EQ(waiterObject->tag(), "Staff");
    EXPECT_FALSE(seat2->activeSelf());
    EXPECT_EQ(seat1->transform().position(), (Vector3{1, 0, 10}));
    EXPECT_NEAR(seat2->transform().forward().x, 1.0f, 1e-5f);
    EXPECT_EQ(door->transform().localScale(), (Vector3{2, 2, 2}));

    // Fields of every kind, defaults where absent.
    Seat* s1 = Get<Seat>(seat1);
    Seat* s2 = Get<Seat>(seat2);
    Waiter* w = Get<Waiter>(waiterObject);
    ASSERT_TRUE(s1 && s2 && w);
    EXPECT_FLOAT_EQ(s1->price, 5.0f);
    EXPECT_EQ(s1->label, "window");
    EXPECT_TRUE(s1->open);
    EXPECT_NEAR(s1->tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s2->price, 7.5f);
    EXPECT_EQ(s2->label, "none");
    EXPECT_EQ(s2->tint, (Color{0, 0.5f, 1, 1}));
    EXPECT_FALSE(w->enabled());
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->level, 3);
    EXPECT_EQ(w->route, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 1}}));
    EXPECT_EQ(w->tips, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w->names, (std::vector<std::string>{"ann", "bo"}));
    EXPECT_NEAR(w->facing.EulerAngles().y, 180.0f, 1e-3f);
    EXPECT_EQ(w->offset, (Vector2{0.5f, 1}));

    // References across objects, of each target kind.
    EXPECT_EQ(s1->host, w);
    EXPECT_EQ(s2->host, w);
    EXPECT_EQ(w->seats, (std::vector<Seat*>{s1, s2, nullptr}));
    EXPECT_EQ(w->home, &GameObject::Find("Bar/Seats")->transform());
    EXPECT_EQ(w->door, door);

    // Every Awake saw its references set; OnEnable only for the active and enabled ones, after all Awakes.
    EXPECT_EQ(journal, (Lines{"Seat1:Awake host=set", "Seat2:Awake host=set", "Waiter:Awake seats=3", "Seat1:OnEnable"}));
    EXPECT_EQ(std::string(s1->TypeName()), "Seat");
}

TEST_F(SceneLoaderTest, BadScenesFailWithThePlaceAndLeaveNothing) {
    struct Case {
        const char* file;
        const char* problem;  // what follows "<file>: "
    };
    const Case cases[] = {
        {"parse", "not valid JSON"},
        {"missing_name", "objects[1]/children[0]: missing \"name\""},
        {"unknown_key", "objects[1] \"A\": unknown key \"postion\""},
        {"unknown_type", "objects[1] \"A\": unknown component type \"Stool\""},
        {"unknown_field", "objects[0]/children[1] \"Seat1\": component \"Seat\": unknown field \"pricee\""},
        {"wrong_type", "objects[1] \"A\": component \"Seat\": field \"price\": expected a number"},
        {"bad_reference", "objects[1] \"A\": component \"Seat\": field \"host\": no object at \"Bar/Nobody\""},
        {"wrong_component", "objects[1] \"A\": component \"Seat\": field \"host\": \"Bar\" has no Waiter"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.file);
        const std::string path = std::string("scenes/bad/") + tc.file;
        const std::string file = Resources::ResolveFile(path).generic_string();
        ASSERT_FALSE(file.empty());
        ErrorLog errors;

        const LoadResult result = world.LoadScene(path);

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error.rfind(file + ": " + tc.problem, 0), 0u) << result.error;
        EXPECT_EQ(errors.lines, Lines{result.error});
        EXPECT_EQ(world.objectCount(), 0u);
        EXPECT_TRUE(world.components().empty());
        EXPECT_TRUE(journal.empty()) << "no hook runs for a failed load";
        world.Step(0.1f);  // nothing left behind to start or update
    }
}

TEST_F(SceneLoaderTest, ParsedSceneDataLoadsUnderItsGivenName) {
    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [{"name": "Solo", "components": [{"type": "Seat", "price": true}]}]})");
    const LoadResult bad = world.LoadSceneJson(scene, "inline");
    EXPECT_EQ(bad.error, "inline: objects[0] \"Solo\": component \"Seat\": field \"price\": expected a number");
    const LoadResult missing = world.LoadScene("scenes/Nowhere");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(world.objectCount(), 0u);

    const auto good = nlohmann::ordered_json::parse(R"({"objects": [{"name": "Solo", "components": [{"type": "Seat"}]}]})");
    ASSERT_TRUE(world.LoadSceneJson(good, "inline").ok);
    // A later scene may refer to objects of an earlier one.
    const auto second = nlohmann::ordered_json::parse(
        R"({"objects": [{"name": "Host", "components": [{"type": "Waiter", "seats": ["Solo"]}]}]})");
    ASSERT_TRUE(world.LoadSceneJson(second, "second").ok);
    EXPECT_EQ(Get<Waiter>(GameObject::Find("Host"))->seats.at(0), Get<Seat>(GameObject::Find("Solo")));
}

class TemplateTest : public SceneLoaderTest {
protected:
    struct Parts {
        GameObject* root;
        Waiter* waiter;
        Seat* seat;
        GameObject* wineImg;
    };
    static Parts PartsOf(GameObject* root) {
        Transform* img = root->transform().Find("Canvas/wineImg");
        Transform* chair = root->transform().Find("Chair");
        return {root, root->GetComponent<Waiter>(), chair != nullptr ? Get<Seat>(&chair->gameObject()) : nullptr,
                img != nullptr ? &img->gameObject() : nullptr};
    }
};

TEST_F(TemplateTest, InstancesAreIndependentAndReferToThemselves) {
    std::shared_ptr<const Template> guest = Resources::LoadTemplate("res/Prefabs/Guest");
    ASSERT_NE(guest, nullptr);
    GameObject& holder = world.CreateGameObject("Holder");
    holder.transform().SetLocalPosition({10, 0, 0});

    const Parts a = PartsOf(world.Instantiate(*guest));
    const Parts b = PartsOf(world.Instantiate(*guest, &holder.transform()));
    for (const Parts& p : {a, b}) {
        ASSERT_TRUE(p.waiter && p.seat && p.wineImg);
        EXPECT_EQ(p.waiter->home, &p.wineImg->transform());
        EXPECT_EQ(p.waiter->door, p.root);
        EXPECT_EQ(p.waiter->seats, (std::vector<Seat*>{p.seat, p.seat}));
        EXPECT_EQ(p.seat->host, p.waiter);
    }
    EXPECT_NE(a.root, b.root);
    a.waiter->speed = 9;
    EXPECT_FLOAT_EQ(b.waiter->speed, 1.0f);
    EXPECT_EQ(a.root->transform().position(), (Vector3{0, 0, 1}));
    EXPECT_EQ(b.root->transform().parent(), &holder.transform());
    EXPECT_EQ(b.root->transform().position(), (Vector3{10, 0, 1})) << "placement local to the parent";
    EXPECT_EQ(journal, (Lines{"Guest:Awake seats=2", "Chair:Awake host=set", "Guest:OnEnable", "Chair:OnEnable",
                              "Guest:Awake seats=2", "Chair:Awake host=set", "Guest:OnEnable", "Chair:OnEnable"}));

    GameObject::Destroy(a.root);
    world.Step(0.1f);
    EXPECT_EQ(b.waiter->home, &b.wineImg->transform()) << "destroying one copy leaves the other whole";
}

TEST_F(TemplateTest, PlacementOptions) {
    std::shared_ptr<const Template> guest = Resources::LoadTemplate("res/Prefabs/Guest");
    ASSERT_NE(guest, nullptr);
    GameObject& holder = world.CreateGameObject("Holder");
    holder.transform().SetLocalPosition({10, 0, 0});
    holder.transform().SetLocalScale({2, 2, 2});

    GameObject* kept = world.Instantiate(*guest, &holder.transform(), true);
    EXPECT_EQ(kept->transform().position(), (Vector3{0, 0, 1}));
    EXPECT_EQ(kept->transform().lossyScale(), (Vector3{1, 1, 1}));
    GameObject* posed = world.Instantiate(*guest, Vector3{3, 4, 5}, Quaternion::Euler(0, 90, 0), &holder.transform());
    EXPECT_EQ(posed->transform().position(), (Vector3{3, 4, 5}));
    EXPECT_NEAR(posed->transform().forward().x, 1.0f, 1e-5f);
}

TEST_F(TemplateTest, BadTemplateInstantiatesNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"name": "G", "components": [{"type": "Waiter", "home": "Nope"}]})",
         "inline: root \"G\": component \"Waiter\": field \"home\": no object at \"Nope\""},
        {R"({"name": "G", "children": [{"name": "C", "components": [{"type": "Seat", "host": "."}]}]})",
         "inline: root/children[0] \"C\": component \"Seat\": field \"host\": \".\" has no Waiter"},
        {R"({"name": "G", "children": [{"name": "C", "scale": [1, 2]}]})",
         "inline: root/children[0] \"C\": \"scale\" must be [x, y, z]"},
    };
    world.CreateGameObject("Bystander");
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.json);
        ErrorLog errors;
        const Template bad("inline", nlohmann::ordered_json::parse(tc.json));
        EXPECT_EQ(world.Instantiate(bad), nullptr);
        EXPECT_EQ(errors.lines, Lines{tc.error});
        EXPECT_EQ(world.objectCount(), 1u);
    }
    EXPECT_TRUE(journal.empty());
}

TEST(ComponentRegistryTest, CreatesByNameAndNamesTypes) {
    World world;
    ComponentRegistry& registry = world.registry();
    registry.Register<Seat>("Seat");
    GameObject& object = world.CreateGameObject("O");

    EXPECT_TRUE(registry.Has("Seat"));
    EXPECT_FALSE(registry.Has("Waiter"));
    Component* made = registry.Create("Seat", object);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object.GetComponent<Seat>(), made);
    EXPECT_EQ(registry.Create("Waiter", object), nullptr);
    EXPECT_EQ(registry.NameOf(typeid(Seat)), "Seat");
    EXPECT_EQ(registry.NameOf(typeid(Waiter)), "");
    EXPECT_EQ(registry.NameOf(typeid(Transform)), "Transform");
    EXPECT_EQ(object.AddComponent<Waiter>().TypeName(), "");
    registry.Register<Waiter>("Waiter");
    EXPECT_EQ(object.GetComponent<Waiter>()->TypeName(), "Waiter");
    EXPECT_EQ(registry.Names(), (std::vector<std::string>{"Seat", "Waiter"}));
}

}  // namespace
}  // namespace platform
