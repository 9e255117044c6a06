// The game's two languages, the language table and the current language, shared by every text widget.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

enum class LanguageType : std::int32_t { Chinese = 0, English = 1 };

// Member name, for logs and reports; "" for a value outside the enumeration.
const char* EnumName(LanguageType type);

// One row of the language table.
struct LanguageData {
    std::int32_t templateId = 0;
    std::string desc;      // a note for translators; never shown
    std::string Chinese;
    std::string English;
};

[[nodiscard]] bool FromJson(const platform::Json& value, LanguageData& out);

// Static calls on the current game's state: the table is loaded lazily on the first lookup and again after a lookup
// of a missing id. Main thread only. Reset() forgets the table, the language and the listeners (a game's go with it).
class LocalizationManager {
public:
    static constexpr const char* kTablePath = "Res/Data/Language";
    static constexpr const char* kMissingText = "NON ID";

    static LanguageType languageType();
    // Sets the language and raises LanguageChanged, also when the language stays the same.
    static void CutLanguageType(LanguageType languageType);

    // (Re)loads the table from the resource, deciphering it when the configuration says isEncrypt. A table that
    // cannot be read stays empty, so every lookup takes the missing-id path; the error line names the file.
    static void LoadLanguageData();
    // Reads the table from JSON text already deciphered; false (and an error log) when it is not an array of rows.
    // A row that is not an object, lacks its templateId or has a member of the wrong type (an id that is not a
    // whole number, a text that is not a string) is left out with an error line naming the row; so is a second
    // row of an id (the first one wins).
    [[nodiscard]] static bool LoadLanguageDataFromText(std::string_view jsonText);
    // The table read and checked as the game starts, and loaded when it is sound, so that the first lookup does not
    // read it again: "" when it reads, deciphers and is a JSON array (a bad row is left out with an error line, as
    // LoadLanguageData leaves it), else "<file>: <problem>", without logging and with nothing loaded.
    static std::string LoadTable();

    // The text of an id in the current language; "NON ID" (after an error log and a reload) for a missing id.
    static std::string GetLanguageData(std::int32_t languageId);

    // The table by id; nullptr until the first load.
    static const std::map<std::int32_t, LanguageData>* languageDataDic();

    // LanguageChanged: listeners run in the order added; one may remove itself (or others) while being called.
    using ListenerId = int;
    static ListenerId AddLanguageChangedListener(std::function<void()> listener);
    static void RemoveLanguageChangedListener(ListenerId id);
    static std::size_t languageChangedListenerCount();

    static void Reset();
};
