// The pause menu: opened by Escape, the HUD's menu button or a controller's Start; while it (or anything it
// opened: the settings, the start-over question) is up the bar is held still (Framework::PlayHold) and the
// keyboard works its panels through their FocusNavigator. The game's quit and start-over are the app's, reached
// through the door the shell gives.
#pragma once

#include <functional>

#include "framework/Singleton.h"
#include "ui/FocusNavigator.h"

class FocusPanel;

// What only the app can do: quit the way it quits (saving), and start a fresh game after the current save was
// kept aside.
struct PauseMenuDoor {
    std::function<void()> quit;
    std::function<void()> startOver;
};

class PauseMenu : public Framework::Singleton<PauseMenu> {
public:
    // The panels' names in the path table; they live on the layer Front.
    static constexpr const char* kMenuPanel = "PauseMenuPanel";
    static constexpr const char* kSettingsPanel = "SettingsPanel";
    // The start-over question's texts.
    static constexpr int kStartOverTitleId = 950030;
    static constexpr int kStartOverTipsId = 950031;
    static constexpr int kStartOverSureId = 950032;
    static constexpr int kCancelId = 900004;

    void SetDoor(PauseMenuDoor door) { door_ = std::move(door); }

    // The keyboard's commands of this frame; Main calls it every frame.
    void OnUpdate() override;
    // One command, from the keyboard or a controller: Back opens the menu when it is closed; with the menu open
    // every command goes to the panel in front.
    void Command(FocusCommand command);
    // A controller's Start: opens the menu, or closes it from wherever it is.
    void OnStartButton();

    void Open();
    // Closes whatever of the menu is open, and lets the bar go on.
    void Close();
    bool IsOpen() const { return open_; }
    // Whether the current game has its menu open (false without a game).
    static bool IsOpenNow();

    void OpenSettings();
    void CloseSettings();
    // The question before a fresh start; its confirm button starts over.
    void AskStartOver();
    void Quit();
    void StartOver();

private:
    // The menu's panel in front on Front, or null (the question, or another panel).
    FocusPanel* FrontFocusPanel() const;
    // The start-over question when it is in front.
    bool QuestionInFront() const;

    PauseMenuDoor door_;
    bool open_ = false;
    // The question is the general tips dialog: its two buttons are walked from here.
    FocusNavigator questionFocus_;
};
