// Every component type the game's scenes and templates use can be named in scene data.
#include "shell/ShellComponents.h"

#include <gtest/gtest.h>

#include "data/LocalizationManager.h"
#include "data/LocalizationText.h"
#include "platform/audio/Audio.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace {

TEST(ShellComponents, SceneDataCanCarryTextSoundAndParticleComponents) {
    test::TestWorld world;
    RegisterGameComponents(world.world().registry());
    for (const char* name : {"Main", "Camera", "Text", "LocalizationText", "AudioSource", "ParticleSystem",
                             "NavMeshAgent", "SphereCollider", "Animator", "TextLabel"}) {
        EXPECT_TRUE(world.world().registry().Has(name)) << name;
    }

    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Label", "components": [{"type": "Text", "text": "old"}, {"type": "LocalizationText", "id": [930001]}]},
        {"name": "Speaker", "components": [{"type": "AudioSource"}, {"type": "ParticleSystem"}]}
    ]})");
    ASSERT_TRUE(world.world().LoadSceneJson(scene, "inline"));

    platform::GameObject* label = platform::GameObject::Find("Label");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->GetComponent<LocalizationText>(), nullptr);
    // The localized text filled its widget from the language table when it became active.
    EXPECT_EQ(label->GetComponent<platform::Text>()->text, LocalizationManager::GetLanguageData(930001));
    platform::GameObject* speaker = platform::GameObject::Find("Speaker");
    ASSERT_NE(speaker, nullptr);
    EXPECT_NE(speaker->GetComponent<platform::AudioSource>(), nullptr);
    EXPECT_NE(speaker->GetComponent<platform::ParticleSystem>(), nullptr);
}

}  // namespace
