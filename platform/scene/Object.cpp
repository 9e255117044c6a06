// Creation numbers and life tokens of scene-graph objects.
#include "platform/scene/Object.h"

namespace platform {

namespace {
std::uint64_t g_nextInstanceId = 1;  // main thread only, like the rest of the scene graph
}

Object::Object() : life_(std::make_shared<int>(0)), instanceId_(g_nextInstanceId++) {}

Object::~Object() = default;

}  // namespace platform
