// Scene graph: lifecycle order, activity cascades, deferred destroy, transform math, finding, frame phases, time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;

// Writes "<label>:<hook>" for every lifecycle call; optional actions run inside Update / LateUpdate.
class Probe : public Component {
public:
    Probe(Lines& lines, std::string label) : lines_(lines), label_(std::move(label)) {}

    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onLateUpdate;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        Note("LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { lines_.push_back(label_ + ":" + hook); }
    Lines& lines_;
    std::string label_;
};

class Marker : public Component {};
class OtherMarker : public Component {};
// A component reached through a second base, at an offset from the Component inside it.
class Sensing {
public:
    virtual ~Sensing() = default;
    int sensed = 7;
};
class SensingMarker : public Marker, public Sensing {};

class SceneGraphTest : public ::testing::Test {
protected:
    // Takes what was logged so far.
    Lines Take() { return std::exchange(lines, {}); }

    GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
        return world.CreateGameObject(name, parent != nullptr ? &parent->transform() : nullptr);
    }

    Lines lines;  // outlives the world: teardown still logs into it
    World world;
};

TEST_F(SceneGraphTest, LifecycleRunsInFrameOrderParentsFirst) {
    GameObject& a = Make("A");
    GameObject& b = Make("B", &a);
    a.AddComponent<Probe>(lines, "A");
    b.AddComponent<Probe>(lines, "B");
    EXPECT_EQ(Take(), (Lines{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}));

    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"A:Start", "B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));

    GameObject::Destroy(a);
    EXPECT_TRUE(Take().empty()) << "destroy waits for the end of the frame";
    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate", "A:OnDisable", "B:OnDisable",
                             "A:OnDestroy", "B:OnDestroy"}));
    world.Step(0.1f);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(SceneGraphTest, InactiveComponentAwakesButStartsOnlyOnceActive) {
    GameObject& c = Make("C");
    c.SetActive(false);
    Probe& probe = c.AddComponent<Probe>(lines, "C");
    EXPECT_EQ(Take(), (Lines{"C:Awake"}));
    world.Step(0.1f);
    EXPECT_TRUE(Take().empty());

    c.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"C:OnEnable"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"C:Start", "C:Update", "C:LateUpdate"}));

    probe.SetEnabled(false);
    probe.SetEnabled(true);
    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"C:OnDisable", "C:OnEnable", "C:Update", "C:LateUpdate"})) << "Start runs once only";
}

// Components left waiting through idle frames start on the frame after they become active and enabled, however
// that comes about, in the order they were added (not the order they were activated); back off before the frame,
// they do not start.
TEST_F(SceneGraphTest, WaitingComponentsStartOnceActivatedInTheOrderAdded) {
    struct Waiting {
        GameObject* object;
        Probe* probe;
    };
    struct Case {
        const char* how;
        // Makes a component that waits: inactive or disabled.
        std::function<Waiting(const std::string&)> make;
        std::function<void(Waiting&)> activate;
        bool starts;
    };
    const Case cases[] = {
        {"its object set active",
         [this](const std::string& name) {
             GameObject& g = Make(name);
             g.SetActive(false);
             return Waiting{&g, &g.AddComponent<Probe>(lines, name)};
         },
         [](Waiting& w) { w.object->SetActive(true); }, true},
        {"enabled",
         [this](const std::string& name) {
             GameObject& g = Make(name);
             Probe& p = g.AddComponent<Probe>(lines, name);
             p.SetEnabled(false);
             return Waiting{&g, &p};
         },
         [](Waiting& w) { w.probe->SetEnabled(true); }, true},
        {"its parent set active",
         [this](const std::string& name) {
             GameObject& parent = Make(name + "Parent");
             parent.SetActive(false);
             GameObject& g = Make(name, &parent);
             return Waiting{&parent, &g.AddComponent<Probe>(lines, name)};
         },
         [](Waiting& w) { w.object->SetActive(true); }, true},
        {"moved out from under an inactive parent",
         [this](const std::string& name) {
             GameObject& parent = Make(name + "Parent");
             parent.SetActive(false);
             GameObject& g = Make(name, &parent);
             return Waiting{&g, &g.AddComponent<Probe>(lines, name)};
         },
         [](Waiting& w) { w.object->transform().SetParent(nullptr); }, true},
        {"activated and deactivated again",
         [this](const std::string& name) {
             GameObject& g = Make(name);
             g.SetActive(false);
             return Waiting{&g, &g.AddComponent<Probe>(lines, name)};
         },
         [](Waiting& w) {
             w.object->SetActive(true);
             w.object->SetActive(false);
         },
         false},
    };
    auto starts = [](const Lines& lines) {
        Lines out;
        for (const std::string& line : lines)
            if (line.ends_with(":Start")) out.push_back(line);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string tag = std::to_string(&c - cases);
        Waiting first = c.make("First" + tag);
        Waiting second = c.make("Second" + tag);
        for (int i = 0; i < 5; ++i) world.Step(0.1f);
        EXPECT_TRUE(starts(Take()).empty());
        c.activate(second);
        for (int i = 0; i < 3; ++i) world.Step(0.1f);
        EXPECT_EQ(starts(Take()), c.starts ? Lines{"Second" + tag + ":Start"} : Lines{});
        // Both activated before one frame: they start in the order they were added.
        Waiting third = c.make("Third" + tag);
        for (int i = 0; i < 3; ++i) world.Step(0.1f);
        c.activate(third);
        c.activate(first);
        world.Step(0.1f);
        EXPECT_EQ(starts(Take()), c.starts ? (Lines{"First" + tag + ":Start", "Third" + tag + ":Start"}) : Lines{});
    }
}

