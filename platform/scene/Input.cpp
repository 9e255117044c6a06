// Per-frame input state: held keys and edges in small tables, the one primary pointer.
#include "platform/scene/Input.h"

#include "platform/core/EngineContext.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace platform {
namespace {

constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

struct KeyState {
    bool held = false;
    bool down = false;  // pressed this frame
    bool up = false;    // released this frame
    bool tapped = false;
};

}  // namespace

struct InputState {
    std::array<KeyState, kKeyCount> keys{};
    bool pointerHeld = false;
    bool pointerDown = false;
    bool pointerUp = false;
    Vector2 pointer{0, 0};
    int screenWidth = Screen::kReferenceWidth;
    int screenHeight = Screen::kReferenceHeight;
};
PLATFORM_DEFINE_ENGINE_STATE(InputState)

template <>
void InheritEngineSettings<InputState>(InputState& child, InputState& parent) {
    child.screenWidth = parent.screenWidth;
    child.screenHeight = parent.screenHeight;
}

namespace {

InputState& SharedInputState() { return EngineContext::Current().input(); }

KeyState* Find(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (key == Key::None || index >= kKeyCount) return nullptr;
    return &SharedInputState().keys[index];
}

constexpr std::array<std::string_view, 12> kFunctionNames = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                             "F7", "F8", "F9", "F10", "F11", "F12"};
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// From Escape on, in the enum's order.
constexpr std::array<std::string_view, 7> kNamedKeys = {"Escape", "Up", "Down", "Left", "Right", "Enter", "Tab"};

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return static_cast<Key>(static_cast<int>(Key::A) + (upper - 'A'));
    }
    for (std::size_t i = 0; i < kFunctionNames.size(); ++i) {
        if (name == kFunctionNames[i]) return static_cast<Key>(static_cast<int>(Key::F1) + static_cast<int>(i));
    }
    for (std::size_t i = 0; i < kNamedKeys.size(); ++i) {
        if (name == kNamedKeys[i]) return static_cast<Key>(static_cast<int>(Key::Escape) + static_cast<int>(i));
    }
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    const int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z) return kLetters.substr(static_cast<std::size_t>(k - static_cast<int>(Key::A)), 1);
    if (key >= Key::F1 && key <= Key::F12) return kFunctionNames[static_cast<std::size_t>(k - static_cast<int>(Key::F1))];
    if (key >= Key::Escape && key < Key::Count) return kNamedKeys[static_cast<std::size_t>(k - static_cast<int>(Key::Escape))];
    return "";
}

int Screen::width() { return SharedInputState().screenWidth; }
int Screen::height() { return SharedInputState().screenHeight; }
void Screen::SetSize(int width, int height) {
    SharedInputState().screenWidth = std::max(width, 1);
    SharedInputState().screenHeight = std::max(height, 1);
}

Vector2 Screen::PixelsOf(Vector2 fraction) {
    return {fraction.x * static_cast<float>(width()), fraction.y * static_cast<float>(height())};
}

Vector2 Screen::FractionOf(Vector2 pixels) {
    return {std::clamp(pixels.x / static_cast<float>(width()), 0.0f, 1.0f),
            std::clamp(pixels.y / static_cast<float>(height()), 0.0f, 1.0f)};
}

bool Input::GetKeyDown(Key key) {
    const KeyState* k = Find(key);
    return k != nullptr && k->down;
}
bool Input::GetKey(Key key) {
    const KeyState* k = Find(key);
    return k != nullptr && k->held;
}
bool Input::GetKeyUp(Key key) {
    const KeyState* k = Find(key);
    return k != nullptr && k->up;
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && SharedInputState().pointerDown; }
bool Input::GetMouseButton(int button) { return button == 0 && SharedInputState().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && SharedInputState().pointerUp; }
Vector3 Input::mousePosition() { return {SharedInputState().pointer.x, SharedInputState().pointer.y, 0}; }
int Input::touchCount() { return (SharedInputState().pointerHeld || SharedInputState().pointerUp) ? 1 : 0; }

void Input::BeginFrame() {
    InputState& state = SharedInputState();
    for (KeyState& k : state.keys) {
        k.down = false;
        k.up = false;
        if (k.tapped) {
            k.tapped = false;
            k.held = false;
            k.up = true;
        }
    }
    state.pointerDown = false;
    state.pointerUp = false;
}

void Input::PressKey(Key key) {
    KeyState* k = Find(key);
    if (k == nullptr) return;
    if (!k->held) k->down = true;
    k->held = true;
    k->tapped = false;
}

void Input::ReleaseKey(Key key) {
    KeyState* k = Find(key);
    if (k == nullptr || !k->held) return;
    k->held = false;
    k->tapped = false;
    k->up = true;
}

void Input::TapKey(Key key) {
    KeyState* k = Find(key);
    if (k == nullptr) return;
    PressKey(key);
    k->tapped = true;
}

void Input::PointerDown(Vector2 pixels) {
    InputState& state = SharedInputState();
    state.pointer = pixels;
    if (!state.pointerHeld) state.pointerDown = true;
    state.pointerHeld = true;
}

void Input::PointerMove(Vector2 pixels) { SharedInputState().pointer = pixels; }

void Input::PointerUp() {
    InputState& state = SharedInputState();
    if (!state.pointerHeld) return;
    state.pointerHeld = false;
    state.pointerUp = true;
}

void Input::Reset() {
    InputState& state = SharedInputState();
    const int width = state.screenWidth;
    const int height = state.screenHeight;
    state = InputState{};
    state.screenWidth = width;
    state.screenHeight = height;
}

}  // namespace platform
