// Registration of the game's scene component types, so scene files can name them.
#pragma once

namespace platform {
class ComponentRegistry;
}

// Every scene component type of the game, by the name scene files use ("Main", "Camera", ...).
void RegisterGameComponents(platform::ComponentRegistry& registry);
