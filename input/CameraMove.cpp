// The camera's follow step, its field-of-view adaptation to the screen, and forced moves run one after another.
#include "input/CameraMove.h"

#include "framework/GameState.h"
#include "framework/PerGame.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace {

constexpr platform::Vector3 kCameraDefaultDis{4.6f, 6.7f, 7.1f};
constexpr float kCameraGlideSeconds = 1.0f;
constexpr float kCameraHoldSeconds = 0.5f;

struct CameraDisSourceTag;
// The current game's source.
std::function<std::optional<platform::Vector3>()>& CameraDisSource() {
    return Framework::PerGame<std::function<std::optional<platform::Vector3>()>, CameraDisSourceTag>{}.get();
}

// The offset from the player, asked anew at every use: the scene's Main may change it.
platform::Vector3 CameraDisNow() {
    const auto& source = CameraDisSource();
    if (source) {
        if (const std::optional<platform::Vector3> dis = source()) return *dis;
    }
    return kCameraDefaultDis;
}

}  // namespace

void CameraMove::SetCameraDisSource(std::function<std::optional<platform::Vector3>()> source) {
    CameraDisSource() = std::move(source);
}

void CameraMove::SetPlayer(platform::GameObject* player) {
    Player = player;
    playerSetTo_ = player;
    playerLife_.Reset(player);
    if (player != nullptr) transform().SetPosition(player->transform().position() + CameraDisNow());
}

float CameraMove::ScreenShapeFactor() const {
    return static_cast<float>(ManualWidth) / static_cast<float>(ManualHeight) + 1.0f -
           static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
}

void CameraMove::ChangeCamerFOV() {
    auto* camera = gameObject().GetComponent<platform::Camera>();
    if (camera == nullptr) return;
    const float factor = ScreenShapeFactor();
    camera->fieldOfView *= factor;
    fittedFactor_ = factor;
    fittedWidth_ = platform::Screen::width();
    fittedHeight_ = platform::Screen::height();
}

// A window can change shape while the game runs: the last fit is taken back out and made again for the new shape.
void CameraMove::RefitToScreen() {
    if (fittedWidth_ == 0 || (fittedWidth_ == platform::Screen::width() && fittedHeight_ == platform::Screen::height())) return;
    auto* camera = gameObject().GetComponent<platform::Camera>();
    const float factor = ScreenShapeFactor();
    fittedWidth_ = platform::Screen::width();
    fittedHeight_ = platform::Screen::height();
    if (camera == nullptr || fittedFactor_ <= 0 || factor <= 0) return;
    camera->fieldOfView = camera->fieldOfView / fittedFactor_ * factor;
    fittedFactor_ = factor;
}

void CameraMove::Init(platform::GameObject* player) {
    SetPlayer(player);
    ChangeCamerFOV();
}

void CameraMove::ForceMove(platform::Vector3 pos) {
    GameStateHolder::instance().gameState = GameState::Pause;
    // One move at a time: a second one would fight the first for the camera and resume the game too early.
    if (forceMove_.IsActive()) {
        queuedMoves_.push_back(AskedMove(pos));
        return;
    }
    StartForceMove(AskedMove(pos));
}

CameraMove::QueuedMove CameraMove::AskedMove(platform::Vector3 pos) {
    platform::GameObject* player = LivePlayer();
    if (player == nullptr) return {pos, {}, false};
    return {pos, player->transform().position(), true};
}

platform::GameObject* CameraMove::LivePlayer() {
    // Player may have been set directly; watch whatever it names now.
    if (Player != playerSetTo_) {
        playerSetTo_ = Player;
        playerLife_.Reset(Player);
    }
    return playerLife_.get();
}

void CameraMove::StartForceMove(const QueuedMove& move) {
    const platform::Vector3 dis = CameraDisNow();
    // Without a player the camera comes back to where it started.
    const platform::Vector3 back = move.hasPlayer ? move.playerPos + dis : transform().position();
    platform::Transform* self = &transform();
    auto getter = [self] { return self->position(); };
    auto setter = [self](platform::Vector3 p) { self->SetPosition(p); };
    forceMove_ = platform::Tweens::CreateSequence()
                     .Append(platform::Tweens::To(getter, setter, move.pos + dis, kCameraGlideSeconds))
                     .AppendInterval(kCameraHoldSeconds)
                     .Append(platform::Tweens::To(getter, setter, back, kCameraGlideSeconds))
                     .SetEase(platform::Ease::Linear)
                     .SetTarget(self)
                     .OnComplete([this] { OnForceMoveDone(); });
}

void CameraMove::OnForceMoveDone() {
    forceMove_ = {};
    if (!queuedMoves_.empty()) {
        const QueuedMove next = queuedMoves_.front();
        queuedMoves_.pop_front();
        StartForceMove(next);
        return;
    }
    GameStateHolder::instance().gameState = GameState::Play;
}

void CameraMove::LateUpdate() {
    RefitToScreen();
    if (GameStateHolder::instance().gameState != GameState::Play) return;
    platform::GameObject* player = LivePlayer();
    if (player == nullptr) return;
    targetPosition = player->transform().position() + CameraDisNow();
    const float t = platform::math::Clamp01(platform::Time::deltaTime() * smooth);
    transform().SetPosition(platform::Vector3::Lerp(transform().position(), targetPosition, t));
}

void CameraMove::OnDestroy() {
    queuedMoves_.clear();
    if (!forceMove_.IsActive()) return;
    forceMove_.Kill();
    // A move cut short must not leave the game paused for good.
    if (GameStateHolder::HasInstance()) GameStateHolder::instance().gameState = GameState::Play;
}
