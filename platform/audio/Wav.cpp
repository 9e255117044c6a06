// RIFF/WAVE reading and writing for the game's sound clips.
#include "platform/audio/Wav.h"

#include <bit>
#include <cstring>

namespace platform::wav {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

std::optional<PcmData> Fail(std::string* error, std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return std::nullopt;
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::optional<PcmData> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.size() < 12) return Fail(error, "too short for a RIFF header");
    if (!Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) return Fail(error, "not a RIFF/WAVE file");

    PcmData pcm;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) return Fail(error, "chunk runs past the end of the file");
        if (Tag(bytes, at, "fmt ")) {
            if (size < 16) return Fail(error, "format chunk too short");
            const std::uint16_t format = U16(bytes, body);
            if (format != kFormatPcm && format != kFormatExtensible) return Fail(error, "not PCM");
            pcm.channels = U16(bytes, body + 2);
            pcm.sampleRate = static_cast<int>(U32(bytes, body + 4));
            pcm.bitsPerSample = U16(bytes, body + 14);
            const std::uint16_t blockAlign = U16(bytes, body + 12);
            if (pcm.channels != 1 && pcm.channels != 2) return Fail(error, "only mono or stereo");
            if (pcm.bitsPerSample != 8 && pcm.bitsPerSample != 16) return Fail(error, "only 8 or 16 bits per sample");
            if (pcm.sampleRate <= 0) return Fail(error, "sample rate must be positive");
            if (blockAlign != pcm.channels * pcm.bitsPerSample / 8) return Fail(error, "block align does not match");
            haveFormat = true;
        } else if (Tag(bytes, at, "data")) {
            data = bytes.subspan(body, size);
            haveData = true;
        }
        at = body + size + (size & 1u);  // chunks are padded to even sizes
        if (haveFormat && haveData) break;
    }
    if (!haveFormat) return Fail(error, "no format chunk");
    if (!haveData) return Fail(error, "no data chunk");

    const std::size_t bytesPerFrame = static_cast<std::size_t>(pcm.channels * pcm.bitsPerSample / 8);
    if (data.size() % bytesPerFrame != 0) return Fail(error, "data is not a whole number of frames");
    // Whole buffers at once rather than a push per sample: the music clips are megabytes, read at every start.
    if (pcm.bitsPerSample == 8) {
        pcm.samples.resize(data.size());
        for (std::size_t i = 0; i < data.size(); ++i) pcm.samples[i] = static_cast<std::int16_t>((data[i] - 128) * 256);
    } else {
        pcm.samples.resize(data.size() / 2);
        if constexpr (std::endian::native == std::endian::little) {
            if (!pcm.samples.empty()) std::memcpy(pcm.samples.data(), data.data(), pcm.samples.size() * 2);
        } else {
            for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
                pcm.samples[i] = static_cast<std::int16_t>(U16(data, i * 2));
            }
        }
    }
    return pcm;
}

std::vector<std::uint8_t> Encode16(std::span<const std::int16_t> samples, int sampleRate, int channels) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace platform::wav
