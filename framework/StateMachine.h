// Named-state machines: FSM runs one current state, ISM runs all of its states side by side.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework {

class StateMachine {
public:
    virtual ~StateMachine() = default;

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    virtual void OnUpdate() {}
    virtual void OnDestroy() {}

private:
    bool m_Enabled = true;
};

class State {
public:
    virtual ~State() = default;

    StateMachine* stateMachine() const { return m_StateMachine; }
    const std::string& name() const { return m_Name; }

    void Init(StateMachine* stateMachine, const std::string& name, const std::any& obj);

    virtual void OnInit(const std::any& /*obj*/) {}
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnUpdate() {}
    virtual void OnDestroy() {}
    // Asked before the machine leaves this state for `nextState`; by default a state never re-enters itself.
    virtual bool OnCondition(const std::string& nextState) { return nextState != m_Name; }

private:
    StateMachine* m_StateMachine = nullptr;
    std::string m_Name;
};

template <class S>
concept StateType = std::is_base_of_v<State, S> && std::is_default_constructible_v<S>;

class FSM : public StateMachine {
public:
    static constexpr const char* LOG_GET = "Can't find out state:{0}.";

    // Returns the state already registered under `name` untouched, or registers a new S (not entered).
    template <StateType S>
    State* Add(const std::string& name, std::any obj = {}) {
        if (State* existing = Get(name)) return existing;
        auto created = std::make_shared<S>();
        m_StateMap.emplace_back(name, created);
        created->Init(this, name, obj);
        return created.get();
    }

    void Init(const std::string& name);
    bool Enter(const std::string& name);
    State* Get(const std::string& name) const;
    void Remove(const std::string& name);
    void Clear();

    void OnUpdate() override;
    void OnDestroy() override { Clear(); }

    State* state() const { return m_State.get(); }
    State* lastState() const { return m_LastState.get(); }

private:
    using Entry = std::pair<std::string, std::shared_ptr<State>>;

    const Entry* Find(const std::string& name) const;

    // Insertion order, which is also the order Clear destroys in. Shared so that a state removed from
    // the map stays alive while `state` or `lastState` still points at it.
    std::vector<Entry> m_StateMap;
    std::shared_ptr<State> m_State;
    std::shared_ptr<State> m_LastState;
};

class ISM : public StateMachine {
public:
    // Every state of an ISM is active from the moment it is added.
    template <StateType S>
    State* Add(const std::string& name, std::any obj = {}) {
        if (State* existing = Get(name)) return existing;
        auto created = std::make_shared<S>();
        m_StateMap.emplace(name, created);
        m_StateList.push_back(created);
        created->Init(this, name, obj);
        created->OnEnter();
        return created.get();
    }

    State* Get(const std::string& name) const;
    void Remove(const std::string& name);
    void Remove(const State* s);
    void Clear();

    void OnUpdate() override;
    void OnDestroy() override { Clear(); }

    // The states in the order added, which is the tick order.
    std::vector<State*> states() const;

private:
    std::unordered_map<std::string, std::shared_ptr<State>> m_StateMap;
    std::vector<std::shared_ptr<State>> m_StateList;
};

}  // namespace Framework
