#include "ImageDecoder.h"

#include "LittleEndian.h"
#include "PcxDecoder.h"
#include "StbDecoder.h"

namespace {

// The fewest bytes a file of `info` can hold its pixels in, where the header tells; 0 where
// it does not. A file shorter than this is cut, or its header lies about its size: neither is
// decoded, so no picture is sized from a header that its file cannot fill.
uint64_t FewestBytes(const unsigned char* b, size_t size, const ImageInfo& info) {
    const uint64_t pixels = uint64_t(info.width) * uint64_t(info.height);
    const uint64_t bits = uint64_t(info.bitsPerPixel);
    switch (info.format) {
    case ImageFormat::Bmp: {
        // Uncompressed rows of whole 4-byte words; the last row may lack its padding.
        if (size < 34 || ReadU32(b + 14) < 40 || (ReadU32(b + 30) != 0 && ReadU32(b + 30) != 3))
            return 0;
        const uint64_t row = (uint64_t(info.width) * bits + 31) / 32 * 4;
        const uint64_t lastRow = (uint64_t(info.width) * bits + 7) / 8;
        return ReadU32(b + 10) + row * uint64_t(info.height - 1) + lastRow;
    }
    case ImageFormat::Tga: {
        if (size < 18) return 0;
        const uint64_t head =
            18 + uint64_t(b[0]) + (b[1] ? uint64_t(ReadU16(b + 5)) * ((b[7] + 7) / 8) : 0);
        const uint64_t pixelBytes = (bits + 7) / 8;
        // Run-length packets: a count byte and one pixel for up to 128 pixels.
        if (b[2] & 8) return head + (pixels + 127) / 128 * (1 + pixelBytes);
        return head + pixels * pixelBytes;
    }
    default: return 0;
    }
}

}  // namespace

DecodeResult DecodeImage(const unsigned char* bytes, size_t size, const ImageInfo& info, Image& out,
                         uint64_t maxBytes) {
    out = Image{};
    if (info.format == ImageFormat::None) return DecodeResult::Damaged;
    if (uint64_t(info.width) * uint64_t(info.height) * 4 > maxBytes) return DecodeResult::TooLarge;
    if (size < FewestBytes(bytes, size, info)) return DecodeResult::Damaged;
    const DecodeResult result = info.format == ImageFormat::Pcx
                                    ? DecodePcx(bytes, size, out, maxBytes)
                                    : DecodeWithStb(bytes, size, out, maxBytes);
    if (result == DecodeResult::Decoded && (out.width == info.width && out.height == info.height))
        return result;
    out = Image{};
    return result == DecodeResult::Decoded ? DecodeResult::Damaged : result;
}
