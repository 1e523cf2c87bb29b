/*
 * Hands a file's bytes to the decoder for the format in `info` and passes on only a result whose
 * size and pixel buffer agree. The limit is checked on the header's size before decoding, and
 * again on the size a system decoder reports. On failure `out` is left empty.
 */
#include "preview/PictureDecoder.h"

#include "preview/BmpDecoder.h"
#include "preview/PcxDecoder.h"
#include "preview/TgaDecoder.h"

namespace {

// Two positive ints multiplied, times 4, stay just below 2^64, so this cannot wrap.
uint64_t PixelBytes(int width, int height) {
    return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) * 4 : 0;
}

}  // namespace

DecodeResult DecodePicture(const unsigned char* bytes, size_t size, PictureInfo& info, Picture& out,
                           SystemDecoder system, uint64_t maxBytes) {
    out = Picture{};
    if (PixelBytes(info.width, info.height) > maxBytes) return DecodeResult::TooLarge;
    DecodeResult result = DecodeResult::Damaged;
    switch (info.format) {
    case PictureFormat::Bmp: result = DecodeBmp(bytes, size, out, maxBytes); break;
    case PictureFormat::Tga: result = DecodeTga(bytes, size, out, maxBytes); break;
    case PictureFormat::Pcx: result = DecodePcx(bytes, size, out, maxBytes); break;
    case PictureFormat::Png:
    case PictureFormat::Jpeg:
    case PictureFormat::Gif:
        if (!system) break;
        result = system(bytes, size, maxBytes, out);
        // The header read here only told whether to ask; what the decoder makes governs.
        if (out.width > 0 && out.height > 0) {
            info.width = out.width;
            info.height = out.height;
        }
        // Replaces even a success, so the pixels are dropped below.
        if (PixelBytes(out.width, out.height) > maxBytes) result = DecodeResult::TooLarge;
        break;
    case PictureFormat::None: break;
    }
    // A claimed success whose size or buffer does not match ends as Damaged.
    if (result == DecodeResult::Decoded && out.width == info.width && out.height == info.height &&
        out.rgba.size() == size_t(out.width) * size_t(out.height) * 4)
        return result;
    out = Picture{};
    return result == DecodeResult::Decoded ? DecodeResult::Damaged : result;
}
