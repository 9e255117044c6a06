// Fuzz target: the stored guide record. Any text gives the eight steps with sound states, and the record written
// from them reads back unmended as the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "guide/GuideManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Game game;
    GuideManager& guide = GuideManager::instance();
    std::string problem;
    guide.FromJsonText(fuzz::Text(data, size), &problem);
    fuzz::Require(guide.guideStates().size() == 8, "the guide has not its eight steps");
    for (const auto& [step, state] : guide.guideStates()) {
        const int value = static_cast<int>(state);
        fuzz::Require(value >= 0 && value <= 2, "a guide step has a state outside 0..2");
    }
    const std::string saved = guide.ToJsonText();
    fuzz::Require(guide.FromJsonText(saved, &problem), "a saved guide record needs mending");
    fuzz::Require(guide.ToJsonText() == saved, "a saved guide record loads as another record");
    return 0;
}
