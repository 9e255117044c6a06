// Stand-ins for a window module the game must turn away (tests/e2e/WindowModule_test.cpp), one library per kind:
// STAND_IN_NO_HANDSHAKE (a module from before the handshake, or not ours), STAND_IN_OTHER_INTERFACE,
// STAND_IN_OTHER_BUILD, STAND_IN_MISSING_SYMBOL (needs a function the game does not have, so it does not load).
// Their entry aborts: a game that reached it past the handshake would crash the test.
#include <cstdlib>

#include "WindowModuleBuild.h"
#include "app/WindowModule.h"

#define STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(STAND_IN_OTHER_INTERFACE)
STAND_IN_EXPORT const WindowModuleHandshake* NightcapWindowHandshake() {
    static constexpr WindowModuleHandshake handshake{kWindowModuleInterface + 1, NIGHTCAP_WINDOW_BUILD};
    return &handshake;
}
#elif defined(STAND_IN_OTHER_BUILD)
STAND_IN_EXPORT const WindowModuleHandshake* NightcapWindowHandshake() {
    static constexpr WindowModuleHandshake handshake{kWindowModuleInterface, "0.0.1 build 0123456789abcdef"};
    return &handshake;
}
#elif defined(STAND_IN_MISSING_SYMBOL)
void NightcapGoneFromTheGame();
STAND_IN_EXPORT const WindowModuleHandshake* NightcapWindowHandshake() {
    NightcapGoneFromTheGame();
    static constexpr WindowModuleHandshake handshake{kWindowModuleInterface, NIGHTCAP_WINDOW_BUILD};
    return &handshake;
}
#endif

STAND_IN_EXPORT const WindowModule* NightcapWindowModule() { std::abort(); }
