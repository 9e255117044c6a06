// Live input (a window's) fed to the game frame by frame, and the record of it as an input script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/InputScript.h"

// The session's input as a script in the --script format. Every event carries the simulated time of the frame
// that saw it, written with enough digits to parse back to the very same number, so the script player (which
// plays an event in the first frame whose time reaches it) plays it in that same frame.
class InputRecorder {
public:
    // `header` is written first, as comment lines.
    explicit InputRecorder(std::string header = {}) : header_(std::move(header)) {}
    // Once what it should say is known (the screen's size, say).
    void SetHeader(std::string header) { header_ = std::move(header); }

    void Record(double frameTime, const InputEvent& event);
    // The run is over after the frame at `lastFrameTime`: a replay quits there too.
    void Finish(double lastFrameTime);

    const std::vector<InputEvent>& events() const { return events_; }
    std::string Text() const;
    // Atomically; "" or the one-line error.
    [[nodiscard]] std::string Write(const std::string& path) const;

    // One event as a script line, "<t> <event> [args]".
    static std::string Line(const InputEvent& event);

private:
    std::string header_;
    std::vector<InputEvent> events_;
    bool finished_ = false;
};

// Input from a live source, queued as it arrives and played in the PollInput phase of the next frame. Moves of the
// pointer in one frame are merged into the last one (only where the pointer ends counts); an event queued with
// `ownFrame` waits for a frame after the one the event before it plays in (a press that the joystick must see
// before the drag); so does a release queued in the frame of its press (a quick click). What plays is what the
// recorder, if any, writes.
class LiveInputFeed {
public:
    LiveInputFeed(AppEventHandlers handlers, InputRecorder* recorder = nullptr)
        : handlers_(std::move(handlers)), recorder_(recorder) {}

    // Pointer events take fractions of the screen (x, y in 0..1 from the lower left); times are ignored.
    void Push(InputEvent event, bool ownFrame = false);
    // In the PollInput phase, with the frame's simulated time.
    void Poll(double now);
    bool empty() const { return pending_.empty(); }
    // The time of the last frame polled, or -1 before the first.
    double lastFrameTime() const { return lastFrame_; }

    // Pointer pixels of the current screen for a fraction, the way the script player computes them.
    static platform::Vector2 Pixels(float x, float y);

private:
    struct Pending {
        InputEvent event;
        bool ownFrame = false;
    };
    void Play(const InputEvent& event);

    AppEventHandlers handlers_;
    InputRecorder* recorder_;
    std::deque<Pending> pending_;
    double lastFrame_ = -1;
};
