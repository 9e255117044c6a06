// Life tokens of scene-graph objects.
#include "platform/scene/Object.h"

namespace platform {

Object::Object() : life_(std::make_shared<int>(0)) {}

Object::~Object() = default;

}  // namespace platform
