// libFuzzer target over the viewer's own picture decoders (BMP, TGA, PCX) and every header it
// reads (PNG, JPEG and GIF too, whose pixels the system decodes), from memory: the format from
// the bytes (the first input byte says whether the entry's name ends in ".TGA", the one thing
// the name decides), the header's facts, the pixels. Besides what the sanitizers catch, a
// decoded picture must be as large as its header said, and a refused one must hold nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ImageDecoder.h"
#include "ImageFormat.h"

namespace {

// Smaller than the viewer's limit, so the fuzzer spends its time on headers and pixels
// rather than on filling memory.
constexpr uint64_t kFuzzMaxImageBytes = uint64_t(16) << 20;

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
    const ImageFormat format = DetectImageFormat(data, size, name);
    ImageInfo info;
    if (!ReadImageInfo(data, size, format, info)) return 0;
    if (info.width <= 0 || info.height <= 0 || info.bitsPerPixel <= 0)
        Fail("a header read as empty");
    Image image;
    const DecodeResult result = DecodeImage(data, size, info, image, nullptr, kFuzzMaxImageBytes);
    if (result != DecodeResult::Decoded) {
        if (!image.rgba.empty()) Fail("pixels kept of a refused picture");
        return 0;
    }
    if (image.width != info.width || image.height != info.height) Fail("size not the header's");
    if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) Fail("pixel count");
    if (image.rgba.size() > kFuzzMaxImageBytes) Fail("beyond the limit");
    return 0;
}
