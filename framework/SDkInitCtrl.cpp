// The services' start-up steps and the design, progression and level events, all sent to the analytics sink.
#include "framework/SDkInitCtrl.h"

#include <cstdio>
#include <cstdlib>

#include "framework/MyDebuger.h"
#include "platform/scene/Analytics.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"

namespace {

// Starts the outside services from one settings object and turns game moments into events on the
// analytics sink. OnInit reads the environment and hands the result to Init, which stores the
// settings and then runs the start steps; attribution, social and ad mediation record in flags
// whether they started. Attribution and ad mediation send their start event even without a token
// or key, while the social event needs an app id. Level progress enters through
// AnalyticsLogAppEvent, which sends a general progression event and passes Start, Complete and
// Fail on to the kit's level events.
std::string Setting(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty still counts as set: it replaces the default with an empty
    // string, which keeps the service that needs it from starting.
    return value != nullptr ? std::string(value) : std::move(fallback);
}

}  // namespace

const char* EnumName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined: return "Undefined";
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. Leaving
    // default out of the switch lets compilers warn when a new status has no name here.
    return "";
}

SdkSettings SdkSettings::FromEnvironment() {
    SdkSettings settings;
    // The current default goes in as the fallback, so an unset variable leaves the field as it
    // was.
    settings.attributionToken = Setting("NIGHTCAP_ATTRIBUTION_TOKEN", settings.attributionToken);
    settings.adSdkKey = Setting("NIGHTCAP_AD_SDK_KEY", settings.adSdkKey);
    settings.socialAppId = Setting("NIGHTCAP_SOCIAL_APP_ID", settings.socialAppId);
    return settings;
}

void SDkInitCtrl::OnInit() { Init(SdkSettings::FromEnvironment()); }

// Set CallBackEvent and attributionHost before this call, since both are used while it runs.
// Creating the singleton does not call OnInit, so nothing starts until OnInit or Init is called.
void SDkInitCtrl::Init(const SdkSettings& settings) {
    settings_ = settings;
    // InitAttribution reads ToKen, not settings_, so the copy has to come before it. It also
    // overwrites any ToKen assigned earlier.
    ToKen = settings.attributionToken;
    InitAttribution();
    InitSocial();
    InitAdMediation();
    InitEventAnalytics();
    InitCorvelAnalytics();
}

void SDkInitCtrl::InitAttribution() {
    AttributionConfig config;
    // The agent is attached with the configuration whether or not a token is set; a missing host
    // skips only the agent, not the start event.
    if (platform::GameObject* host = attributionHost.get()) {
        host->AddComponent<AttributionAgent>().config = config;
    }
    // The token is a credential: only whether one is set reaches the log and the sink.
    attributionStarted_ = !ToKen.empty();
    platform::Log::Info(attributionStarted_ ? "attribution: app token set, starting"
                                            : "attribution: no app token set, not started");
    platform::Analytics::Send("attribution.start", {{"environment", config.environment},
                                                    {"logLevel", config.logLevel},
                                                    {"sendInBackground", config.sendInBackground},
                                                    {"eventBuffering", config.eventBuffering},
                                                    {"launchDeferredDeeplink", config.launchDeferredDeeplink},
                                                    {"tokenSet", attributionStarted_}});
}

void SDkInitCtrl::InitSocial() {
    // The stand-in service finishes starting at once; it counts as started when it has an app id.
    socialInitialized_ = !settings_.socialAppId.empty();
    SocialInitCallback();
}

void SDkInitCtrl::SocialInitCallback() {
    // The flag must be settled before this runs. On failure neither the event is sent nor
    // CallBackEvent run, so code waiting on that callback gets no call.
    if (!socialInitialized_) {
        platform::Log::Info("social: initialisation failed");
        return;
    }
    platform::Analytics::Send("social.activateApp");
    if (CallBackEvent) CallBackEvent();
    platform::Log::Info("social: started, app id " + settings_.socialAppId);
}

void SDkInitCtrl::InitAdMediation() {
    // The handler is stored before the start because it is called from within this same method. It
    // captures this and lives in a member, so it lasts no longer than the object it points to.
    adInitializedHandler_ = [this] { OnAdMediationInitialized(); };
    const bool keySet = !settings_.adSdkKey.empty();
    platform::Log::Info(keySet ? "ad mediation: SDK key set, starting" : "ad mediation: no SDK key set, not started");
    adMediationStarted_ = keySet;
    // Only whether a key is set goes out, not the key itself.
    platform::Analytics::Send("adMediation.start", {{"keySet", keySet}});
    if (adMediationStarted_ && adInitializedHandler_) adInitializedHandler_();
}

