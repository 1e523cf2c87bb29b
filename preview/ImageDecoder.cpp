/*
 * Sends a picture to the decoder for its format and checks what comes back. The caller reads the
 * header into info first; that gives the early size limit and the size the result is held to.
 */
#include "ImageDecoder.h"

#include "BmpDecoder.h"
#include "PcxDecoder.h"
#include "TgaDecoder.h"

DecodeResult DecodeImage(const unsigned char* bytes, size_t size, const ImageInfo& info, Image& out,
                         SystemDecoder system, uint64_t maxBytes) {
    out = Image{};
    if (uint64_t(info.width) * uint64_t(info.height) * 4 > maxBytes) return DecodeResult::TooLarge;
    DecodeResult result = DecodeResult::Damaged;
    switch (info.format) {
    case ImageFormat::Bmp: result = DecodeBmp(bytes, size, out, maxBytes); break;
    case ImageFormat::Tga: result = DecodeTga(bytes, size, out, maxBytes); break;
    case ImageFormat::Pcx: result = DecodePcx(bytes, size, out, maxBytes); break;
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
    case ImageFormat::Gif:
        // Without a system decoder the result stays Damaged.
        if (system) result = system(bytes, size, out);
        break;
    case ImageFormat::None: break;
    }
    if (result == DecodeResult::Decoded && out.width == info.width && out.height == info.height &&
        out.rgba.size() == size_t(out.width) * size_t(out.height) * 4)
        return result;
    // Whatever a decoder left behind is dropped, so pixels go out just with Decoded. A decoder's
    // success with the wrong size counts as Damaged.
    out = Image{};
    return result == DecodeResult::Decoded ? DecodeResult::Damaged : result;
}
