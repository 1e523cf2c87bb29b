/*
 * Parses a bitmap's headers into one Header and turns its rows into top-down RGBA pixels. Both
 * public functions go through ReadHeader, which settles the height's sign, the palette size and
 * the accepted depths, so the code after it handles only normalised values. DecodeBmp parses the
 * bytes again itself and needs no earlier ReadBmpInfo call. It checks the size limit and the
 * extent of rows and palette before it allocates, and the pixel loop relies on those checks for
 * every read.
 */
#include "preview/BmpDecoder.h"

#include "preview/Allocation.h"
#include "preview/LittleEndian.h"

namespace {

// The file header (14 bytes) and the start of every info header.
constexpr size_t kDataOffset = 10, kInfoSize = 14;
constexpr size_t kCoreHeader = 12, kInfoHeader = 40;  // OS/2 and Windows 3 sizes
constexpr uint32_t kRgb = 0, kBitFields = 3;

struct Header {
    int width = 0, height = 0;  // height as shown: positive
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    size_t data = 0;     // where the rows start
    size_t palette = 0;  // where the palette starts
    // `colours` stays 0 unless pixels are palette indexes, and DecodeBmp picks the palette path by
    // that. A palette entry takes 3 bytes after the OS/2 header, 4 after the others.
    size_t paletteEntry = 4, colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

int32_t ReadI32(const unsigned char* p) { return int32_t(ReadU32(p)); }

bool ReadHeader(const unsigned char* b, size_t size, Header& h) {
    if (size < kInfoSize + 4 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t info = ReadU32(b + kInfoSize);
    // The whole info header must lie inside the file; the fixed offsets read below depend on it.
    // The furthest of them ends at byte 50, and a 40-byte header reaches byte 54.
    if (info < kCoreHeader || size - kInfoSize < info) return false;
    h.data = ReadU32(b + kDataOffset);
    if (info == kCoreHeader) {
        h.width = ReadU16(b + 18);
        h.height = ReadU16(b + 20);
        h.bits = ReadU16(b + 24);
        h.paletteEntry = 3;
    } else if (info >= kInfoHeader) {
        const int32_t height = ReadI32(b + 22);
        h.width = ReadI32(b + 18);
        h.topDown = height < 0;
        // Negating INT32_MIN would overflow, so it becomes 0, which the last line refuses.
        h.height = height < 0 ? (height == INT32_MIN ? 0 : -height) : height;
        h.bits = ReadU16(b + 28);
        h.compression = ReadU32(b + 30);
        h.colours = ReadU32(b + 46);
    } else {
        return false;
    }
    h.palette = kInfoSize + info;
    if (h.compression == kBitFields) {
        // The masks follow a Windows 3 header, and are inside the later, longer ones.
        if (info == kInfoHeader) h.palette += 12;
        // Three masks after the first 54 bytes need 66 bytes in all.
        if (size < kInfoSize + kInfoHeader + 12) return false;
        for (int i = 0; i < 3; ++i) h.masks[i] = ReadU32(b + kInfoSize + kInfoHeader + 4 * i);
        // The alpha mask fills bytes 66 to 69, which a header of 56 bytes or more covers.
        if (info >= kInfoHeader + 16) h.masks[3] = ReadU32(b + kInfoSize + kInfoHeader + 12);
    }
    const bool indexed = h.bits == 1 || h.bits == 4 || h.bits == 8;
    // A count of 0 or one too large for the depth means the full palette: 16 colours at 4 bits.
    if (indexed && (h.colours == 0 || h.colours > (1u << h.bits))) h.colours = 1u << h.bits;
    if (!indexed) h.colours = 0;
    const bool known = (indexed && h.compression == kRgb) ||
                       ((h.bits == 16 || h.bits == 32) &&
                        (h.compression == kRgb || h.compression == kBitFields)) ||
                       (h.bits == 24 && h.compression == kRgb);
    return known && h.width > 0 && h.height > 0 && h.width <= 65535 && h.height <= 65535;
}

// A masked channel scaled to 8 bits; `none` when there is no mask.
unsigned char Channel(uint32_t pixel, uint32_t mask, unsigned char none) {
    // Must come first: the loop below ends only when it finds a set bit.
    if (mask == 0) return none;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t top = mask >> shift;
    // With mask 0x7C00 the top value is 31, so 31 gives 255 and 16 gives 131. The product is
    // 64-bit because a wide mask times 255 would not fit in 32.
    return (unsigned char)(uint64_t((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

bool ReadBmpInfo(const unsigned char* bytes, size_t size, PictureInfo& info) {
    Header h;
    if (!ReadHeader(bytes, size, h)) return false;
    info.format = PictureFormat::Bmp;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.bits;
    return true;
}

DecodeResult DecodeBmp(const unsigned char* bytes, size_t size, Picture& out, uint64_t maxBytes) {
    Header h;
    if (!ReadHeader(bytes, size, h)) return DecodeResult::Damaged;
    if (uint64_t(h.width) * uint64_t(h.height) * 4 > maxBytes) return DecodeResult::TooLarge;
    // Every row is there, the last one perhaps without the padding to its 4-byte end; and the
    // palette before them.
    const uint64_t row = (uint64_t(h.width) * uint64_t(h.bits) + 31) / 32 * 4;
    // Five pixels of 24 bits are 15 bytes: each row takes 16 in the file, but the last needs only
    // 15. The sums are 64-bit so that large header values cannot wrap past the check.
    const uint64_t lastRow = (uint64_t(h.width) * uint64_t(h.bits) + 7) / 8;
    if (uint64_t(h.data) + row * uint64_t(h.height - 1) + lastRow > size ||
        uint64_t(h.palette) + h.colours * h.paletteEntry > size)
        return DecodeResult::Damaged;
    if (h.compression == kRgb && h.bits == 16) {
        // Plain 16- and 32-bit files carry no masks, so the usual layouts are filled in and share
        // the masked path.
        h.masks[0] = 0x7C00;  // 5 bits a channel
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (h.compression == kRgb && h.bits == 32) {
        h.masks[0] = 0xFF0000;
        h.masks[1] = 0x00FF00;
        h.masks[2] = 0x0000FF;
        h.masks[3] = 0xFF000000;
    }

    out.width = h.width;
    out.height = h.height;
    // The pixels start as 0, which is what leaves an index past the palette black.
    if (!TryResize(out.rgba, size_t(h.width) * size_t(h.height) * 4)) return DecodeResult::NoMemory;
    bool anyAlpha = false;
    for (int y = 0; y < h.height; ++y) {
        // Bottom-up files store the lowest row first: with a height of 3, shown row 0 is stored
        // row 2.
        const unsigned char* line =
            bytes + h.data + size_t(row) * size_t(h.topDown ? y : h.height - 1 - y);
        unsigned char* pixel = out.rgba.data() + size_t(y) * size_t(h.width) * 4;
        for (int x = 0; x < h.width; ++x, pixel += 4) {
            if (h.colours > 0) {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12: byte
                // 1, shifted by 0, the low half.
                const size_t bit = size_t(x) * size_t(h.bits);
                const unsigned index =
                    (line[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
                // An index past the palette shows black.
                if (index < h.colours) {
                    const unsigned char* c = bytes + h.palette + index * h.paletteEntry;
                    // The file stores blue, green, red; the picture wants red first.
                    pixel[0] = c[2];
                    pixel[1] = c[1];
                    pixel[2] = c[0];
                }
                pixel[3] = 255;
                continue;
            }
            const unsigned char* p = line + size_t(x) * size_t(h.bits / 8);
            if (h.bits == 24) {
                pixel[0] = p[2];
                pixel[1] = p[1];
                pixel[2] = p[0];
                pixel[3] = 255;
                continue;
            }
            const uint32_t v = h.bits == 16 ? ReadU16(p) : ReadU32(p);
            for (int c = 0; c < 3; ++c) pixel[c] = Channel(v, h.masks[c], 0);
            pixel[3] = Channel(v, h.masks[3], 255);
            // Without an alpha mask the value is 255, so the loop at the end acts only when a mask
            // exists and every pixel gave 0.
            anyAlpha = anyAlpha || pixel[3] != 0;
        }
    }
    // Most 32-bit bitmaps leave their fourth byte 0: then it means no transparency.
    if (!anyAlpha && h.bits != 24 && h.colours == 0)
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return DecodeResult::Decoded;
}
