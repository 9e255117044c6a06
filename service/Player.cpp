// The player character: joystick control, serving guests and picking up gold by walking past.
#include "service/Player.h"

void Player::OnInit() { BindEvent(); }
void Player::DoIdle() {}
void Player::DoWalk() { Worker::DoWalk(); }
bool Player::WineCountIsFull(std::int32_t) { return false; }
void Player::GotWine(std::int32_t id, platform::GameObject* wineObj) { Worker::GotWine(id, wineObj); }
void Player::BindEvent() {}
void Player::MouseButtonDownEvent() { CutState(WorkerState::Walk); }
void Player::MouseButtonEvent(JoyStickInfo info) { joyStickInfo = info; }
void Player::MouseButtonUpEvent() { CutState(WorkerState::Idle); }
void Player::PlayerProgress(bool isShow, float value) { WorkerProgress(isShow, value, false); }
void Player::ScanGuest() {}
void Player::ScanGold() {}
void Player::OnDestroy() {}
