// RIFF/WAVE files: reading PCM 8/16-bit mono or stereo into 16-bit samples, and writing 16-bit PCM.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::wav {

// Interleaved 16-bit samples; frames() is the count of sample frames (one sample per channel each).
struct PcmData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;  // as stored in the file
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// nullopt, with the reason in `error`, for anything that is not a whole PCM 8/16-bit mono/stereo file.
// Chunks other than "fmt " and "data" are skipped; 8-bit samples are unsigned in the file.
std::optional<PcmData> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// A canonical 44-byte-header 16-bit PCM file of interleaved samples.
std::vector<std::uint8_t> Encode16(std::span<const std::int16_t> samples, int sampleRate, int channels);

}  // namespace platform::wav
