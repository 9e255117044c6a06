// Fuzz target: the input script. A script that parses lists its events in time order with sound arguments.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "fuzz/FuzzSupport.h"
#include "shell/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = InputScript::Parse(fuzz::Text(data, size));
    const auto* script = std::get_if<InputScript>(&parsed);
    if (script == nullptr) {
        fuzz::Require(!std::get<std::string>(parsed).empty(), "a refused script has no reason");
        return 0;
    }
    double previous = 0;
    for (const InputEvent& event : script->events()) {
        fuzz::Require(event.time >= previous, "events are not in time order");
        previous = event.time;
        fuzz::Require(event.x >= 0 && event.x <= 1 && event.y >= 0 && event.y <= 1, "a pointer is off the screen");
        fuzz::Require(event.line >= 1, "an event has no line");
    }
    return 0;
}
