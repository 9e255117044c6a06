// The panels' shared pop-in and pop-out.
#include "ui/BasePanel.h"

#include <utility>

#include "framework/MyDebuger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/core/Tween.h"

void BasePanel::ShowPanelAnimation(std::function<void()> action) {
    PanelShowAnim(transform(), std::move(action), kShowSeconds);
}

void BasePanel::PanelShowAnim(platform::Transform& tra, std::function<void()> action, float dur) {
    if (&tra == &transform()) showing_ = true;
    // A pop-out still running on the node would hide it after this pop-in: the newer animation wins.
    platform::Tweens::Kill(&tra);
    tra.SetLocalScale(platform::Vector3::Zero());
    tra.gameObject().SetActive(true);
    platform::Ref<platform::Transform> node(tra);
    platform::Tweens::To([node] { return node ? node->localScale() : platform::Vector3::One(); },
                         [node](platform::Vector3 scale) {
                             if (node) node->SetLocalScale(scale);
                         },
                         platform::Vector3::One(), dur)
        .SetEase(platform::Ease::OutBack)
        .SetTarget(&tra)
        .OnComplete([action = std::move(action)] {
            if (action) action();
        });
}

void BasePanel::HidePanelAnimation(std::function<void()> CompleteEvent) {
    showing_ = false;
    platform::Transform& own = transform();
    platform::Tweens::Kill(&own);
    platform::Ref<platform::Transform> node(own);
    platform::Tweens::To([node] { return node ? node->localScale() : platform::Vector3::Zero(); },
                         [node](platform::Vector3 scale) {
                             if (node) node->SetLocalScale(scale);
                         },
                         platform::Vector3::Zero(), kHideSeconds)
        .SetEase(platform::Ease::InBack)
        .SetTarget(&own)
        .OnComplete([node, CompleteEvent = std::move(CompleteEvent)] {
            if (node) node->gameObject().SetActive(false);
            if (CompleteEvent) CompleteEvent();
        });
}

void BasePanel::OnDestroy() { platform::Tweens::Kill(&transform()); }

void BasePanel::ShowAtOnce() {
    showing_ = true;
    platform::Tweens::Kill(&transform());
    transform().SetLocalScale(platform::Vector3::One());
    gameObject().SetActive(true);
}

void BasePanel::HideAtOnce() {
    showing_ = false;
    platform::Tweens::Kill(&transform());
    gameObject().SetActive(false);
}

void BasePanel::ReportMissing(std::string_view path) const {
    MyDebuger::LogErrorFormat("{0} 没有此节点 {1}", gameObject().name(), path);
}