TEST_F(SceneGraphTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject& host = Make("Host");
    Probe& spawner = host.AddComponent<Probe>(lines, "S");
    world.Step(0.1f);
    Take();
    bool spawned = false;
    spawner.onUpdate = [this, &spawned](Probe& self) {
        if (!std::exchange(spawned, true)) self.gameObject().AddComponent<Probe>(lines, "N");
    };
    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"S:Update", "N:Awake", "N:OnEnable", "S:LateUpdate"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"N:Start", "S:Update", "N:Update", "S:LateUpdate", "N:LateUpdate"}));
}

TEST_F(SceneGraphTest, SetActiveCascadesToChildrenThatChange) {
    GameObject& p = Make("P");
    GameObject& c = Make("C", &p);
    GameObject& g = Make("G", &c);
    GameObject& other = Make("Other");
    p.AddComponent<Probe>(lines, "P");
    c.AddComponent<Probe>(lines, "C");
    g.AddComponent<Probe>(lines, "G");
    Probe& disabled = c.AddComponent<Probe>(lines, "Cd");
    disabled.SetEnabled(false);
    other.AddComponent<Probe>(lines, "O");
    Take();

    struct Case {
        const char* what;
        std::function<void()> act;
        Lines expected;
        bool pActive, cActive, gActive;
    };
    const Case cases[] = {
        {"parent off: whole subtree, parents first", [&] { p.SetActive(false); },
         {"P:OnDisable", "C:OnDisable", "G:OnDisable"}, false, false, false},
        {"child off under an inactive parent: nothing changes", [&] { c.SetActive(false); }, {}, false, false, false},
        {"parent on: the inactive child keeps its subtree off", [&] { p.SetActive(true); }, {"P:OnEnable"}, true,
         false, false},
        {"child on: child and grandchild, not the disabled one", [&] { c.SetActive(true); },
         {"C:OnEnable", "G:OnEnable"}, true, true, true},
        {"same state again: nothing", [&] { c.SetActive(true); }, {}, true, true, true},
        {"reparent under an inactive object", [&] {
             other.SetActive(false);
             Take();
             g.transform().SetParent(&other.transform());
         },
         {"G:OnDisable"}, true, true, false},
        {"reparent back to an active one", [&] { g.transform().SetParent(&c.transform()); }, {"G:OnEnable"}, true,
         true, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        tc.act();
        EXPECT_EQ(Take(), tc.expected);
        EXPECT_EQ(p.activeInHierarchy(), tc.pActive);
        EXPECT_EQ(c.activeInHierarchy(), tc.cActive);
        EXPECT_EQ(g.activeInHierarchy(), tc.gActive);
    }
    EXPECT_TRUE(g.activeSelf());
}

class SelfDestroyer : public Component {
public:
    int updates = 0;
    int destroys = 0;
    void Update() override {
        ++updates;
        GameObject::Destroy(*this);
    }
    void OnDestroy() override { ++destroys; }
};

TEST_F(SceneGraphTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject& killer = Make("Killer");
    GameObject& target = Make("Target");
    GameObject& child = Make("Child", &target);
    Probe& targetProbe = target.AddComponent<Probe>(lines, "T");
    Ref<GameObject> targetRef(target);
    Ref<GameObject> childRef(child);
    Ref<Probe> probeRef(targetProbe);
    const std::size_t before = world.objectCount();

    bool seenDuringFrame = false;
    Probe& k = killer.AddComponent<Probe>(lines, "K");
    k.onUpdate = [&](Probe&) { GameObject::Destroy(target); };
    k.onLateUpdate = [&](Probe&) {
        seenDuringFrame = GameObject::Find("Target") == &target && target.destroyed() && child.destroyed() &&
                          targetProbe.destroyed() && targetRef.get() == &target && childRef;
    };
    world.Step(0.1f);

    EXPECT_TRUE(seenDuringFrame);
    EXPECT_EQ(targetRef.get(), nullptr);
    EXPECT_EQ(childRef.get(), nullptr);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(GameObject::Find("Target"), nullptr);
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
    EXPECT_EQ(world.objectCount(), before - 2);
    const Lines got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "T:OnDestroy"), 1);
}