void SDkInitCtrl::OnAdMediationInitialized() {
    platform::Log::Warning("ad mediation: SDK initialised, ads can be loaded");
}

void SDkInitCtrl::InitEventAnalytics() { platform::Analytics::Send("analytics.start"); }

// Needs no key or token, so both events go out on each start.
void SDkInitCtrl::InitCorvelAnalytics() {
    platform::Analytics::Send("kit.hideDebugOverlay");
    platform::Analytics::Send("kit.gameStart");
}

void SDkInitCtrl::StartGameEvent() {
    const std::string eventName = "Start_Game";
    platform::Analytics::Send(eventName);
    MyDebuger::LogFormat("StartGameEvent  eventName = {0}", eventName);
}

// The caller picks the event name; the sink gets the id under the field "Id", while UpgradeEvent
// uses "Level" for its number.
void SDkInitCtrl::UnlockEvent(const std::string& eventName, std::int32_t id) {
    platform::Analytics::Send(eventName, {{"Id", id}});
    MyDebuger::LogFormat("UnlockEvent  eventName = {0} id = {1}", eventName, id);
}

void SDkInitCtrl::UpgradeEvent(const std::string& eventName, std::int32_t level) {
    platform::Analytics::Send(eventName, {{"Level", level}});
    MyDebuger::LogFormat("UpgradeEvent  eventName = {0} level = {1}", eventName, level);
}

void SDkInitCtrl::AnalyticsDesignEvent(const std::string& eventName, const platform::Json& fields) {
    platform::Analytics::Send(eventName, fields);
}

// Reports one level result twice: as a general progression event with a padded text number, then
// as a kit event with the plain number and the attempt fixed at 1.
void SDkInitCtrl::AnalyticsLogAppEvent(ProgressionStatus state, std::int32_t level) {
    char padded[16];
    // Three digits is a minimum width: 7 gives "007" and 1000 stays "1000". The longest 32-bit
    // value takes 11 characters plus the terminator, so 16 bytes hold any level.
    std::snprintf(padded, sizeof padded, "%03d", static_cast<int>(level));
    const std::string progression = padded;
    platform::Log::Info(std::string("progression ") + EnumName(state) + " " + progression);
    platform::Analytics::Send("progression", {{"status", EnumName(state)}, {"progression", progression}});
    // Base 10 is stated because of the leading zeros: "010" must read back as 10, where base 0
    // would take it as octal 8.
    const std::int32_t n = static_cast<std::int32_t>(std::strtol(progression.c_str(), nullptr, 10));
    switch (state) {
        case ProgressionStatus::Start: CorvelAnalytics_LevelStart(n, 1); break;
        case ProgressionStatus::Complete: CorvelAnalytics_LevelComplete(n, 1); break;
        case ProgressionStatus::Fail: CorvelAnalytics_LevelFaill(n, 1); break;
        // An undefined status has already gone out as a progression event; it has no matching kit
        // event.
        case ProgressionStatus::Undefined: break;
    }
}

// Shared body of the four level events. The attempt number goes to the sink only; the log line
// carries the warning text and the level.
void SDkInitCtrl::LevelEvent(const char* kitEvent, const char* warning, std::int32_t level, std::int32_t attemptNum) {
    platform::Analytics::Send(kitEvent, {{"level", level}, {"attempt", attemptNum}});
    platform::Log::Warning(std::string(warning) + " " + std::to_string(level));
}

void SDkInitCtrl::CorvelAnalytics_LevelStart(std::int32_t level, std::int32_t attemptNum) {
    LevelEvent("kit.levelStart", "CorvelAnalytics_LevelStart", level, attemptNum);
}
void SDkInitCtrl::CorvelAnalytics_LevelComplete(std::int32_t level, std::int32_t attemptNum) {
    LevelEvent("kit.levelComplete", "CorvelAnalytics_LevelComplete", level, attemptNum);
}
void SDkInitCtrl::CorvelAnalytics_LevelFaill(std::int32_t level, std::int32_t attemptNum) {
    LevelEvent("kit.levelFail", "CorvelAnalytics_LevelFail", level, attemptNum);
}
void SDkInitCtrl::CorvelAnalytics_LevelRestart(std::int32_t level, std::int32_t attemptNum) {
    LevelEvent("kit.levelRestart", "CorvelAnalytics_LevelRestart", level, attemptNum);
}
