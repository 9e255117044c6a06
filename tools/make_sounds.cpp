// Synthesises the game's sounds (a bar music loop and seven short effects) as mono 22050 Hz 16-bit WAV files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/Wav.h"

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Buffer = std::vector<double>;

// A fixed-seed generator, so every run writes the same bytes.
class Noise {
public:
    double Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
    }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// Adds a tone at `start`; `wrap` folds what runs past the end back to the start (for a seamless loop).
struct Voice {
    double frequency = 440;
    double amplitude = 0.2;
    double attack = 0.005;
    double decay = 0.5;           // seconds for the level to fall to 1/e
    double length = 1.0;          // seconds until the release ends
    std::vector<double> partials{1.0};  // harmonic weights
    double glideTo = 0;           // end frequency of a glide, 0 for none
};

void AddVoice(Buffer& out, double start, const Voice& v, bool wrap) {
    const std::size_t begin = Samples(start);
    const std::size_t count = Samples(v.length);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double frequency = v.frequency;
        if (v.glideTo > 0) frequency = v.frequency * std::pow(v.glideTo / v.frequency, t / v.length);
        phase += kTwoPi * frequency / kRate;
        const double attack = std::min(1.0, t / v.attack);
        const double release = std::min(1.0, (v.length - t) / 0.01);  // 10 ms fade, no click at the end
        const double level = v.amplitude * attack * release * std::exp(-t / v.decay);
        double sample = 0;
        for (std::size_t p = 0; p < v.partials.size(); ++p) sample += v.partials[p] * std::sin(phase * (p + 1));
        std::size_t at = begin + i;
        if (at >= out.size()) {
            if (!wrap) break;
            at %= out.size();
        }
        out[at] += level * sample;
    }
}

void AddNoise(Buffer& out, Noise& noise, double start, double length, double amplitude, double decay, double tone,
              bool wrap) {
    const std::size_t begin = Samples(start);
    double low = 0;
    for (std::size_t i = 0; i < Samples(length); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double white = noise.Next();
        low += tone * (white - low);  // one-pole low-pass; the high part is white minus it
        const double sample = (white - low) * amplitude * std::exp(-t / decay);
        std::size_t at = begin + i;
        if (at >= out.size()) {
            if (!wrap) break;
            at %= out.size();
        }
        out[at] += sample;
    }
}

std::vector<std::int16_t> Finish(const Buffer& in, double peak) {
    double max = 1e-9;
    for (double s : in) max = std::max(max, std::abs(s));
    std::vector<std::int16_t> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(in[i] / max * peak, -1.0, 1.0) * 32767.0));
    }
    return out;
}

// Four bars of a slow jazz turn (Cmaj7 Am7 Dm7 G7) at 100 beats a minute: soft keys, a walking bass, a brush.
Buffer Music() {
    constexpr double kBeat = 0.6;
    Buffer out(Samples(16 * kBeat), 0.0);
    Noise noise;
    const int chords[4][4] = {{48, 52, 55, 59}, {45, 48, 52, 55}, {50, 53, 57, 60}, {43, 47, 50, 53}};
    const int bass[4][4] = {{36, 40, 43, 45}, {33, 36, 40, 38}, {38, 41, 45, 42}, {31, 35, 38, 35}};
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const double at = (bar * 4 + beat) * kBeat;
            Voice low{Midi(bass[bar][beat]), 0.35, 0.01, 0.45, kBeat * 0.95, {1.0, 0.35, 0.1}};
            AddVoice(out, at, low, true);
            // Keys on beats one and three, a lighter touch off the beat before three.
            if (beat == 0 || beat == 2) {
                for (int note : chords[bar]) {
                    Voice key{Midi(note + 12), beat == 0 ? 0.09 : 0.07, 0.01, 0.9, kBeat * 2, {1.0, 0.4, 0.15, 0.05}};
                    AddVoice(out, at, key, true);
                }
            }
            if (beat == 1) {
                for (int note : chords[bar]) {
                    Voice key{Midi(note + 12), 0.04, 0.01, 0.3, kBeat * 0.5, {1.0, 0.3}};
                    AddVoice(out, at + kBeat * 0.66, key, true);
                }
            }
            AddNoise(out, noise, at, 0.18, beat % 2 == 1 ? 0.06 : 0.035, 0.05, 0.2, true);
        }
    }
    // A little melody over the top, one note a beat on the chord tones.
    const int melody[16] = {76, 79, 83, 79, 72, 76, 79, 76, 74, 77, 81, 77, 71, 74, 77, 74};
    for (int i = 0; i < 16; ++i) {
        Voice lead{Midi(melody[i]), 0.05, 0.02, 0.35, kBeat * 0.9, {1.0, 0.2}};
        AddVoice(out, i * kBeat + kBeat * 0.5, lead, true);
    }
    return out;
}