TEST_F(SceneGraphTest, ComponentCanDestroyItselfAndLeaveItsObject) {
    GameObject& host = Make("Host");
    SelfDestroyer& self = host.AddComponent<SelfDestroyer>();
    Marker& keep = host.AddComponent<Marker>();
    Ref<SelfDestroyer> ref(self);
    // Watch the counters through a second component, since self is freed at the end of the frame.
    int updates = 0, destroys = 0;
    Probe& watcher = host.AddComponent<Probe>(lines, "W");
    watcher.onLateUpdate = [&](Probe&) {
        if (ref) {
            updates = ref->updates;
            destroys = ref->destroys;
        }
    };
    world.Step(0.1f);
    world.Step(0.1f);

    EXPECT_EQ(updates, 1);
    EXPECT_EQ(destroys, 0) << "OnDestroy runs after LateUpdate";
    EXPECT_FALSE(ref);
    EXPECT_EQ(host.GetComponent<SelfDestroyer>(), nullptr);
    EXPECT_EQ(host.GetComponent<Marker>(), &keep);
    EXPECT_FALSE(host.destroyed());
    EXPECT_EQ(GameObject::Find("Host"), &host);
}

// On its destruction: asks for another object's, and leaves a late child under itself.
class Chain : public Component {
public:
    Lines* lines = nullptr;
    GameObject* next = nullptr;
    void OnDestroy() override {
        lines->push_back(gameObject().name() + ":OnDestroy");
        if (next != nullptr) GameObject::Destroy(*next);
        gameObject().world().CreateGameObject("Late", &transform());
    }
};

TEST_F(SceneGraphTest, DestroysRequestedWhileDestroyingFinishInTheSameFrame) {
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    Chain& chain = a.AddComponent<Chain>();
    chain.lines = &lines;
    chain.next = &b;
    b.AddComponent<Probe>(lines, "B");
    Take();

    GameObject::Destroy(chain);  // the component and its object in one frame: one OnDestroy
    GameObject::Destroy(a);
    world.Step(0.1f);
    const Lines got = Take();
    EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()), (Lines{"A:OnDestroy", "B:OnDisable", "B:OnDestroy"}));
    EXPECT_EQ(std::count(got.begin(), got.end(), "A:OnDestroy"), 1);
    EXPECT_EQ(world.objectCount(), 0u) << "the late child went with its parent";
}

TEST_F(SceneGraphTest, TransformCannotBeDestroyedAlone) {
    GameObject& host = Make("Host");
    GameObject::Destroy(host.transform());
    world.Step(0.1f);
    EXPECT_EQ(GameObject::Find("Host"), &host);
    EXPECT_FALSE(host.destroyed());
}

TEST(WorldLifetime, TeardownDisablesAndDestroysEverything) {
    Lines lines;
    {
        World world;
        GameObject& a = world.CreateGameObject("A");
        GameObject& off = world.CreateGameObject("Off", &a.transform());
        off.SetActive(false);
        a.AddComponent<Probe>(lines, "A");
        off.AddComponent<Probe>(lines, "Off");
        world.Step(0.1f);
        lines.clear();
        EXPECT_THROW(World second, std::logic_error);
        EXPECT_TRUE(World::HasCurrent());
    }
    EXPECT_FALSE(World::HasCurrent());
    EXPECT_EQ(lines, (Lines{"A:OnDisable", "A:OnDestroy", "Off:OnDestroy"}));
}

