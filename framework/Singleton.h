// Managers: one per game, made on first use and owned by the current game's context, which destroys them in the
// reverse order of their making. A game world brings its own context, so a new world starts with new managers.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "framework/GameContext.h"

namespace Framework {

template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;

    // The current game's manager; made by T's default constructor on first use. Creating it does not call OnInit.
    static T& instance() { return GameContext::Current().singletons().Get<T>(); }
    static bool HasInstance() { return Existing() != nullptr; }
    // The current game's manager if it was made, else nullptr (never makes one): HasInstance and instance at once.
    static T* Existing() {
        const GameContext* context = GameContext::CurrentOrNull();
        return context != nullptr ? context->singletons().Find<T>() : nullptr;
    }

    virtual void OnInit() {}
    virtual void OnUpdate() {}
};

}  // namespace Framework
