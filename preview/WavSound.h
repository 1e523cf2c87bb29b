// RIFF WAVE sounds: where the samples lie and how they are stored, from the file's chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct WavFormat {
    uint16_t formatTag = 0;  // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;  // bytes of one sample of every channel
    uint16_t bitsPerSample = 0;
};

enum class WavResult {
    Pcm,      // samples that can be played as they are
    NotPcm,   // a compressed sound: its format is known, its samples are not played
    Damaged,  // a RIFF WAVE file whose chunks are missing, cut or impossible
};

struct WavSound {
    WavFormat format;
    size_t dataOffset = 0;  // the samples, inside the file's bytes
    size_t dataSize = 0;    // whole blocks only
    bool cut = false;       // the data chunk says it is longer than the file
};

// True when the bytes start as a RIFF WAVE file.
bool IsWav(const unsigned char* bytes, size_t size);

// Reads the chunks of a RIFF WAVE file, reading nothing outside `bytes`. A data chunk longer
// than the file is taken up to the file's end.
WavResult ParseWav(const unsigned char* bytes, size_t size, WavSound& sound);

// "22050 Hz, 16-bit, stereo, 1.5 s, WAV"; without the depth and length when it is not PCM.
std::string DescribeSound(const WavSound& sound, WavResult result);
