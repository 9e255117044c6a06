// Finding UI elements by path and dumping the shown ones.
#include "shell/UIProbe.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/io/OutputFile.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIDump.h"
#include "platform/scene/World.h"
#include "shell/Main.h"

platform::Transform* UIProbe::Canvas() {
    if (!platform::World::HasCurrent()) return nullptr;
    const Main* main = platform::GameObject::FindObjectOfType<Main>();
    return main != nullptr ? main->transform().Find(kCanvasPath) : nullptr;
}

std::optional<platform::Vector2> UIProbe::ElementCentre(std::string_view path, std::string* why) {
    const auto fail = [why](const char* reason) -> std::optional<platform::Vector2> {
        if (why != nullptr) *why = reason;
        return std::nullopt;
    };
    platform::Transform* canvas = Canvas();
    if (canvas == nullptr) return fail("there is no UIPanel/Canvas");
    platform::Transform* node = path.empty() ? nullptr : canvas->Find(path);
    if (node == nullptr) return fail("no such element");
    if (!node->gameObject().activeInHierarchy()) return fail("hidden");
    const auto* rect = node->gameObject().GetComponent<platform::RectTransform>();
    if (rect == nullptr) return fail("not a UI element");
    const platform::Rect onScreen = rect->screenRect();
    // Still popping in, or squeezed to nothing: a finger finds nothing there.
    if (onScreen.width() < 1.0f || onScreen.height() < 1.0f) return fail("hidden");
    const platform::Vector2 centre = onScreen.center();
    const platform::Rect screen({0, 0}, {static_cast<float>(platform::Screen::width()),
                                         static_cast<float>(platform::Screen::height())});
    if (!screen.Contains(centre)) return fail("off the screen");
    return centre;
}

platform::Json UIProbe::Dump() {
    using platform::Json;
    Json elements = Json::array();
    if (platform::Transform* canvas = Canvas()) {
        for (const platform::UIElementInfo& info : platform::DumpUI(canvas->gameObject())) {
            Json element = Json::object();
            element["path"] = info.path;
            const platform::Rect& r = info.screenRect;
            element["rect"] = Json::array({r.min.x, r.min.y, r.width(), r.height()});
            element["text"] = info.hasText ? Json(info.text) : Json(nullptr);
            element["sprite"] = info.sprite;
            element["input"] = info.takesInput;
            elements.push_back(std::move(element));
        }
    }
    Json dump = Json::object();
    dump["screen"] = Json::array({platform::Screen::width(), platform::Screen::height()});
    dump["elements"] = std::move(elements);
    return dump;
}

std::string UIProbe::WriteDump(const std::string& file) {
    std::string text = platform::json::Dump(Dump());
    text += '\n';
    std::string error;
    if (platform::output::WriteFile(file, text, &error)) return {};
    std::string problem = "cannot write the UI dump to '";
    problem += file;
    problem += "': ";
    problem += error;
    return problem;
}
