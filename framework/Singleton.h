// Process-wide managers: created on first use, torn down together when the game world is rebuilt.
#pragma once

#include <functional>
#include <memory>

namespace Framework {

// Keeps the teardown of every live singleton so the whole world can be rebuilt (tests, new games).
class SingletonRegistry {
public:
    static void Register(std::function<void()> destroy);
    // Destroys the singletons in the reverse order of their creation.
    static void DestroyAll();
};

template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;

    // The manager; made by T's default constructor on first use. Creating it does not call OnInit.
    static T& instance() {
        if (!s_instance) {
            s_instance = std::make_unique<T>();
            SingletonRegistry::Register([] { s_instance.reset(); });
        }
        return *s_instance;
    }
    static bool HasInstance() { return s_instance != nullptr; }

    virtual void OnInit() {}
    virtual void OnUpdate() {}

private:
    inline static std::unique_ptr<T> s_instance;
};

}  // namespace Framework
