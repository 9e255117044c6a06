// Start-up of the outside services the game reports to, and the game's analytics events, on the analytics sink.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/Singleton.h"
#include "platform/scene/Component.h"
#include "platform/core/Json.h"
#include "platform/scene/Object.h"

namespace platform {
class GameObject;
}

// The game-analytics service's progression status.
enum class ProgressionStatus : std::int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

const char* EnumName(ProgressionStatus status);

// Tokens and keys of the services: settings, never constants in code, and never written out in the clear.
struct SdkSettings {
    static constexpr const char* kDefaultAttributionToken = "m5hsydev8w11";
    static constexpr const char* kDefaultSocialAppId = "nightcap";

    std::string attributionToken = kDefaultAttributionToken;
    std::string adSdkKey;  // none shipped: without one the ad service does not start
    std::string socialAppId = kDefaultSocialAppId;

    // NIGHTCAP_ATTRIBUTION_TOKEN, NIGHTCAP_AD_SDK_KEY and NIGHTCAP_SOCIAL_APP_ID override the defaults.
    static SdkSettings FromEnvironment();
};

// The attribution service's configuration as it was handed over (the token is not kept here).
struct AttributionConfig {
    std::string environment = "production";
    std::string logLevel = "Info";
    bool sendInBackground = true;
    bool eventBuffering = false;
    bool launchDeferredDeeplink = true;
};

// The attribution service's scene component, attached to Main's object at start-up.
class AttributionAgent : public platform::Component {
public:
    AttributionConfig config;
};

class SDkInitCtrl : public Framework::Singleton<SDkInitCtrl> {
public:
    std::string ToKen = SdkSettings::kDefaultAttributionToken;
    std::function<void()> CallBackEvent;  // runs once the social service has started
    // The object the attribution agent is attached to at start-up (the app sets its Main's); unset, no agent.
    platform::Ref<platform::GameObject> attributionHost;

    // Reads the settings from the environment, then starts the five services in order.
    void OnInit() override;
    // Starts the services with the given settings instead of the environment's.
    void Init(const SdkSettings& settings);

    void InitAttribution();
    void InitSocial();
    void SocialInitCallback();
    void InitAdMediation();
    void InitEventAnalytics();
    void InitCorvelAnalytics();

    void StartGameEvent();
    void UnlockEvent(const std::string& eventName, std::int32_t id);
    void UpgradeEvent(const std::string& eventName, std::int32_t level);
    void AnalyticsDesignEvent(const std::string& eventName, const platform::Json& fields);
    void AnalyticsLogAppEvent(ProgressionStatus state, std::int32_t level);

    void CorvelAnalytics_LevelStart(std::int32_t level, std::int32_t attemptNum);
    void CorvelAnalytics_LevelComplete(std::int32_t level, std::int32_t attemptNum);
    void CorvelAnalytics_LevelFaill(std::int32_t level, std::int32_t attemptNum);
    void CorvelAnalytics_LevelRestart(std::int32_t level, std::int32_t attemptNum);

    // Whether each service took its start call (the social one reports back through SocialInitCallback).
    bool attributionStarted() const { return attributionStarted_; }
    bool socialInitialized() const { return socialInitialized_; }
    bool adMediationStarted() const { return adMediationStarted_; }

private:
    // The ad service's "initialised" event.
    void OnAdMediationInitialized();
    void LevelEvent(const char* kitEvent, const char* warning, std::int32_t level, std::int32_t attemptNum);

    SdkSettings settings_;
    bool attributionStarted_ = false;
    bool socialInitialized_ = false;
    bool adMediationStarted_ = false;
    std::function<void()> adInitializedHandler_;
};
