// The base of every panel: the four moments of its life on a layer's stack, and the shared pop-in and pop-out,
// which play on the stepped clock, so a panel over the held bar (the pause menu) still animates.
#pragma once

#include <any>
#include <functional>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "ui/UIPanelLayer.h"

namespace platform {
class Transform;
}

class BasePanel : public platform::Component {
public:
    static constexpr float kShowSeconds = 0.2f;
    static constexpr float kHideSeconds = 0.1f;

    // The layer under whose node the panel was created; a later push onto another layer keeps it.
    ::UIPanelLayer UIPanelLayer() const { return uiPanelLayer; }

    // Pushed: `obj` is the push's argument (empty, or the panel's own record).
    virtual void OnEnter(const std::any& obj) = 0;
    // Another panel was pushed above it on the same layer.
    virtual void OnPause() = 0;
    // The panel above it on the same layer was popped.
    virtual void OnResume() = 0;
    // Popped.
    virtual void OnExit() = 0;

    // Pop-in of the panel itself in 0.2 s, then `action`.
    void ShowPanelAnimation(std::function<void()> action = {});
    // Pop-in of any node: scale from zero, shown, to one in `dur` seconds with OutBack, then `action`.
    void PanelShowAnim(platform::Transform& tra, std::function<void()> action, float dur);
    // Pop-out of the panel in 0.1 s with InBack; the object is hidden when it ends, then `CompleteEvent`.
    void HidePanelAnimation(std::function<void()> CompleteEvent = {});

    // Shown or hidden at once, without animation; a pop animation still running is dropped.
    void ShowAtOnce();
    void HideAtOnce();
    // Whether the last animation asked for was a show (true from the first show until the next hide).
    bool isShowing() const { return showing_; }

    // The running pop animations go with the panel; a panel overriding this calls it too.
    void OnDestroy() override;

    ::UIPanelLayer uiPanelLayer = ::UIPanelLayer::Front;

protected:
    // The component T on the object at `path` below the panel ("" is the panel's own object); null, with an error
    // log naming the panel and the path, when it is missing.
    template <typename T>
    T* Bind(std::string_view path) const {
        platform::Transform* node = path.empty() ? &transform() : transform().Find(path);
        T* found = nullptr;
        if (node != nullptr) {
            if constexpr (std::is_same_v<T, platform::Transform>) found = node;
            else if constexpr (std::is_same_v<T, platform::GameObject>) found = &node->gameObject();
            else found = node->gameObject().template GetComponent<T>();
        }
        if (found == nullptr) ReportMissing(path);
        return found;
    }

private:
    void ReportMissing(std::string_view path) const;

    bool showing_ = false;
};
