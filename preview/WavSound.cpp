#include "preview/WavSound.h"

#include <cstring>

#include "preview/LittleEndian.h"
#include "preview/TextBuilder.h"

namespace {

constexpr size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
constexpr size_t kChunkHeader = 8;  // id, size
constexpr size_t kFormatSize = 16;  // the PCM format chunk; longer ones add to it
constexpr uint16_t kPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;  // the real format is in its sub-format
constexpr size_t kSubFormat = 24;         // within the format chunk

bool IsId(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

bool ReadFormat(const unsigned char* chunk, size_t size, WavFormat& f) {
    if (size < kFormatSize) return false;
    f.formatTag = ReadU16(chunk);
    f.channels = ReadU16(chunk + 2);
    f.samplesPerSecond = ReadU32(chunk + 4);
    f.bytesPerSecond = ReadU32(chunk + 8);
    f.blockAlign = ReadU16(chunk + 12);
    f.bitsPerSample = ReadU16(chunk + 14);
    // An extensible format names PCM by a sub-format GUID that starts with its tag.
    if (f.formatTag == kExtensible && size >= kSubFormat + 2)
        f.formatTag = ReadU16(chunk + kSubFormat);
    return f.channels > 0 && f.samplesPerSecond > 0 && f.blockAlign > 0;
}

// PCM as a sound device takes it: whole bytes a sample, a block of every channel's sample.
bool PlayablePcm(const WavFormat& f) {
    return f.formatTag == kPcm && f.bitsPerSample >= 8 && f.bitsPerSample <= 32 &&
           f.bitsPerSample % 8 == 0 && f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

}  // namespace

bool IsWav(const unsigned char* bytes, size_t size) {
    return size >= kRiffHeader && IsId(bytes, "RIFF") && IsId(bytes + 8, "WAVE");
}

WavResult ParseWav(const unsigned char* bytes, size_t size, WavSound& sound) {
    sound = WavSound{};
    if (!IsWav(bytes, size)) return WavResult::Damaged;
    bool haveFormat = false;
    size_t at = kRiffHeader;
    while (size - at >= kChunkHeader) {
        const unsigned char* chunk = bytes + at;
        const size_t declared = ReadU32(chunk + 4);
        const size_t room = size - at - kChunkHeader;
        if (IsId(chunk, "fmt ")) {
            if (declared > room || !ReadFormat(chunk + kChunkHeader, declared, sound.format))
                return WavResult::Damaged;
            haveFormat = true;
        } else if (IsId(chunk, "data")) {
            if (!haveFormat) return WavResult::Damaged;
            sound.cut = declared > room;
            sound.dataOffset = at + kChunkHeader;
            const size_t length = sound.cut ? room : declared;
            sound.dataSize = length - length % sound.format.blockAlign;
            return PlayablePcm(sound.format) ? WavResult::Pcm : WavResult::NotPcm;
        }
        if (declared > room) break;
        at += kChunkHeader + declared + (declared & 1);  // chunks are padded to even sizes
        if (at > size) break;
    }
    return WavResult::Damaged;
}

std::string DescribeSound(const WavSound& sound, WavResult result) {
    const WavFormat& f = sound.format;
    TextBuilder text;
    text << int64_t(f.samplesPerSecond) << " Hz, ";
    if (result == WavResult::Pcm) text << int64_t(f.bitsPerSample) << "-bit, ";
    if (f.channels <= 2) text << (f.channels == 1 ? "mono" : "stereo");
    else text << int64_t(f.channels) << " channels";
    if (result == WavResult::Pcm) {
        // Tenths of a second, rounded down.
        const uint64_t tenths = uint64_t(sound.dataSize / f.blockAlign) * 10 / f.samplesPerSecond;
        text << ", " << int64_t(tenths / 10) << "." << int64_t(tenths % 10) << " s";
    }
    return (text << ", WAV").Text();
}
