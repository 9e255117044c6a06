// Fuzz target: the scene loader, on a scene text (comments allowed, as in the shipped files) and, for an object,
// on it as a template that is instantiated. A load either builds the whole scene or leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"
#include "shell/ShellComponents.h"

namespace {

std::size_t RootCount(platform::World& world) { return world.RootObjects().size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Game game;
    platform::World& world = game.world();
    RegisterGameComponents(world.registry());
    const auto scene = nlohmann::ordered_json::parse(fuzz::Text(data, size), nullptr, false, true);
    if (scene.is_discarded()) return 0;

    const std::size_t before = RootCount(world);
    platform::SceneLoader loader(world);
    const platform::LoadResult loaded = loader.LoadScene(scene, "fuzz");
    if (!loaded) fuzz::Require(RootCount(world) == before, "a failed scene load left objects behind");

    if (scene.is_object()) {
        std::string error;
        const auto templ = platform::Template::Parse("fuzz", fuzz::Text(data, size), &error);
        if (templ != nullptr) {
            const std::size_t roots = RootCount(world);
            platform::GameObject* made = loader.Instantiate(*templ, {}, &error);
            if (made == nullptr) fuzz::Require(RootCount(world) == roots, "a failed instantiation left objects behind");
        }
    }
    // A few frames: what woke must also run.
    for (int frame = 0; frame < 3; ++frame) game.game().Step(1.0f / 60.0f);
    return 0;
}
