// The text widget's scene settings.
#include "platform/Text.h"

#include "platform/ComponentRegistry.h"

namespace platform {

void Text::BindFields(FieldBinder& binder) { binder.Field("text", text); }

}  // namespace platform
