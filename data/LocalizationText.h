// A text widget filled from the language table through a format, refreshed whenever the language changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/LocalizationManager.h"
#include "platform/scene/Component.h"

namespace platform {
class Text;
}

class LocalizationText : public platform::Component {
public:
    ~LocalizationText() override;

    platform::Text* text = nullptr;  // the widget it fills; the Text of the same object when not set
    std::vector<int> id;             // the texts, in the order of the format's placeholders
    std::string format = "{0}";

    // 0 is no text: the widget is left as it is.
    void SetId(int id);
    void SetId(std::vector<int> ids);
    void SetId(std::vector<int> ids, std::string format);
    // Empty text without ids; otherwise `format` filled with the texts of the ids.
    void UpdateText();

    void BindFields(platform::FieldBinder& binder) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unsubscribe();
    LocalizationManager::ListenerId listener_ = 0;
};
