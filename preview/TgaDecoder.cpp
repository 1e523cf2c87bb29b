/*
 * Checks a TGA header, then turns the pixels into RGBA rows stored top-down. Both public functions
 * go through ReadHeader, so they accept the same headers; the decoder goes on to compare the
 * declared size with the memory limit and the file's length before it allocates. One loop then
 * takes pixels in file order, from plain data or packets, and the descriptor decides where each
 * lands.
 */
#include "preview/TgaDecoder.h"

#include <cstring>

#include "preview/Allocation.h"
#include "preview/LittleEndian.h"

namespace {

// The 18-byte header.
constexpr size_t kHeaderSize = 18;
constexpr size_t kIdLength = 0, kMapType = 1, kImageType = 2, kMapFirst = 3, kMapLength = 5,
                 kMapBits = 7, kWidth = 12, kHeight = 14, kBits = 16, kDescriptor = 17;
constexpr unsigned char kRightToLeft = 0x10, kTopDown = 0x20;

enum Kind { kMapped = 1, kTrueColour = 2, kGrey = 3 };

struct Header {
    int kind = 0;
    bool runLength = false;
    int width = 0, height = 0, bits = 0;
    unsigned char descriptor = 0;
    size_t map = 0, mapFirst = 0, mapLength = 0, mapEntry = 0;  // the colour map: where, entries
    size_t data = 0;
};

// Colour-mapped pixels are 8-bit indexes; the depth of the colours they stand for is checked
// apart, in ReadHeader.
bool KnownDepth(int kind, int bits) {
    switch (kind) {
    case kMapped: return bits == 8;
    case kTrueColour: return bits == 15 || bits == 16 || bits == 24 || bits == 32;
    case kGrey: return bits == 8;
    }
    return false;
}

bool ReadHeader(const unsigned char* b, size_t size, Header& h) {
    if (size < kHeaderSize) return false;
    // The low three bits give the kind and bit 3 the run-length coding: type 10 is run-length true
    // colour.
    h.kind = b[kImageType] & 7;
    h.runLength = (b[kImageType] & 8) != 0;
    h.width = ReadU16(b + kWidth);
    h.height = ReadU16(b + kHeight);
    h.bits = b[kBits];
    h.descriptor = b[kDescriptor];
    const int mapBits = b[kMapBits];
    // The mask lets through types 0 to 3 and 8 to 11; KnownDepth then refuses kind 0.
    if ((b[kImageType] & ~0x0B) != 0 || b[kMapType] > 1 || !KnownDepth(h.kind, h.bits) ||
        h.width == 0 || h.height == 0)
        return false;
    h.map = kHeaderSize + b[kIdLength];
    if (b[kMapType] == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
        h.mapFirst = ReadU16(b + kMapFirst);
        h.mapLength = ReadU16(b + kMapLength);
        // Rounds up to whole bytes, so a 15-bit entry takes 2.
        h.mapEntry = size_t(mapBits + 7) / 8;
    }
    if (h.kind == kMapped && h.mapLength == 0) return false;
    // A map is stepped over even when the picture is not colour-mapped. Nothing has compared this
    // offset with `size` yet; DecodeTga does.
    h.data = h.map + h.mapLength * h.mapEntry;
    return true;
}

// One pixel of `bytes` bytes (a colour map entry, or a pixel of true colour or grey) as RGBA;
// the fourth byte of 32 is alpha when the picture says it has alpha bits.
void ToRgba(const unsigned char* p, size_t bytes, bool grey, bool alpha, unsigned char* out) {
    if (grey) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = 255;
    } else if (bytes == 2) {  // 5 bits a channel, blue lowest
        // Scales 0..31 to 0..255, so 31 becomes 255 and 16 becomes 131. The top bit is ignored.
        const unsigned v = ReadU16(p);
        out[0] = (unsigned char)(((v >> 10) & 31) * 255 / 31);
        out[1] = (unsigned char)(((v >> 5) & 31) * 255 / 31);
        out[2] = (unsigned char)((v & 31) * 255 / 31);
        out[3] = 255;
    } else {
        // The file stores blue first.
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = bytes == 4 && alpha ? p[3] : 255;
    }
}

}  // namespace

