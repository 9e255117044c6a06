// Recording live input as a script, and feeding it to the game on the frame clock.
#include "shell/InputRecorder.h"

#include <algorithm>
#include <cstdio>

#include "platform/scene/Input.h"
#include "platform/io/OutputFile.h"

namespace {

// Enough digits for a double to parse back to itself.
std::string ExactNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

std::string InputRecorder::Line(const InputEvent& event) {
    std::string line = ExactNumber(event.time);
    line += ' ';
    switch (event.type) {
        case InputEventType::Down:
        case InputEventType::Move:
            line += event.type == InputEventType::Down ? "down " : "move ";
            // The script parses a double and keeps a float: the float's exact value parses back to it.
            line += ExactNumber(static_cast<double>(std::clamp(event.x, 0.0f, 1.0f)));
            line += ' ';
            line += ExactNumber(static_cast<double>(std::clamp(event.y, 0.0f, 1.0f)));
            break;
        case InputEventType::Up: line += "up"; break;
        case InputEventType::Tap:
            line += "tap ";
            line += event.path;
            break;
        case InputEventType::Key:
            line += "key ";
            line += platform::KeyName(event.key);
            break;
        case InputEventType::Pause: line += "pause"; break;
        case InputEventType::Resume: line += "resume"; break;
        case InputEventType::FocusOn: line += "focus on"; break;
        case InputEventType::FocusOff: line += "focus off"; break;
        case InputEventType::Quit: line += "quit"; break;
    }
    return line;
}

void InputRecorder::Record(double frameTime, const InputEvent& event) {
    if (finished_) return;
    InputEvent stamped = event;
    stamped.time = frameTime;
    stamped.line = 0;
    events_.push_back(std::move(stamped));
}

void InputRecorder::Finish(double lastFrameTime) {
    if (finished_) return;
    const bool quits = !events_.empty() && events_.back().type == InputEventType::Quit;
    // A run that stopped on its own (--frames, --seconds) ends its replay in the same frame.
    if (!quits && lastFrameTime >= 0) Record(lastFrameTime, InputEvent{.type = InputEventType::Quit});
    finished_ = true;
}

std::string InputRecorder::Text() const {
    std::string text;
    std::size_t start = 0;
    while (start < header_.size()) {
        std::size_t end = header_.find('\n', start);
        if (end == std::string::npos) end = header_.size();
        text += "# ";
        text += header_.substr(start, end - start);
        text += '\n';
        start = end + 1;
    }
    for (const InputEvent& event : events_) {
        text += Line(event);
        text += '\n';
    }
    return text;
}

std::string InputRecorder::Write(const std::string& path) const {
    std::string error;
    if (!platform::output::WriteFile(path, Text(), &error)) return "cannot write the recording to '" + path + "': " + error;
    return {};
}

platform::Vector2 LiveInputFeed::Pixels(float x, float y) { return platform::Screen::PixelsOf({x, y}); }

void LiveInputFeed::Push(InputEvent event, bool ownFrame) {
    if (event.type == InputEventType::Down || event.type == InputEventType::Move) {
        event.x = std::clamp(event.x, 0.0f, 1.0f);
        event.y = std::clamp(event.y, 0.0f, 1.0f);
    }
    if (event.type == InputEventType::Move && !ownFrame && !pending_.empty() &&
        pending_.back().event.type == InputEventType::Move) {
        // Keeps the frame the first move waits for.
        pending_.back().event.x = event.x;
        pending_.back().event.y = event.y;
        return;
    }
    // A quick click would press and release within one frame, which no button sees: the release waits a frame.
    if (event.type == InputEventType::Up && !ownFrame) {
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
            if (it->event.type == InputEventType::Down) {
                ownFrame = true;
                break;
            }
            if (it->ownFrame) break;
        }
    }
    pending_.push_back({std::move(event), ownFrame});
}

void LiveInputFeed::Poll(double now) {
    lastFrame_ = now;
    bool first = true;
    while (!pending_.empty()) {
        if (pending_.front().ownFrame && !first) break;
        const InputEvent event = pending_.front().event;
        pending_.pop_front();
        first = false;
        Play(event);
        if (recorder_ != nullptr) recorder_->Record(now, event);
    }
}

void LiveInputFeed::Play(const InputEvent& event) {
    // A tap is a script's, never live.
    PlayDirectInputEvent(event, handlers_);
}
