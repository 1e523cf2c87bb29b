/*
 * Sends a picture to the decoder for its format and lets the result out only if size and pixel
 * count agree. Whatever the decoder left behind, a refused picture comes back empty.
 */
#include "preview/ImageDecoder.h"

#include "preview/BmpDecoder.h"
#include "preview/PcxDecoder.h"
#include "preview/TgaDecoder.h"

namespace {

uint64_t PixelBytes(int width, int height) {
    // Sizes of 0 or less count as 0, since a negative one would turn huge when made unsigned.
    return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) * 4 : 0;
}

}  // namespace

DecodeResult DecodeImage(const unsigned char* bytes, size_t size, ImageInfo& info, Image& out,
                         SystemDecoder system, uint64_t maxBytes) {
    out = Image{};
    // Refuses by the declared size before any decoder runs.
    if (PixelBytes(info.width, info.height) > maxBytes) return DecodeResult::TooLarge;
    DecodeResult result = DecodeResult::Damaged;
    switch (info.format) {
    case ImageFormat::Bmp: result = DecodeBmp(bytes, size, out, maxBytes); break;
    case ImageFormat::Tga: result = DecodeTga(bytes, size, out, maxBytes); break;
    case ImageFormat::Pcx: result = DecodePcx(bytes, size, out, maxBytes); break;
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
    case ImageFormat::Gif:
        // Without a system decoder the result stays Damaged.
        if (!system) break;
        result = system(bytes, size, maxBytes, out);
        // The header read here only told whether to ask; what the decoder makes governs.
        if (out.width > 0 && out.height > 0) {
            info.width = out.width;
            info.height = out.height;
        }
        if (PixelBytes(out.width, out.height) > maxBytes) result = DecodeResult::TooLarge;
        break;
    case ImageFormat::None: break;
    }
    // A 2 by 3 picture must hold exactly 24 bytes; a decoder that claims success with another
    // count is answered with Damaged.
    if (result == DecodeResult::Decoded && out.width == info.width && out.height == info.height &&
        out.rgba.size() == size_t(out.width) * size_t(out.height) * 4)
        return result;
    out = Image{};
    return result == DecodeResult::Decoded ? DecodeResult::Damaged : result;
}