bool ReadTgaInfo(const unsigned char* bytes, size_t size, PictureInfo& info) {
    Header h;
    if (!ReadHeader(bytes, size, h)) return false;
    info.format = PictureFormat::Tga;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.bits;
    return true;
}

DecodeResult DecodeTga(const unsigned char* bytes, size_t size, Picture& out, uint64_t maxBytes) {
    Header h;
    if (!ReadHeader(bytes, size, h)) return DecodeResult::Damaged;
    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    // Both sides are at most 65535, so the product cannot overflow 64 bits.
    if (pixels * 4 > maxBytes) return DecodeResult::TooLarge;
    const size_t pixelBytes = size_t(h.bits + 7) / 8;
    // The fewest bytes that can hold every pixel: each one, or a packet a 128 of them.
    const uint64_t fewest =
        h.runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    // Testing `h.data` first keeps the subtraction from wrapping, and also puts the whole colour
    // map inside the file, which the map lookups below rely on. For 300 run-length pixels of 24
    // bits the least is 3 packets of 4 bytes, 12.
    if (h.data > size || size - h.data < fewest) return DecodeResult::Damaged;

    const bool alpha = (h.descriptor & 0x0F) != 0;
    out.width = h.width;
    out.height = h.height;
    if (!TryResize(out.rgba, size_t(pixels) * 4)) return DecodeResult::NoMemory;
    const unsigned char* at = bytes + h.data;
    const unsigned char* end = bytes + size;
    // Counts pixels without regard to rows, so a packet may run on into the next row.
    size_t run = 0;  // pixels left in the current packet
    bool repeat = false;
    const unsigned char* value = nullptr;
    for (uint64_t i = 0; i < pixels; ++i) {
        if (h.runLength && run == 0) {
            if (at == end) break;
            const unsigned char packet = *at++;
            // The low seven bits hold the length less one: 0x82 repeats one pixel 3 times, 0x02 is
            // followed by 3 separate pixels.
            run = size_t(packet & 0x7F) + 1;
            repeat = (packet & 0x80) != 0;
            if (repeat) {
                if (size_t(end - at) < pixelBytes) break;
                // `value` stays on this pixel until the packet is used up.
                value = at;
                at += pixelBytes;
            }
        }
        // Plain data and raw packets take fresh bytes for each pixel. Run-length data can need
        // more than the least checked above, so the bytes left are tested here again.
        if (!h.runLength || !repeat) {
            if (size_t(end - at) < pixelBytes) break;
            value = at;
            at += pixelBytes;
        }
        if (h.runLength) --run;
        // Where the pixel goes: rows from the bottom unless the picture says top-down.
        const int x = int(i % uint64_t(h.width)), y = int(i / uint64_t(h.width));
        const int column = (h.descriptor & kRightToLeft) ? h.width - 1 - x : x;
        const int line = (h.descriptor & kTopDown) ? y : h.height - 1 - y;
        unsigned char* pixel =
            out.rgba.data() + (size_t(line) * size_t(h.width) + size_t(column)) * 4;
        if (h.kind == kMapped) {
            // Indexes count from `mapFirst`: with 16 there, index 18 is the map's third entry.
            const size_t index = value[0];
            // An index outside the colour map shows black.
            if (index >= h.mapFirst && index - h.mapFirst < h.mapLength)
                ToRgba(bytes + h.map + (index - h.mapFirst) * h.mapEntry, h.mapEntry, false, alpha,
                       pixel);
            else pixel[3] = 255;
        } else {
            ToRgba(value, pixelBytes, h.kind == kGrey, alpha, pixel);
        }
        // The sole way to success: ReadHeader refuses zero sides, so there is a last pixel to
        // reach, and each `break` above means the bytes ran out.
        if (i + 1 == pixels) return DecodeResult::Decoded;
    }
    // Drops the rows decoded so far, so the caller gets no partial picture.
    out = Picture{};
    return DecodeResult::Damaged;  // cut short
}
