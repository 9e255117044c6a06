// The state machines' transitions, ticks and teardown.
#include "framework/StateMachine.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace Framework {
namespace {

void ReportMissing(const std::string& name) {
    std::string text = FSM::LOG_GET;
    text.replace(text.find("{0}"), 3, name);
    platform::Log::Error(text);
}

}  // namespace

void State::Init(StateMachine* stateMachine, const std::string& name, const std::any& obj) {
    m_StateMachine = stateMachine;
    m_Name = name;
    OnInit(obj);
}

const FSM::Entry* FSM::Find(const std::string& name) const {
    auto it = std::find_if(m_StateMap.begin(), m_StateMap.end(), [&](const Entry& e) { return e.first == name; });
    return it == m_StateMap.end() ? nullptr : &*it;
}

State* FSM::Get(const std::string& name) const {
    const Entry* entry = Find(name);
    return entry ? entry->second.get() : nullptr;
}

void FSM::Init(const std::string& name) {
    const Entry* entry = Find(name);
    if (!entry) {
        ReportMissing(name);
        return;
    }
    // A forced start: the previous state is neither asked nor exited.
    m_State = entry->second;
    m_LastState.reset();
    std::shared_ptr<State> current = m_State;
    current->OnEnter();
}

bool FSM::Enter(const std::string& name) {
    const Entry* entry = Find(name);
    if (!entry) return false;
    std::shared_ptr<State> next = entry->second;
    if (std::shared_ptr<State> current = m_State) {
        if (!current->OnCondition(name)) return false;
        current->OnExit();
    }
    m_LastState = std::move(m_State);
    m_State = next;
    next->OnEnter();
    return true;
}

void FSM::Remove(const std::string& name) {
    const Entry* entry = Find(name);
    if (!entry) {
        ReportMissing(name);
        return;
    }
    std::shared_ptr<State> removed = entry->second;
    removed->OnDestroy();
    std::erase_if(m_StateMap, [&](const Entry& e) { return e.second == removed; });
}

void FSM::Clear() {
    const std::vector<Entry> snapshot = m_StateMap;
    for (const Entry& entry : snapshot) entry.second->OnDestroy();
    m_StateMap.clear();
}

void FSM::OnUpdate() {
    if (!enabled()) return;
    // Held here so a state that switches or removes itself while ticking stays alive until it returns.
    if (std::shared_ptr<State> current = m_State) current->OnUpdate();
}

State* ISM::Get(const std::string& name) const {
    auto it = m_StateMap.find(name);
    return it == m_StateMap.end() ? nullptr : it->second.get();
}

void ISM::Remove(const std::string& name) {
    auto it = m_StateMap.find(name);
    if (it == m_StateMap.end()) return;
    std::shared_ptr<State> removed = it->second;
    removed->OnDestroy();
    m_StateMap.erase(name);
    std::erase(m_StateList, removed);
}

void ISM::Remove(const State* s) {
    if (!s) return;
    auto it = m_StateMap.find(s->name());
    if (it == m_StateMap.end()) return;
    std::shared_ptr<State> registered = it->second;
    registered->OnDestroy();
    m_StateMap.erase(s->name());
    std::erase_if(m_StateList, [s](const std::shared_ptr<State>& p) { return p.get() == s; });
}

void ISM::Clear() {
    m_StateMap.clear();
    const std::vector<std::shared_ptr<State>> snapshot = m_StateList;
    for (const auto& state : snapshot) state->OnDestroy();
    m_StateList.clear();
}

void ISM::OnUpdate() {
    if (!enabled()) return;
    // The length is read anew each step: a state may add or remove states while ticking.
    for (std::size_t i = 0; i < m_StateList.size(); ++i) {
        std::shared_ptr<State> state = m_StateList[i];
        state->OnUpdate();
    }
}

std::vector<State*> ISM::states() const {
    std::vector<State*> result;
    result.reserve(m_StateList.size());
    for (const auto& state : m_StateList) result.push_back(state.get());
    return result;
}

}  // namespace Framework
