// The teardown list of the singletons.
#include "framework/Singleton.h"

#include <vector>

namespace Framework {
namespace {
std::vector<std::function<void()>>& Destroyers() {
    static std::vector<std::function<void()>> destroyers;
    return destroyers;
}
}  // namespace

void SingletonRegistry::Register(std::function<void()> destroy) { Destroyers().push_back(std::move(destroy)); }

void SingletonRegistry::DestroyAll() {
    // A destructor may touch another singleton; take the list first so that can register anew.
    auto destroyers = std::move(Destroyers());
    Destroyers().clear();
    for (auto it = destroyers.rbegin(); it != destroyers.rend(); ++it) (*it)();
}

}  // namespace Framework
