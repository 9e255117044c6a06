// The language table and the current language: lazy loading, lookups and the language-changed listeners.
#include "data/LocalizationManager.h"

#include "framework/GameContext.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/Extension.h"
#include "data/GameConfiguration.h"
#include "platform/io/InputFile.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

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

constexpr const char* kLanguageSource = "Language table";

// One row, strictly: "" when it is sound, else what is wrong. Members match their names in any case, as the upgrade
// tables' do.
std::string ReadLanguageRow(const platform::Json& row, LanguageData& out) {
    if (!row.is_object()) return "not an object but " + platform::json::DumpShort(row);
    const platform::Json* id = platform::json::FindIgnoringCase(row, "templateId");
    if (id == nullptr) return "no \"templateId\"";
    LanguageData data;
    if (!platform::json::FromJson(*id, data.templateId)) return platform::json::MemberTypeProblem("templateId", "a whole number", *id);
    const std::pair<const char*, std::string*> texts[] = {
        {"desc", &data.desc}, {"Chinese", &data.Chinese}, {"English", &data.English}};
    for (const auto& [name, target] : texts) {
        const platform::Json* member = platform::json::FindIgnoringCase(row, name);
        if (member != nullptr && !platform::json::FromJson(*member, *target))
            return platform::json::MemberTypeProblem(name, "a string", *member);
    }
    out = std::move(data);
    return {};
}

// The resource's text, deciphered when the configuration says so; nullopt with "<file>: <problem>".
std::optional<std::string> LanguageTableText(std::string& source, std::string& problem) {
    const auto file = platform::Resources::ResolveFile(LocalizationManager::kTablePath);
    if (file.empty()) {
        // Something that is not a regular file may stand in its place; say so rather than "missing".
        std::filesystem::path candidate = platform::Resources::root() / LocalizationManager::kTablePath;
        candidate += ".json";
        std::error_code ec;
        std::string error;
        if (std::filesystem::exists(candidate, ec) && !platform::input_file::Read(candidate.string(), &error)) {
            problem = error;
        } else {
            problem = LocalizationManager::kTablePath;
            problem += ": the language table is missing under ";
            problem += platform::Resources::root().generic_string();
        }
        return std::nullopt;
    }
    source = file.generic_string();
    std::string error;
    auto text = platform::input_file::Read(file.string(), &error);
    if (!text) {
        problem = error;
        return std::nullopt;
    }
    const auto configuration = GameConfiguration::Load();
    if (configuration && configuration->isEncrypt) {
        *text = Extension::DecryptString(*text, configuration->key);
        if (text->empty()) {
            problem = source + ": cannot be deciphered with the configured key";
            return std::nullopt;
        }
    }
    return text;
}

// The rows of a parsed table into the current game's table (emptied first).
void LoadParsedRows(const platform::Json& rows, const std::string& source) {
    auto& table = state().table;
    if (table) table->clear();
    else table.emplace();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        LanguageData data;
        std::string problem = ReadLanguageRow(rows[i], data);
        if (problem.empty() && table->contains(data.templateId)) {
            problem = "templateId ";
            problem += std::to_string(data.templateId);
            problem += " again; the first row of it is kept";
        }
        if (!problem.empty()) {
            std::string line = source;
            line += ": row ";
            line += std::to_string(i);
            line += ": ";
            line += problem;
            line += "; the row is left out";
            platform::Log::Error(line);
            continue;
        }
        table->emplace(data.templateId, std::move(data));
    }
}

bool LoadLanguageRows(std::string_view jsonText, const std::string& source) {
    std::string error;
    const auto parsed = platform::json::Parse(jsonText, &error);
    if (!parsed || !parsed->is_array()) {
        auto& table = state().table;
        if (table) table->clear();
        else table.emplace();
        platform::Log::Error(source + " is not a JSON array of rows" + (error.empty() ? "" : ": " + error));
        return false;
    }
    LoadParsedRows(*parsed, source);
    return true;
}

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
    auto read = [&value](std::string_view name, auto& field) {
        const platform::Json* member = platform::json::FindIgnoringCase(value, name);
        auto read_value = field;
        if (member != nullptr && platform::json::FromJson(*member, read_value)) field = std::move(read_value);
    };
    read("templateId", out.templateId);
    read("desc", out.desc);
    read("Chinese", out.Chinese);
    read("English", out.English);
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
    return LoadLanguageRows(jsonText, kLanguageSource);
}

void LocalizationManager::LoadLanguageData() {
    std::string source;
    std::string problem;
    const auto text = LanguageTableText(source, problem);
    if (!text) {
        platform::Log::Error("Language table " + problem);
        auto& table = state().table;
        if (table) table->clear();
        else table.emplace();
        return;
    }
    LoadLanguageRows(*text, source);
}

std::string LocalizationManager::LoadTable() {
    std::string source;
    std::string problem;
    const auto text = LanguageTableText(source, problem);
    if (!text) return problem;
    std::string error;
    const auto parsed = platform::json::Parse(*text, &error);
    if (!parsed) return source + ": not valid JSON: " + error;
    if (!parsed->is_array()) return source + ": not a JSON array of rows";
    LoadParsedRows(*parsed, source);
    return {};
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
