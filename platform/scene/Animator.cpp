// Animator parameters and the transition table that picks the current state.
#include "platform/scene/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Time.h"

namespace platform {

namespace {

bool ParseType(const std::string& text, AnimatorParameterType& type) {
    if (text == "Float") type = AnimatorParameterType::Float;
    else if (text == "Int") type = AnimatorParameterType::Int;
    else if (text == "Bool") type = AnimatorParameterType::Bool;
    else if (text == "Trigger") type = AnimatorParameterType::Trigger;
    else return false;
    return true;
}

bool ParseMode(const std::string& text, AnimatorController::Mode& mode) {
    using Mode = AnimatorController::Mode;
    if (text == "If") mode = Mode::If;
    else if (text == "IfNot") mode = Mode::IfNot;
    else if (text == "Greater") mode = Mode::Greater;
    else if (text == "Less") mode = Mode::Less;
    else if (text == "Equals") mode = Mode::Equals;
    else if (text == "NotEqual") mode = Mode::NotEqual;
    else return false;
    return true;
}

const std::string kNoState;

}  // namespace

bool AnimatorController::FromJson(const nlohmann::ordered_json& json, std::string& error) {
    *this = {};
    if (!json.is_object()) {
        error = "the controller is not an object";
        return false;
    }
    try {
        for (const auto& p : json.value("parameters", nlohmann::ordered_json::array())) {
            Parameter parameter;
            parameter.name = p.at("name").get<std::string>();
            if (!ParseType(p.value("type", std::string("Trigger")), parameter.type)) {
                error = "parameter \"" + parameter.name + "\": unknown type";
                return false;
            }
            parameter.defaultValue = p.value("default", 0.0f);
            parameters.push_back(std::move(parameter));
        }
        for (const auto& s : json.value("states", nlohmann::ordered_json::array())) states.push_back(s.get<std::string>());
        auto stateIndex = [this](const std::string& name) {
            auto it = std::find(states.begin(), states.end(), name);
            return it == states.end() ? -1 : static_cast<int>(it - states.begin());
        };
        if (json.contains("entry")) {
            entry = stateIndex(json["entry"].get<std::string>());
            if (entry < 0) {
                error = "entry state \"" + json["entry"].get<std::string>() + "\" is not among the states";
                return false;
            }
        }
        for (const auto& t : json.value("transitions", nlohmann::ordered_json::array())) {
            Transition transition;
            const std::string from = t.value("from", std::string("Any"));
            const std::string to = t.at("to").get<std::string>();
            transition.from = from == "Any" ? -1 : stateIndex(from);
            transition.to = stateIndex(to);
            if ((from != "Any" && transition.from < 0) || transition.to < 0) {
                error = "transition " + from + " -> " + to + ": unknown state";
                return false;
            }
            for (const auto& c : t.value("conditions", nlohmann::ordered_json::array())) {
                Condition condition;
                const std::string name = c.at("parameter").get<std::string>();
                const bool declared = std::any_of(parameters.begin(), parameters.end(),
                                                  [&name](const Parameter& p) { return p.name == name; });
                if (!declared) {
                    error = "transition " + from + " -> " + to + ": undeclared parameter \"" + name + "\"";
                    return false;
                }
                condition.parameterHash = Animator::StringToHash(name);
                if (!ParseMode(c.value("mode", std::string("If")), condition.mode)) {
                    error = "transition " + from + " -> " + to + ": unknown mode";
                    return false;
                }
                condition.threshold = c.value("threshold", 0.0f);
                transition.conditions.push_back(condition);
            }
            transitions.push_back(std::move(transition));
        }
    } catch (const nlohmann::ordered_json::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

namespace {

// The machine of an animator without a controller: one shared, immutable instance.
const std::shared_ptr<const AnimatorController>& EmptyController() {
    static const std::shared_ptr<const AnimatorController> empty = std::make_shared<const AnimatorController>();
    return empty;
}

}  // namespace

Animator::Animator() : controller_(EmptyController()) { UseFrameClock(); }

void Animator::SetController(AnimatorController controller) {
    SetController(std::make_shared<const AnimatorController>(std::move(controller)));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = controller != nullptr ? std::move(controller) : EmptyController();
    values_.clear();
    warned_.clear();
    for (const auto& p : controller_->parameters) {
        Value value;
        value.hash = StringToHash(p.name);
        value.type = p.type;
        value.number = p.type == AnimatorParameterType::Int ? std::round(p.defaultValue) : p.defaultValue;
        value.flag = p.type == AnimatorParameterType::Bool && p.defaultValue != 0;
        values_.push_back(value);
    }
    stateHashes_.clear();
    for (const auto& s : controller_->states) stateHashes_.push_back(StringToHash(s));
    plainForValues_ = static_cast<std::size_t>(-1);
    Enter(controller_->states.empty() ? -1 : controller_->entry);
    Unsettle();
}

void Animator::Unsettle() {
    unsettled_ = true;
    SetLateUpdateAsleep(false);
}

Animator::Value* Animator::Find(int hash) {
    for (Value& v : values_) {
        if (v.hash == hash) return &v;
    }
    return nullptr;
}

const Animator::Value* Animator::Find(int hash) const {
    for (const Value& v : values_) {
        if (v.hash == hash) return &v;
    }
    return nullptr;
}

Animator::Value* Animator::FindOrAdd(int hash, AnimatorParameterType type) {
    // Only setters come here: whatever they write is looked at in the next evaluation.
    Unsettle();
    if (Value* v = Find(hash)) return v;
    if (controller_->parameters.empty()) {
        values_.push_back(Value{hash, type, 0, false});
        return &values_.back();
    }
    Missing(hash);
    return nullptr;
}

void Animator::Missing(int hash) const {
    if (std::find(warned_.begin(), warned_.end(), hash) != warned_.end()) return;
    warned_.push_back(hash);
    Log::Warning("Animator: no parameter with hash " + std::to_string(hash));
}

void Animator::SetTrigger(int hash) {
    if (Value* v = FindOrAdd(hash, AnimatorParameterType::Trigger)) {
        v->flag = true;
        v->order = ++triggerClock_;
    }
}

void Animator::ResetTrigger(int hash) {
    if (Value* v = FindOrAdd(hash, AnimatorParameterType::Trigger)) v->flag = false;
}

void Animator::SetFloat(int hash, float value) {
    if (Value* v = FindOrAdd(hash, AnimatorParameterType::Float)) v->number = value;
}

void Animator::SetInteger(int hash, int value) {
    if (Value* v = FindOrAdd(hash, AnimatorParameterType::Int)) v->number = static_cast<float>(value);
}

void Animator::SetBool(int hash, bool value) {
    if (Value* v = FindOrAdd(hash, AnimatorParameterType::Bool)) v->flag = value;
}

float Animator::GetFloat(int hash) const {
    const Value* v = Find(hash);
    if (v == nullptr) Missing(hash);
    return v != nullptr ? v->number : 0.0f;
}

int Animator::GetInteger(int hash) const {
    const Value* v = Find(hash);
    if (v == nullptr) Missing(hash);
    return v != nullptr ? static_cast<int>(v->number) : 0;
}

bool Animator::GetBool(int hash) const {
    const Value* v = Find(hash);
    if (v == nullptr) Missing(hash);
    return v != nullptr && v->flag;
}

const std::string& Animator::stateName() const {
    return state_ >= 0 ? controller_->states[static_cast<std::size_t>(state_)] : kNoState;
}

bool Animator::Holds(const AnimatorController::Condition& condition) const {
    using Mode = AnimatorController::Mode;
    const Value* v = Find(condition.parameterHash);
    if (v == nullptr) return false;
    const bool numeric = v->type == AnimatorParameterType::Float || v->type == AnimatorParameterType::Int;
    const float number = numeric ? v->number : (v->flag ? 1.0f : 0.0f);
    switch (condition.mode) {
        case Mode::If: return number != 0;
        case Mode::IfNot: return number == 0;
        case Mode::Greater: return number > condition.threshold;
        case Mode::Less: return number < condition.threshold;
        case Mode::Equals: return number == condition.threshold;
        case Mode::NotEqual: return number != condition.threshold;
    }
    return false;
}

void Animator::Enter(int state) {
    state_ = state;
    stateHash_ = state >= 0 ? stateHashes_[static_cast<std::size_t>(state)] : 0;
    SetFrameClock(0);
}

bool Animator::Applies(const AnimatorController::Transition& transition) const {
    if (transition.from >= 0 ? transition.from != state_ : transition.to == state_) return false;
    return std::all_of(transition.conditions.begin(), transition.conditions.end(),
                       [this](const AnimatorController::Condition& c) { return Holds(c); });
}

bool Animator::TakeTransitionsWithoutTriggers() {
    // Parameters only ever get added (a type never changes), so the list holds until the count changes.
    if (plainForValues_ != values_.size()) {
        plainForValues_ = values_.size();
        plainTransitions_.clear();
        for (std::size_t i = 0; i < controller_->transitions.size(); ++i) {
            const auto& conditions = controller_->transitions[i].conditions;
            const bool usesTrigger = std::any_of(conditions.begin(), conditions.end(), [this](const auto& c) {
                const Value* v = Find(c.parameterHash);
                return v != nullptr && v->type == AnimatorParameterType::Trigger;
            });
            if (!usesTrigger) plainTransitions_.push_back(i);
        }
    }
    if (plainTransitions_.empty()) return true;
    // Bounded by the state count, so conditions that hold both ways cannot spin.
    for (std::size_t step = 0; step < controller_->states.size(); ++step) {
        const AnimatorController::Transition* taken = nullptr;
        for (std::size_t index : plainTransitions_) {
            const auto& transition = controller_->transitions[index];
            if (Applies(transition)) {
                taken = &transition;
                break;
            }
        }
        if (taken == nullptr) return true;
        Enter(taken->to);
    }
    return std::none_of(plainTransitions_.begin(), plainTransitions_.end(),
                        [this](std::size_t index) { return Applies(controller_->transitions[index]); });
}

void Animator::Evaluate(float dt) {
    SetFrameClock(frameClock() + dt);
    Settle();
}

void Animator::Settle() {
    if (!unsettled_) return;
    bool settled = TakeTransitionsWithoutTriggers();
    setTriggers_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (values_[i].type == AnimatorParameterType::Trigger && values_[i].flag) setTriggers_.push_back(i);
    }
    std::sort(setTriggers_.begin(), setTriggers_.end(),
              [this](std::size_t a, std::size_t b) { return values_[a].order < values_[b].order; });
    for (std::size_t index : setTriggers_) {
        Value& trigger = values_[index];
        if (!trigger.flag) continue;  // consumed by an earlier transition
        for (const auto& transition : controller_->transitions) {
            const bool tests = std::any_of(transition.conditions.begin(), transition.conditions.end(),
                                           [&trigger](const auto& c) { return c.parameterHash == trigger.hash; });
            if (!tests || !Applies(transition)) continue;
            for (const auto& c : transition.conditions) {
                Value* v = Find(c.parameterHash);
                if (v->type == AnimatorParameterType::Trigger) v->flag = false;
            }
            Enter(transition.to);
            settled = TakeTransitionsWithoutTriggers();
            break;
        }
        trigger.flag = false;
    }
    unsettled_ = !settled;
}

void Animator::BindFields(FieldBinder& binder) { binder.Field("controller", controllerPath); }

void Animator::Awake() {
    if (controllerPath.empty()) return;
    std::string error;
    std::shared_ptr<const AnimatorController> controller = Resources::LoadAnimatorController(controllerPath, error);
    if (controller != nullptr) {
        SetController(std::move(controller));
    } else if (error.empty()) {
        Log::Error("Animator: cannot load controller \"" + controllerPath + "\"");
    } else {
        Log::Error("Animator: controller \"" + controllerPath + "\": " + error);
    }
}

void Animator::LateUpdate() {
    Settle();
    SetLateUpdateAsleep(!unsettled_);
}

}  // namespace platform