// ---- transforms ----

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class TransformTest : public SceneGraphTest {
protected:
    // Parent at (1,2,3), turned 90 degrees about y (its +x points along world -z), scaled by 2.
    void SetUp() override {
        parent = &Make("Parent").transform();
        parent->SetLocalPosition({1, 2, 3});
        parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
        parent->SetLocalScale({2, 2, 2});
    }
    Transform* parent = nullptr;
};

TEST_F(TransformTest, ChildPlacementComposesWithParent) {
    Transform& child = Make("Child", &parent->gameObject()).transform();
    child.SetLocalPosition({1, 0, 0});
    child.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    child.SetLocalScale({1, 3, 1});

    ExpectNear(child.position(), {1, 2, 1}, "position");
    ExpectNear(child.forward(), {0, 0, -1}, "forward after two quarter turns");
    ExpectNear(child.right(), {-1, 0, 0}, "right");
    ExpectNear(child.up(), {0, 1, 0}, "up");
    ExpectNear(child.lossyScale(), {2, 6, 2}, "lossy scale");
    ExpectNear(child.eulerAngles(), {0, 180, 0}, "euler");
    ExpectNear(parent->InverseTransformPoint(child.position()), {1, 0, 0}, "inverse point");
    ExpectNear(child.TransformPoint({0, 0, 1}), {1, 2, -1}, "child space point");
    ExpectNear(child.InverseTransformPoint(child.TransformPoint({0.5f, -2, 4})), {0.5f, -2, 4}, "round trip");
    ExpectNear(parent->TransformDirection({1, 0, 0}), {0, 0, -1}, "direction ignores scale");
    ExpectNear(parent->TransformVector({1, 0, 0}), {0, 0, -2}, "vector includes scale");
}

TEST_F(TransformTest, MovingAParentMovesCachedDescendants) {
    Transform& child = Make("Child", &parent->gameObject()).transform();
    Transform& grandchild = Make("Grandchild", &child.gameObject()).transform();
    child.SetLocalPosition({1, 0, 0});
    grandchild.SetLocalPosition({0, 1, 0});
    ExpectNear(grandchild.position(), {1, 4, 1}, "before");

    parent->SetLocalPosition({0, 0, 0});
    ExpectNear(grandchild.position(), {0, 2, -2}, "after moving the parent");
    parent->SetLocalScale({1, 1, 1});
    ExpectNear(grandchild.position(), {0, 1, -1}, "after scaling the parent");
    parent->SetRotation(Quaternion::Identity());
    ExpectNear(grandchild.position(), {1, 1, 0}, "after turning the parent back");
    grandchild.SetPosition({5, 5, 5});
    ExpectNear(grandchild.localPosition(), {4, 5, 5}, "world position set through the hierarchy");
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalPlacement) {
    struct Case {
        bool worldPositionStays;
        Vector3 position, forward, lossyScale;
    };
    const Case cases[] = {
        {true, {5, 0, 0}, {0, 0, 1}, {1, 1, 1}},
        {false, {1, 2, -7}, {1, 0, 0}, {2, 2, 2}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.worldPositionStays ? "world position stays" : "local position stays");
        Transform& moved = Make("Moved").transform();
        moved.SetLocalPosition({5, 0, 0});
        moved.SetParent(parent, tc.worldPositionStays);
        EXPECT_EQ(moved.parent(), parent);
        ExpectNear(moved.position(), tc.position, "position");
        ExpectNear(moved.forward(), tc.forward, "forward");
        ExpectNear(moved.lossyScale(), tc.lossyScale, "scale");
        moved.SetParent(nullptr, true);
        ExpectNear(moved.position(), tc.position, "unparented with world position kept");
        EXPECT_EQ(parent->childCount(), 0);
    }
}

TEST_F(TransformTest, LookAtTurnsForwardTowardsThePoint) {
    Transform& eye = Make("Eye", &parent->gameObject()).transform();
    const Vector3 targets[] = {{10, 2, 3}, {1, 2, -8}, {-4, 7, 3}};
    for (Vector3 target : targets) {
        eye.LookAt(target);
        ExpectNear(eye.forward(), (target - eye.position()).Normalized(), "forward");
    }
}

