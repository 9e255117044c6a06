// A static field whose value belongs to the current game: every read and write reaches that game's copy, which is
// made on first use and goes with the game. `Tag` tells apart fields of the same type.
#pragma once

#include "framework/GameContext.h"

namespace Framework {

template <typename T, typename Tag>
class PerGame {
public:
    T& get() const { return GameContext::Current().singletons().Get<Holder>().value; }
    operator T&() const { return get(); }  // NOLINT(google-explicit-constructor): reads like the plain field
    const PerGame& operator=(const T& value) const {
        get() = value;
        return *this;
    }
    T* operator->() const { return &get(); }

private:
    struct Holder {
        T value{};
    };
};

}  // namespace Framework
