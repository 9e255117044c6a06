// Test helpers for the panels: the shipped game started in a test world (Main's scene, optionally the bar), and a
// finger on its UI.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "data/PlayerDataManager.h"
#include "framework/SoundSystem.h"
#include "platform/scene/Input.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "shell/ShellTestSupport.h"
#include "shell/UIProbe.h"
#include "ui/UIPanelManager.h"

namespace paneltest {

// Every step finished: no guide marker, no arrow, every feature open.
inline constexpr const char* kGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

class PanelGameTest : public shelltest::ShellSceneTest {
protected:
    // The game as it starts: Main's scene (and the bar when asked), the first frame run, so the panel manager has
    // read its table and the main panel is up. The guide record is stored first.
    void StartGame(bool withBar, const char* guide = kGuideDone) {
        platform::Application::SetDeviceLanguage(language);
        shelltest::StoreGuideRecord(dataDir, guide);
        LoadMainScene();
        if (withBar) {
            const auto loaded = world->world().LoadScene("Scenes/Bar");
            ASSERT_TRUE(loaded) << loaded.error;
            ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        }
        world->Step();
    }
    UIPanelManager& Panels() { return UIPanelManager::instance(); }
    void Push(UIPanelLayer layer, const char* panel, std::any obj = {}) {
        Panels().PushPanel(layer, panel, std::move(obj));
    }
    // Frames enough for any pop-in or pop-out to end.
    void Settle() { world->StepFrames(20); }

    platform::Vector2 Centre(std::string_view path) {
        std::string why;
        const auto centre = UIProbe::ElementCentre(path, &why);
        EXPECT_TRUE(centre.has_value()) << path << ": " << why;
        return centre.value_or(platform::Vector2{-1, -1});
    }
    // The finger goes down at the element's centre in one frame and up in the next.
    void Tap(std::string_view path) {
        const platform::Vector2 at = Centre(path);
        PressAt(at);
        ReleaseAt(at);
    }
    void PressAt(platform::Vector2 at) {
        world->world().RunOnce(platform::FramePhase::PollInput, [at] { platform::Input::PointerDown(at); });
        world->Step();
    }
    void MoveTo(platform::Vector2 at) {
        world->world().RunOnce(platform::FramePhase::PollInput, [at] { platform::Input::PointerMove(at); });
        world->Step();
    }
    void ReleaseAt(platform::Vector2 at) {
        world->world().RunOnce(platform::FramePhase::PollInput, [at] {
            platform::Input::PointerMove(at);
            platform::Input::PointerUp();
        });
        world->Step();
    }
    void TapKey(platform::Key key) {
        world->world().RunOnce(platform::FramePhase::PollInput, [key] { platform::Input::TapKey(key); });
        world->Step();
    }
    // Click sounds playing now.
    int ClickSounds() const {
        int playing = 0;
        for (const Framework::SoundObject* sound : Framework::SoundSystem::instance().soundObjects())
            playing += sound->soundInfo.id == SoundDefine::ON_CLICK ? 1 : 0;
        return playing;
    }
    int Gold() const { return PlayerDataManager::instance().GetCurrency(CurrencyType::Gold); }
    void SetGold(int gold) {
        PlayerDataManager& bank = PlayerDataManager::instance();
        ASSERT_TRUE(bank.ChangeCurrency(CurrencyType::Gold, gold - Gold()));
    }
    bool Shown(std::string_view path) {
        platform::Transform* canvas = UIProbe::Canvas();
        platform::Transform* node = canvas != nullptr ? canvas->Find(path) : nullptr;
        return node != nullptr && node->gameObject().activeInHierarchy();
    }

    std::string language = "en";
};

}  // namespace paneltest
