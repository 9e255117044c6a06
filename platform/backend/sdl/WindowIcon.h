// The game's icon, drawn in code: a glass of red wine on a warm round badge. The window shows it and the desktop
// entry's PNGs (written by tools/make_icon) are the same picture.
#pragma once

#include "platform/backend/sdl/FrameRenderer.h"

namespace platform::sdl {

// A size x size RGBA picture, transparent outside the badge.
Picture DrawIcon(int size);

}  // namespace platform::sdl