TEST_F(TransformTest, SiblingOrderAndCycleGuard) {
    Transform& a = Make("A", &parent->gameObject()).transform();
    Transform& b = Make("B", &parent->gameObject()).transform();
    Transform& c = Make("C", &parent->gameObject()).transform();
    c.SetSiblingIndex(0);
    EXPECT_EQ(parent->GetChild(0), &c);
    EXPECT_EQ(parent->GetChild(1), &a);
    EXPECT_EQ(b.GetSiblingIndex(), 2);
    c.SetAsLastSibling();
    EXPECT_EQ(parent->GetChild(2), &c);
    EXPECT_EQ(parent->GetChild(3), nullptr);

    parent->SetParent(&a);  // would make a cycle
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_TRUE(a.IsChildOf(*parent));
    EXPECT_EQ(&a.root(), parent);
}

// ---- finding ----

class FindTest : public SceneGraphTest {
protected:
    // Root/{Mid/Leaf, Hidden(inactive)/Deep, Other}, Lonely (inactive root), Leaf2 root named like a child.
    void SetUp() override {
        root = &Make("Root");
        mid = &Make("Mid", root);
        leaf = &Make("Leaf", mid);
        hidden = &Make("Hidden", root);
        deep = &Make("Deep", hidden);
        other = &Make("Other", root);
        lonely = &Make("Lonely");
        hidden->SetActive(false);
        lonely->SetActive(false);
    }
    GameObject *root, *mid, *leaf, *hidden, *deep, *other, *lonely;
};

TEST_F(FindTest, GameObjectFindByNameOrRootPath) {
    const std::pair<const char*, GameObject*> cases[] = {
        {"Leaf", leaf},          {"Root/Mid/Leaf", leaf}, {"/Root/Mid", mid},      {"Root", root},
        {"Mid/Leaf", nullptr},   {"Lonely", nullptr},     {"Deep", nullptr},       {"Root/Hidden/Deep", nullptr},
        {"Root/Nope", nullptr},  {"Nope", nullptr},       {"", nullptr},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(GameObject::Find(query), expected) << query;
    }
    EXPECT_EQ(world.FindByPath("Root/Hidden/Deep", true), deep);
    EXPECT_EQ(world.FindByPath("Lonely", true), lonely);
}

TEST_F(FindTest, TransformFindWalksChildPathsInactiveIncluded) {
    const std::pair<const char*, GameObject*> cases[] = {
        {"Mid/Leaf", leaf}, {"Hidden/Deep", deep}, {"Other", other}, {"Leaf", nullptr},
        {"Mid/Nope", nullptr}, {"", nullptr}, {"Mid//Leaf", nullptr},
    };
    for (const auto& [query, expected] : cases) {
        Transform* found = root->transform().Find(query);
        EXPECT_EQ(found != nullptr ? &found->gameObject() : nullptr, expected) << query;
    }
}

TEST_F(FindTest, GetComponentInChildrenHonoursInactive) {
    Marker& deepMarker = deep->AddComponent<Marker>();
    Marker& leafMarker = leaf->AddComponent<Marker>();
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), &leafMarker);
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(true), &deepMarker);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{&leafMarker, &deepMarker}));
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(), &leaf->transform());
    EXPECT_EQ(deep->GetComponent<OtherMarker>(), nullptr);
    // The Transform is a Component and an Object too, and comes first among them.
    EXPECT_EQ(leaf->GetComponent<Component>(), &leaf->transform());
    EXPECT_EQ(leaf->GetComponent<Object>(), &leaf->transform());
    EXPECT_EQ(leaf->GetComponents<Component>(), (std::vector<Component*>{&leaf->transform(), &leafMarker}));
    EXPECT_EQ(mid->GetComponentsInChildren<Transform>(), (std::vector<Transform*>{&mid->transform(), &leaf->transform()}));
    EXPECT_EQ(leaf->GetComponents<Marker>(), std::vector<Marker*>{&leafMarker});
}

TEST_F(FindTest, GetComponentAnswersAsDynamicCastDoesEveryTimeItIsAsked) {
    Marker& plain = leaf->AddComponent<Marker>();
    SensingMarker& both = mid->AddComponent<SensingMarker>();
    OtherMarker& other = mid->AddComponent<OtherMarker>();
    // Asked several times over, as a frame's searches do: the remembered answers are dynamic_cast's.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(leaf->GetComponent<Marker>(), &plain) << round;
        EXPECT_EQ(leaf->GetComponent<SensingMarker>(), nullptr) << round;
        EXPECT_EQ(leaf->GetComponent<Sensing>(), nullptr) << round;
        EXPECT_EQ(mid->GetComponent<Marker>(), static_cast<Marker*>(&both)) << round;
        EXPECT_EQ(mid->GetComponent<SensingMarker>(), &both) << round;
        Sensing* sensing = mid->GetComponent<Sensing>();
        ASSERT_EQ(sensing, static_cast<Sensing*>(&both)) << round;
        EXPECT_EQ(sensing->sensed, 7);
        EXPECT_EQ(mid->GetComponent<OtherMarker>(), &other) << round;
        EXPECT_EQ(leaf->GetComponentInParent<Sensing>(), static_cast<Sensing*>(&both)) << round;
        EXPECT_EQ(mid->GetComponents<Marker>(), std::vector<Marker*>{&both}) << round;
    }
}

