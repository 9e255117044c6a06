// The toast's pop, hold and fade.
#include "ui/Toast.h"

#include "platform/core/Ease.h"
#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace {

constexpr float kToastPopFrom = 0.7f;

}  // namespace

void Toast::Awake() {
    group = gameObject().GetComponent<platform::CanvasGroup>();
    if (platform::Transform* node = transform().Find(kTextPath)) text = node->gameObject().GetComponent<platform::Text>();
}

void Toast::OnDestroy() {
    life_.Kill();
    platform::Tweens::Kill(&transform());
}

bool Toast::isShown() const { return gameObject().activeSelf(); }

void Toast::Show(const std::string& message) {
    if (text != nullptr) text->text = message;
    life_.Kill();
    platform::Tweens::Kill(&transform());
    if (group != nullptr) group->alpha = 1;
    gameObject().SetActive(true);

    platform::Transform& own = transform();
    own.SetLocalScale(platform::Vector3::One() * kToastPopFrom);
    platform::Ref<platform::Transform> node(own);
    platform::Tweens::To([node] { return node ? node->localScale() : platform::Vector3::One(); },
                         [node](platform::Vector3 scale) {
                             if (node) node->SetLocalScale(scale);
                         },
                         platform::Vector3::One(), kPopSeconds)
        .SetEase(platform::Ease::OutBack)
        .SetTarget(&own);

    platform::Ref<platform::CanvasGroup> fading(group);
    platform::Ref<platform::GameObject> object(gameObject());
    life_ = platform::Tweens::CreateSequence()
                .AppendInterval(kHoldSeconds)
                .Append(platform::Tweens::To([fading] { return fading ? fading->alpha : 0.0f; },
                                             [fading](float alpha) {
                                                 if (fading) fading->alpha = alpha;
                                             },
                                             0.0f, kFadeSeconds)
                            .SetEase(platform::Ease::Linear))
                .AppendCallback([object] {
                    if (object) object->SetActive(false);
                })
                .SetEase(platform::Ease::Linear);
}
