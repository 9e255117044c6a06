// UTF-8 text: what the UI's text and the scene file reader both write code points with.
#pragma once

#include <string>

namespace platform {

// Appends one code point to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace platform
