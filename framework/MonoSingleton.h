// Scene components of which one is wanted (Main, Core): found in the scene or created on demand.
#pragma once

#include <string>
#include <type_traits>

#include "framework/GameContext.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace Framework {

class Core;

// The simple class name of a type, without namespaces ("Framework::Core" -> "Core").
std::string SimpleTypeName(const std::type_info& type);
// The transform every scene singleton hangs under (Core's own).
platform::Transform& CoreTransform();

// The scene singleton of type T that the current game found or made.
template <typename T>
struct SceneSingletonSlot {
    platform::Ref<T> instance;
};

template <typename T>
class MonoSingleton : public platform::Component {
public:
    // The first active T in the scene, or a new object carrying a T. The creation step never sets it:
    // the first one found wins, and a second one in the scene is neither detected nor removed.
    static T& instance() {
        platform::Ref<T>& s_Instance = Slot();
        if (!s_Instance) {
            T* found = platform::GameObject::FindObjectOfType<T>();
            if (found == nullptr) {
                platform::GameObject& object = platform::World::Current().CreateGameObject("");
                found = &object.template AddComponent<T>();
            }
            s_Instance = found;
        }
        return *s_Instance.get();
    }
    static bool HasInstance() {
        const GameContext* context = GameContext::CurrentOrNull();
        if (context == nullptr) return false;
        const SceneSingletonSlot<T>* slot = context->singletons().template Find<SceneSingletonSlot<T>>();
        return slot != nullptr && static_cast<bool>(slot->instance);
    }

    // The creation step: take the class name and hang under Core (Core itself stays at the root).
    void Awake() override {
        gameObject().SetName(SimpleTypeName(typeid(T)));
        if constexpr (!std::is_same_v<T, Core>) {
            transform().SetParent(&CoreTransform(), false);
        }
    }

private:
    static platform::Ref<T>& Slot() {
        return GameContext::Current().singletons().template Get<SceneSingletonSlot<T>>().instance;
    }
};

}  // namespace Framework
