// A UI text widget: the string it shows. Drawing comes with the UI renderer.
#pragma once

#include <string>

#include "platform/Component.h"

namespace platform {

class Text : public Component {
public:
    std::string text;

    void BindFields(FieldBinder& binder) override;
};

}  // namespace platform
