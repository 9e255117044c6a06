// The scene component types of the game; each subsystem adds its own line here.
#include "shell/ShellComponents.h"

#include "data/LocalizationText.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/EngineComponents.h"
#include "shell/Main.h"

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    platform::RegisterEngineComponents(registry);
    registry.Register<Main>("Main");
    registry.Register<platform::Camera>("Camera");
    registry.Register<LocalizationText>("LocalizationText");
}
