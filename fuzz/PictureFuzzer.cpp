// libFuzzer target over the viewer's own picture decoders (BMP, TGA, PCX) and every header it
// reads (PNG, JPEG and GIF too, whose pixels the system decodes), from memory: the format from
// the bytes (the first input byte says whether the entry's name ends in ".TGA", the one thing
// the name decides), the header's facts, the pixels. PNG, JPEG and GIF go the system decoder's
// way too, to a stand-in that answers the size query and makes pixels as the input's last bytes
// say, truthfully or not. Besides what the sanitizers catch, a decoded picture must be as large
// as its header (or the system decoder) said and within the limit, and a refused one must hold
// nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include "preview/PictureDecoder.h"
#include "preview/PictureFormat.h"

namespace {

// Smaller than the viewer's limit, so the fuzzer spends its time on headers and pixels
// rather than on filling memory.
constexpr uint64_t kFuzzMaxPictureBytes = uint64_t(16) << 20;

// The stand-in system decoder: the last five bytes give the size it reports and whether it
// keeps to it and to the limit.
const uint8_t* gInput = nullptr;
size_t gInputSize = 0;
DecodeResult StandInSystem(const unsigned char*, size_t, uint64_t maxBytes, Picture& out) {
    if (gInputSize < 5) return DecodeResult::Damaged;
    const uint8_t* t = gInput + gInputSize - 5;
    out.width = t[0] | t[1] << 8;
    out.height = t[2] | t[3] << 8;
    const bool honest = (t[4] & 1) == 0;
    const uint64_t bytes = uint64_t(out.width) * uint64_t(out.height) * 4;
    if (honest && bytes > maxBytes) return DecodeResult::TooLarge;
    // A careless one makes a few pixels more or fewer, within what a fuzzer can afford.
    const uint64_t made = honest ? bytes : std::min<uint64_t>(bytes, 1 << 16) + (t[4] >> 1);
    out.rgba.assign(size_t(made), 1);
    return DecodeResult::Decoded;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "picture decoding: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* name = (data[0] & 1) ? "PAINT.TGA" : "PAINT.BIN";
    ++data;
    --size;
    const PictureFormat format = DetectPictureFormat(data, size, name);
    PictureInfo info;
    if (!ReadPictureInfo(data, size, format, info)) return 0;
    if (info.width <= 0 || info.height <= 0 || info.bitsPerPixel <= 0)
        Fail("a header read as empty");
    Picture picture;
    gInput = data;
    gInputSize = size;
    const DecodeResult result =
        DecodePicture(data, size, info, picture, StandInSystem, kFuzzMaxPictureBytes);
    if (result != DecodeResult::Decoded) {
        if (!picture.rgba.empty()) Fail("pixels kept of a refused picture");
        return 0;
    }
    if (picture.width != info.width || picture.height != info.height) Fail("size not the header's");
    if (picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4)
        Fail("pixel count");
    if (picture.rgba.size() > kFuzzMaxPictureBytes) Fail("beyond the limit");
    return 0;
}
