// Animation parameters (triggers, floats, bools, ints, by name or hash) and a small state machine over them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Component.h"

namespace platform {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// The state machine a character's animator runs. Its JSON form:
//   {
//     "parameters":  [{"name": "IsWalk", "type": "Trigger"}, {"name": "DanceBlend", "type": "Float", "default": 0}],
//     "states":      ["Idle", "Walk", "Sit"],        // the first is the entry state unless "entry" names one
//     "entry":       "Idle",
//     "transitions": [{"from": "Any", "to": "Walk", "conditions": [{"parameter": "IsWalk"}]},
//                     {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}]}]
//   }
// Types: "Float", "Int", "Bool", "Trigger". Condition modes: "If" (bool true or trigger set; the default), "IfNot",
// "Greater", "Less", "Equals", "NotEqual" (numbers against "threshold"). "from": "Any" leaves any other state.
// An evaluation (once a frame) first takes transitions without triggers whose conditions hold (table order), then
// goes through the triggers set since the last one in the order they were set: each takes the first transition
// from the current state that tests it and whose conditions all hold, or is dropped. So a run of triggers set in
// one frame ends in the state of the last that applies. A transition consumes its triggers. An "Any" transition
// never re-enters the current state.
struct AnimatorController {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Trigger;
        float defaultValue = 0;
    };
    struct Condition {
        int parameterHash = 0;
        Mode mode = Mode::If;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // state index, -1 = any state
        int to = 0;
        std::vector<Condition> conditions;
    };

    std::vector<Parameter> parameters;
    std::vector<std::string> states;
    int entry = 0;
    std::vector<Transition> transitions;

    // Parses the form above; on a problem returns false with a message in error and leaves *this unspecified.
    bool FromJson(const nlohmann::ordered_json& json, std::string& error);
};

class Animator final : public Component {
public:
    Animator();

    // A stable 32-bit hash of a parameter or state name (FNV-1a).
    static int StringToHash(std::string_view name);

    // Replaces the machine and every parameter with the controller's; enters its entry state.
    void SetController(AnimatorController controller);
    // A controller shared with other animators (Resources keeps one per file).
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController& controller() const { return *controller_; }

    // A controller that declares parameters rejects other names: the call logs a warning once per name and does
    // nothing (reads give 0 / false). Without declared parameters any name is taken, typed by its first setter.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int hash, float value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int hash, int value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int hash, bool value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int hash) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int hash) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int hash) const;
    // Whether a trigger is set and not yet consumed.
    bool IsTriggerSet(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool HasParameter(int hash) const { return Find(hash) != nullptr; }

    // The current state, for the procedural animation: name, hash and seconds spent in it.
    const std::string& stateName() const;
    int stateHash() const { return stateHash_; }
    float stateTime() const { return frameClock(); }
    bool IsInState(std::string_view name) const { return stateHash_ == StringToHash(name); }

    // Advances the state time by dt and runs the transitions as above. In a frame the world advances the state time
    // and LateUpdate runs the transitions. Nothing depends on time, so the transitions are only looked at after a
    // parameter or the machine changed: a settled animator sleeps through LateUpdate until then.
    void Evaluate(float dt);

    // Scene setting "controller": resource path of the controller's JSON, loaded on Awake.
    std::string controllerPath;
    void BindFields(FieldBinder& binder) override;
    void Awake() override;
    void LateUpdate() override;

private:
    struct Value {
        int hash = 0;
        AnimatorParameterType type = AnimatorParameterType::Trigger;
        float number = 0;  // floats and ints
        bool flag = false;  // bools and triggers
        std::uint64_t order = 0;  // when a trigger was set
    };
    Value* Find(int hash);
    Value* FindOrAdd(int hash, AnimatorParameterType type);
    const Value* Find(int hash) const;
    void Missing(int hash) const;
    bool Holds(const AnimatorController::Condition& condition) const;
    void Enter(int state);
    bool Applies(const AnimatorController::Transition& transition) const;
    // False when it stopped at the step bound with a transition still applying.
    bool TakeTransitionsWithoutTriggers();
    // A parameter or the machine changed: evaluated again at the next LateUpdate.
    void Unsettle();
    // The transitions of one evaluation, after the state time moved on.
    void Settle();

    std::shared_ptr<const AnimatorController> controller_;  // never null once constructed
    std::vector<int> stateHashes_;
    std::vector<Value> values_;
    int state_ = -1;
    int stateHash_ = 0;
    std::uint64_t triggerClock_ = 0;
    mutable std::vector<int> warned_;
    std::vector<std::size_t> setTriggers_;  // scratch of Evaluate
    // Transitions that test no trigger, in table order; found again whenever parameters were added.
    std::vector<std::size_t> plainTransitions_;
    std::size_t plainForValues_ = static_cast<std::size_t>(-1);
    // A parameter or the machine changed since the last evaluation, or that one stopped short of a settled state.
    bool unsettled_ = true;
};

}  // namespace platform
