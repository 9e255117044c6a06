// Filling a text widget from the language table and following language changes while active.
#include "data/LocalizationText.h"

#include <utility>

#include "framework/MyDebuger.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

LocalizationText::~LocalizationText() { Unsubscribe(); }

void LocalizationText::SetId(int textId) {
    if (textId == 0) return;
    SetId(std::vector<int>{textId});
}

void LocalizationText::SetId(std::vector<int> ids) { SetId(std::move(ids), "{0}"); }

void LocalizationText::SetId(std::vector<int> ids, std::string textFormat) {
    id = std::move(ids);
    format = std::move(textFormat);
    UpdateText();
}

void LocalizationText::UpdateText() {
    if (text == nullptr) return;
    if (id.empty()) {
        text->text.clear();
        return;
    }
    std::vector<LogArg> texts;
    texts.reserve(id.size());
    for (int textId : id) texts.emplace_back(LocalizationManager::GetLanguageData(textId));
    text->text = MyDebuger::Format(format, texts);
}

void LocalizationText::BindFields(platform::FieldBinder& binder) {
    binder.Ref("text", text);
    binder.Field("id", id);
    binder.Field("format", format);
}

void LocalizationText::Awake() {
    if (text == nullptr) text = gameObject().GetComponent<platform::Text>();
}

void LocalizationText::OnEnable() {
    UpdateText();
    Unsubscribe();
    listener_ = LocalizationManager::AddLanguageChangedListener([this] { UpdateText(); });
}

void LocalizationText::OnDisable() { Unsubscribe(); }

void LocalizationText::Unsubscribe() {
    if (listener_ == 0) return;
    LocalizationManager::RemoveLanguageChangedListener(listener_);
    listener_ = 0;
}
