// The component registry: factories by type name, and type names by type.
#include "platform/scene/ComponentRegistry.h"

#include "platform/core/Log.h"

namespace platform {

void ComponentRegistry::RegisterFactory(std::string typeName, std::type_index type, Factory factory) {
    auto it = byName_.find(typeName);
    if (it != byName_.end()) {
        if (it->second.type != type) {
            Log::Warning("ComponentRegistry: \"" + typeName + "\" now names another type");
            byType_.erase(it->second.type);
        }
        it->second = Entry{type, std::move(factory)};
    } else {
        byName_.emplace(typeName, Entry{type, std::move(factory)});
    }
    byType_[type] = std::move(typeName);
}

bool ComponentRegistry::Has(std::string_view typeName) const { return byName_.find(typeName) != byName_.end(); }

std::unique_ptr<Component> ComponentRegistry::Make(std::string_view typeName) const {
    auto it = byName_.find(typeName);
    if (it == byName_.end()) return nullptr;
    return it->second.factory();
}

Component* ComponentRegistry::Create(std::string_view typeName, GameObject& object) const {
    std::unique_ptr<Component> component = Make(typeName);
    if (component == nullptr) return nullptr;
    return &object.AddComponent(std::move(component));
}

std::string_view ComponentRegistry::NameOf(std::type_index type) const {
    if (type == typeid(GameObject)) return "GameObject";
    if (type == typeid(Transform)) return "Transform";
    auto it = byType_.find(type);
    return it == byType_.end() ? std::string_view{} : std::string_view{it->second};
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(byName_.size());
    for (const auto& [name, entry] : byName_) names.push_back(name);
    return names;
}

}  // namespace platform