Buffer CoinDing() {
    Buffer out(Samples(0.4), 0.0);
    AddVoice(out, 0.0, {Midi(83), 0.5, 0.002, 0.06, 0.08, {1.0, 0.3}}, false);
    AddVoice(out, 0.07, {Midi(88), 0.6, 0.002, 0.12, 0.33, {1.0, 0.25, 0.1}}, false);
    return out;
}

Buffer GlassClink() {
    Buffer out(Samples(0.3), 0.0);
    for (double f : {2093.0, 3371.0, 5217.0}) AddVoice(out, 0.0, {f, 0.3, 0.001, 0.07, 0.3, {1.0}}, false);
    AddVoice(out, 0.004, {2637.0, 0.2, 0.001, 0.05, 0.25, {1.0}}, false);
    return out;
}

Buffer UnlockArpeggio() {
    Buffer out(Samples(0.6), 0.0);
    const int notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        AddVoice(out, i * 0.1, {Midi(notes[i]), 0.3, 0.004, 0.15, 0.6 - i * 0.1, {1.0, 0.0, 0.3, 0.0, 0.1}}, false);
    }
    return out;
}

Buffer ClickTick() {
    Buffer out(Samples(0.1), 0.0);
    Noise noise;
    AddVoice(out, 0.0, {1800.0, 0.5, 0.0005, 0.012, 0.1, {1.0}}, false);
    AddNoise(out, noise, 0.0, 0.03, 0.3, 0.006, 0.5, false);
    return out;
}

Buffer PourPop() {
    Buffer out(Samples(0.45), 0.0);
    Noise noise;
    AddVoice(out, 0.0, {700.0, 0.6, 0.001, 0.05, 0.09, {1.0, 0.2}, 180.0}, false);
    for (int i = 0; i < 6; ++i) {  // bubbles, rising as the glass fills
        AddVoice(out, 0.1 + i * 0.05, {500.0 + i * 90.0, 0.18, 0.002, 0.02, 0.05, {1.0}, 800.0 + i * 120.0}, false);
    }
    AddNoise(out, noise, 0.08, 0.35, 0.08, 0.15, 0.05, false);
    return out;
}

// Two low, dull notes falling a step, with a little buzz: "no", short enough not to nag when pressed again.
Buffer RefuseBuzz() {
    Buffer out(Samples(0.3), 0.0);
    AddVoice(out, 0.0, {Midi(50), 0.5, 0.003, 0.08, 0.12, {1.0, 0.6, 0.45, 0.3}}, false);
    AddVoice(out, 0.12, {Midi(46), 0.55, 0.003, 0.1, 0.18, {1.0, 0.6, 0.45, 0.3}}, false);
    return out;
}

// A quick rising sweep into a bright major third: an upgrade bought, lighter than the unlock's arpeggio.
Buffer LevelUpChime() {
    Buffer out(Samples(0.45), 0.0);
    AddVoice(out, 0.0, {Midi(72), 0.25, 0.002, 0.08, 0.12, {1.0, 0.2}, Midi(79)}, false);
    AddVoice(out, 0.1, {Midi(84), 0.35, 0.002, 0.14, 0.35, {1.0, 0.3, 0.1}}, false);
    AddVoice(out, 0.1, {Midi(88), 0.25, 0.002, 0.14, 0.35, {1.0, 0.2}}, false);
    return out;
}

bool Write(const std::filesystem::path& folder, const char* name, const Buffer& buffer, double peak) {
    const auto samples = Finish(buffer, peak);
    const auto bytes = platform::wav::Encode16(samples, kRate, 1);
    const auto file = folder / (std::string(name) + ".wav");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s: %.2f s\n", file.string().c_str(), static_cast<double>(samples.size()) / kRate);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    ok &= Write(folder, "bgm", Music(), 0.6);
    ok &= Write(folder, "got_gold", CoinDing(), 0.7);
    ok &= Write(folder, "got_wine", GlassClink(), 0.6);
    ok &= Write(folder, "unlock", UnlockArpeggio(), 0.7);
    ok &= Write(folder, "on_click", ClickTick(), 0.6);
    ok &= Write(folder, "send_wine", PourPop(), 0.7);
    ok &= Write(folder, "refuse", RefuseBuzz(), 0.6);
    ok &= Write(folder, "level_up", LevelUpChime(), 0.6);
    return ok ? 0 : 1;
}
