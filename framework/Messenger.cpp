// The messenger's event table and its type-mismatch report.
#include "framework/Messenger.h"

#include <cxxabi.h>

#include <cstdlib>

#include "framework/GameContext.h"

namespace {

std::string ReadableName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);  // allocated by the demangler with malloc
    return name;
}

}  // namespace

Messenger::Table& Messenger::EventTable() { return Framework::GameContext::Current().messenger().table; }

Messenger::Entry& Messenger::OnListenerAdding(std::string_view eventType) {
    auto& table = EventTable();
    auto it = table.find(eventType);
    return it != table.end() ? it->second : table.emplace(std::string(eventType), Entry{}).first->second;
}

void Messenger::OnListenerRemoved(std::string_view eventType) {
    auto& table = EventTable();
    auto it = table.find(eventType);
    if (it != table.end() && !it->second.list) table.erase(it);
}

void Messenger::ThrowMismatch(std::string_view eventType, const char* action, std::type_index registered,
                              std::type_index given) {
    throw ListenerTypeMismatch("cannot " + std::string(action) + " a listener of type " + ReadableName(given) +
                               " on event \"" + std::string(eventType) + "\", which holds listeners of type " +
                               ReadableName(registered));
}

void Messenger::ClearAllDelegate() { EventTable().clear(); }

bool Messenger::HasEvent(std::string_view eventType) { return EventTable().contains(eventType); }

std::size_t Messenger::ListenerCount(std::string_view eventType) {
    auto& table = EventTable();
    auto it = table.find(eventType);
    return it == table.end() ? 0 : it->second.count;
}
