// The frame's Update and LateUpdate passes: creation order, and components enabled, disabled or destroyed mid-pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {
namespace {

using UpdatePassLines = std::vector<std::string>;

// Logs "<label>:U" / "<label>:L"; an optional action runs inside its Update.
class UpdatePassProbe : public Component {
public:
    UpdatePassProbe(UpdatePassLines& lines, std::string label) : lines_(lines), label_(std::move(label)) {}
    std::function<void()> onUpdate;
    void Update() override {
        lines_.push_back(label_ + ":U");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { lines_.push_back(label_ + ":L"); }

private:
    UpdatePassLines& lines_;
    std::string label_;
};

// Only a LateUpdate of its own: the base Update must not keep it out of the late pass.
class UpdatePassLateOnly : public Component {
public:
    explicit UpdatePassLateOnly(UpdatePassLines& lines) : lines_(lines) {}
    void LateUpdate() override { lines_.push_back("Late:L"); }

private:
    UpdatePassLines& lines_;
};

class UpdatePassIdle : public Component {};

class WorldUpdatePassTest : public ::testing::Test {
protected:
    // Four probes A..D on their own objects, created in that order and started.
    WorldUpdatePassTest() {
        for (const char* label : {"A", "B", "C", "D"}) {
            GameObject& g = world.CreateGameObject(label);
            probes.push_back(&g.AddComponent<UpdatePassProbe>(lines, label));
        }
        world.Step(1.0f / 60);
        lines.clear();
    }
    UpdatePassProbe& P(char label) { return *probes[static_cast<std::size_t>(label - 'A')]; }
    UpdatePassLines Frame() {
        lines.clear();
        world.Step(1.0f / 60);
        return std::exchange(lines, {});
    }

    UpdatePassLines lines;
    World world;
    std::vector<UpdatePassProbe*> probes;
};

TEST_F(WorldUpdatePassTest, ChangesMidPassApplyToWhoseTurnIsStillToCome) {
    struct Case {
        const char* name;
        char actor;
        char target;
        bool targetEnabledBefore;
        bool enable;  // what the actor does to the target in its Update
        UpdatePassLines expected;
    };
    const Case cases[] = {
        {"a later one disabled is skipped", 'A', 'C', true, false,
         {"A:U", "B:U", "D:U", "A:L", "B:L", "D:L"}},
        {"an earlier one disabled already ran", 'C', 'A', true, false,
         {"A:U", "B:U", "C:U", "D:U", "B:L", "C:L", "D:L"}},
        {"a later one enabled runs in its place", 'A', 'D', false, true,
         {"A:U", "B:U", "C:U", "D:U", "A:L", "B:L", "C:L", "D:L"}},
        {"an earlier one enabled waits for the late pass", 'C', 'B', false, true,
         {"A:U", "C:U", "D:U", "A:L", "B:L", "C:L", "D:L"}},
        {"disabling itself ends its own turn only", 'B', 'B', true, false,
         {"A:U", "B:U", "C:U", "D:U", "A:L", "C:L", "D:L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (UpdatePassProbe* p : probes) {
            p->onUpdate = nullptr;
            p->SetEnabled(true);
        }
        P(c.target).SetEnabled(c.targetEnabledBefore);
        UpdatePassProbe& target = P(c.target);
        const bool enable = c.enable;
        P(c.actor).onUpdate = [&target, enable] { target.SetEnabled(enable); };
        EXPECT_EQ(Frame(), c.expected);
    }
}

TEST_F(WorldUpdatePassTest, ReenabledComponentsKeepTheirCreationOrder) {
    P('A').SetEnabled(false);
    P('C').gameObject().SetActive(false);
    EXPECT_EQ(Frame(), (UpdatePassLines{"B:U", "D:U", "B:L", "D:L"}));
    P('C').gameObject().SetActive(true);
    P('A').SetEnabled(true);
    EXPECT_EQ(Frame(), (UpdatePassLines{"A:U", "B:U", "C:U", "D:U", "A:L", "B:L", "C:L", "D:L"}));
}

TEST_F(WorldUpdatePassTest, DisableAndEnableAgainInOneTurnRunsEveryoneOnce) {
    // B toggles itself and D off and on again: nobody is skipped or called twice.
    P('B').onUpdate = [this] {
        P('B').SetEnabled(false);
        P('D').SetEnabled(false);
        P('B').SetEnabled(true);
        P('D').SetEnabled(true);
    };
    EXPECT_EQ(Frame(), (UpdatePassLines{"A:U", "B:U", "C:U", "D:U", "A:L", "B:L", "C:L", "D:L"}));
}

TEST_F(WorldUpdatePassTest, DestroyedComponentsRunUntilTheEndOfTheirFrameThenNeverAgain) {
    P('A').onUpdate = [this] { GameObject::Destroy(P('C').gameObject()); };
    EXPECT_EQ(Frame(), (UpdatePassLines{"A:U", "B:U", "C:U", "D:U", "A:L", "B:L", "C:L", "D:L"}));
    P('A').onUpdate = nullptr;
    EXPECT_EQ(Frame(), (UpdatePassLines{"A:U", "B:U", "D:U", "A:L", "B:L", "D:L"}));
}

TEST_F(WorldUpdatePassTest, ComponentsWithoutTheirOwnHooksDoNotDisturbTheOthers) {
    GameObject& g = world.CreateGameObject("Extras");
    g.AddComponent<UpdatePassIdle>();
    g.AddComponent<UpdatePassLateOnly>(lines);
    EXPECT_EQ(Frame(), (UpdatePassLines{"A:U", "B:U", "C:U", "D:U", "A:L", "B:L", "C:L", "D:L", "Late:L"}));
    g.SetActive(false);
    g.SetActive(true);
    EXPECT_EQ(Frame(), (UpdatePassLines{"A:U", "B:U", "C:U", "D:U", "A:L", "B:L", "C:L", "D:L", "Late:L"}));
}

}  // namespace
}  // namespace platform