TEST_F(SceneGraphTest, FindObjectOfTypeSkipsInactiveAndDisabled) {
    GameObject& inactive = Make("Inactive");
    inactive.SetActive(false);
    inactive.AddComponent<Marker>();
    Make("Disabled").AddComponent<Marker>().SetEnabled(false);
    GameObject& third = Make("Third");
    Marker& first = third.AddComponent<Marker>();
    Marker& second = Make("Fourth").AddComponent<Marker>();

    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), &first);
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>(), (std::vector<Marker*>{&first, &second}));
    EXPECT_EQ(GameObject::FindObjectOfType<OtherMarker>(), nullptr);
    third.SetActive(false);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), &second);
    GameObject::Destroy(second);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), nullptr) << "a component waiting for destruction is not found";
}

// ---- frame phases and time ----

TEST_F(SceneGraphTest, PhasesRunInFrameOrder) {
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::Audio, "Audio"},         {FramePhase::Render, "Render"}, {FramePhase::LateFrame, "LateFrame"},
        {FramePhase::Tweens, "Tweens"},       {FramePhase::Timers, "Timers"}, {FramePhase::PollInput, "PollInput"},
    };
    for (const auto& [phase, name] : phases) {
        world.AddPhaseHook(phase, [this, label = std::string(name)] { lines.push_back(label); });
    }
    GameObject& doomed = Make("Doomed");
    doomed.AddComponent<Probe>(lines, "D");
    Take();
    GameObject::Destroy(doomed);
    world.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"PollInput", "Timers", "D:Start", "D:Update", "Tweens", "D:LateUpdate", "LateFrame",
                             "D:OnDisable", "D:OnDestroy", "Render", "Audio"}));
}

TEST_F(SceneGraphTest, HooksAddedOrRemovedDuringAFrameApplyFromTheNext) {
    HookId self = 0;
    int selfRuns = 0, onceRuns = 0, lateRuns = 0;
    self = world.AddPhaseHook(FramePhase::Timers, [&] {
        ++selfRuns;
        world.RemovePhaseHook(self);
        world.AddPhaseHook(FramePhase::Timers, [&] { ++lateRuns; });
    });
    world.RunOnce(FramePhase::Render, [&] { ++onceRuns; });
    world.Step(0.1f);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(lateRuns, 0);
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(lateRuns, 2);
    EXPECT_EQ(onceRuns, 1);
    EXPECT_FALSE(world.RemovePhaseHook(self));
}

TEST_F(SceneGraphTest, TimeFollowsSteppedFramesAndScale) {
    struct Case {
        float dt, scale;
        float delta, unscaled;
    };
    const Case cases[] = {
        {0.1f, 1.0f, 0.1f, 0.1f},
        {0.1f, 0.5f, 0.05f, 0.1f},
        {0.1f, 0.0f, 0.0f, 0.1f},
        {1.0f, 1.0f, 1.0f / 3.0f, 1.0f},  // a stalled frame is capped
        {-1.0f, 1.0f, 0.0f, 0.0f},
    };
    double time = 0, unscaledTime = 0;
    std::int64_t frames = 0;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.dt);
        Time::SetTimeScale(tc.scale);
        world.Step(tc.dt);
        time += tc.delta;
        unscaledTime += tc.unscaled;
        EXPECT_FLOAT_EQ(Time::deltaTime(), tc.delta);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), tc.unscaled);
        EXPECT_NEAR(Time::time(), time, 1e-6);
        EXPECT_NEAR(Time::unscaledTime(), unscaledTime, 1e-6);
        EXPECT_EQ(Time::frameCount(), ++frames);
        EXPECT_FLOAT_EQ(Time::timeScale(), tc.scale);
    }
}

}  // namespace
}  // namespace platform
