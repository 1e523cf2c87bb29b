// libFuzzer target over the WAV chunk reader, from memory: the samples it finds must lie
// inside the file, in whole blocks, and be described without fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "preview/WavSound.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "WAV reading: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavSound sound;
    const WavResult result = ParseWav(data, size, sound);
    if (result == WavResult::Damaged) return 0;
    if (sound.dataOffset > size || sound.dataSize > size - sound.dataOffset)
        Fail("samples outside");
    if (sound.format.blockAlign == 0 || sound.dataSize % sound.format.blockAlign != 0)
        Fail("not whole blocks");
    if (DescribeSound(sound, result).empty()) Fail("no description");
    return 0;
}
