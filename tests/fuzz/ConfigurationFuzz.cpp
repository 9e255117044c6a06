// Fuzz target: the configuration asset. An accepted one names a save way the game knows and a plain file name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/GameConfiguration.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto config = GameConfiguration::FromJsonText(std::string(fuzz::Text(data, size)), &error);
    if (!config) {
        fuzz::Require(!error.empty(), "a refused configuration has no reason");
        return 0;
    }
    const auto way = static_cast<int>(config->saveDataWay);
    fuzz::Require(way == 0 || way == 1, "an accepted configuration has an unknown save way");
    fuzz::Require(!config->saveDataFileName.empty() && config->saveDataFileName.find('/') == std::string::npos,
                  "an accepted configuration saves outside the data folder");
    return 0;
}
