// The language table and the current language: lazy loading, lookups and the language-changed listeners.
#include "data/LocalizationManager.h"

#include "framework/GameContext.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/Extension.h"
#include "data/GameConfiguration.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {

struct Listener {
    LocalizationManager::ListenerId id;
    std::shared_ptr<std::function<void()>> call;
};

struct State {
    LanguageType languageType = LanguageType::Chinese;
    std::optional<std::map<std::int32_t, LanguageData>> table;
    std::vector<Listener> listeners;
    LocalizationManager::ListenerId nextId = 1;
};

State& state() { return Framework::GameContext::Current().singletons().Get<State>(); }

}  // namespace

const char* EnumName(LanguageType type) {
    switch (type) {
        case LanguageType::Chinese: return "Chinese";
        case LanguageType::English: return "English";
    }
    return "";
}

bool FromJson(const platform::Json& value, LanguageData& out) {
    if (!value.is_object()) return false;
    using platform::json::Read;
    Read(value, "templateId", out.templateId);
    Read(value, "desc", out.desc);
    Read(value, "Chinese", out.Chinese);
    Read(value, "English", out.English);
    return true;
}

LanguageType LocalizationManager::languageType() { return state().languageType; }

void LocalizationManager::CutLanguageType(LanguageType languageType) {
    state().languageType = languageType;
    // A copy: a listener may subscribe or unsubscribe widgets while it runs; removed ones are not called.
    const std::vector<Listener> listeners = state().listeners;
    for (const Listener& listener : listeners) {
        const auto& live = state().listeners;
        const bool stillThere =
            std::any_of(live.begin(), live.end(), [&](const Listener& l) { return l.id == listener.id; });
        if (stillThere) (*listener.call)();
    }
}

bool LocalizationManager::LoadLanguageDataFromText(std::string_view jsonText) {
    auto& table = state().table;
    if (table) table->clear();
    else table.emplace();
    std::string error;
    const auto parsed = platform::json::Parse(jsonText, &error);
    if (!parsed || !parsed->is_array()) {
        platform::Log::Error("Language table is not a JSON array of rows" + (error.empty() ? "" : ": " + error));
        return false;
    }
    for (const platform::Json& row : *parsed) {
        LanguageData data;
        if (!FromJson(row, data)) continue;
        table->emplace(data.templateId, std::move(data));  // the first row of an id wins
    }
    return true;
}

void LocalizationManager::LoadLanguageData() {
    std::string text = platform::Resources::LoadText(kTablePath).value_or("");
    const auto configuration = GameConfiguration::Load();
    if (configuration && configuration->isEncrypt) text = Extension::DecryptString(text, configuration->key);
    LoadLanguageDataFromText(text);
}

std::string LocalizationManager::GetLanguageData(std::int32_t languageId) {
    if (!state().table) LoadLanguageData();
    const auto& table = *state().table;
    if (const auto it = table.find(languageId); it != table.end())
        return state().languageType == LanguageType::English ? it->second.English : it->second.Chinese;
    platform::Log::Error("languageDataDic 中没有此 id " + std::to_string(languageId));
    LoadLanguageData();
    return kMissingText;
}

const std::map<std::int32_t, LanguageData>* LocalizationManager::languageDataDic() {
    return state().table ? &*state().table : nullptr;
}

LocalizationManager::ListenerId LocalizationManager::AddLanguageChangedListener(std::function<void()> listener) {
    const ListenerId id = state().nextId++;
    state().listeners.push_back({id, std::make_shared<std::function<void()>>(std::move(listener))});
    return id;
}

void LocalizationManager::RemoveLanguageChangedListener(ListenerId id) {
    std::erase_if(state().listeners, [id](const Listener& l) { return l.id == id; });
}

std::size_t LocalizationManager::languageChangedListenerCount() { return state().listeners.size(); }

void LocalizationManager::Reset() { state() = State{}; }
