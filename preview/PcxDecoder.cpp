#include "preview/PcxDecoder.h"

#include <cstring>

#include "preview/Allocation.h"
#include "preview/LittleEndian.h"

namespace {

// The 128-byte header.
constexpr size_t kHeaderSize = 128;
constexpr size_t kMaker = 0, kEncoding = 2, kBitsPerPlane = 3;
constexpr size_t kXMin = 4, kYMin = 6, kXMax = 8, kYMax = 10;
constexpr size_t kHeaderPalette = 16;  // 16 colours, 3 bytes each
constexpr size_t kPlanes = 65, kBytesPerLine = 66;
// The 256-colour palette: a marker byte 12, then 256 colours, at the very end of the file.
constexpr size_t kEndPaletteSize = 1 + 256 * 3;
constexpr unsigned char kEndPaletteMarker = 12;

struct Header {
    int bits = 0;    // a pixel in one plane
    int planes = 0;  // 1 to 4
    int width = 0, height = 0;
    size_t bytesPerLine = 0;  // of one plane
    bool runLength = false;
};

bool ReadHeader(const unsigned char* b, size_t size, Header& h) {
    if (size < kHeaderSize || b[kMaker] != 0x0A || b[kEncoding] > 1) return false;
    h.bits = b[kBitsPerPlane];
    h.planes = b[kPlanes];
    const bool known = (h.bits == 8 && h.planes >= 1 && h.planes <= 4 && h.planes != 2) ||
                       (h.bits == 1 && h.planes >= 1 && h.planes <= 4) ||
                       ((h.bits == 2 || h.bits == 4) && h.planes == 1);
    const int xMin = ReadU16(b + kXMin), yMin = ReadU16(b + kYMin);
    const int xMax = ReadU16(b + kXMax), yMax = ReadU16(b + kYMax);
    if (!known || xMax < xMin || yMax < yMin) return false;
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    h.bytesPerLine = ReadU16(b + kBytesPerLine);
    h.runLength = b[kEncoding] == 1;
    // A line of a plane must hold the plane's bits of every pixel.
    return h.bytesPerLine >= (size_t(h.width) * size_t(h.bits) + 7) / 8;
}

// Unpacks the pixel data one line (every plane of one row) at a time. A run may carry on
// from one line into the next, as some writers make it.
class LineReader {
public:
    LineReader(const unsigned char* data, size_t size, bool runLength)
        : at_(data), end_(data + size), runLength_(runLength) {}

    bool Read(unsigned char* line, size_t length) {
        size_t done = 0;
        while (done < length) {
            if (runLeft_ > 0) {
                const size_t n = length - done < runLeft_ ? length - done : runLeft_;
                std::memset(line + done, runValue_, n);
                done += n;
                runLeft_ -= n;
                continue;
            }
            if (at_ == end_) return false;
            const unsigned char c = *at_++;
            if (!runLength_ || (c & 0xC0) != 0xC0) {
                line[done++] = c;
                continue;
            }
            if (at_ == end_) return false;
            runLeft_ = c & 0x3F;
            runValue_ = *at_++;
        }
        return true;
    }

private:
    const unsigned char* at_;
    const unsigned char* end_;
    bool runLength_;
    size_t runLeft_ = 0;
    unsigned char runValue_ = 0;
};

}  // namespace

bool ReadPcxInfo(const unsigned char* bytes, size_t size, PictureInfo& info) {
    Header h;
    if (!ReadHeader(bytes, size, h)) return false;
    info.format = PictureFormat::Pcx;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.bits * h.planes;
    return true;
}

DecodeResult DecodePcx(const unsigned char* bytes, size_t size, Picture& out, uint64_t maxBytes) {
    Header h;
    if (!ReadHeader(bytes, size, h)) return DecodeResult::Damaged;
    if (uint64_t(h.width) * uint64_t(h.height) * 4 > maxBytes) return DecodeResult::TooLarge;

    // Colours: black and white for one bit in one plane, the header's 16 for the rest of up to
    // 4 bits, the palette at the end for 8 bits in one plane; 3 and 4 planes of 8 bits are
    // red, green, blue (and alpha) themselves.
    const unsigned char* palette = bytes + kHeaderPalette;
    size_t dataEnd = size;
    static const unsigned char kBlackWhite[] = {0, 0, 0, 255, 255, 255};
    if (h.bits == 1 && h.planes == 1) palette = kBlackWhite;
    if (h.bits == 8 && h.planes == 1) {
        if (size < kHeaderSize + kEndPaletteSize ||
            bytes[size - kEndPaletteSize] != kEndPaletteMarker)
            return DecodeResult::Damaged;
        palette = bytes + size - kEndPaletteSize + 1;
        dataEnd = size - kEndPaletteSize;
    }

    const size_t lineSize = h.bytesPerLine * size_t(h.planes);
    // Each two bytes of run-length data give at most 63 bytes of lines: a header that claims
    // more rows than its data can hold is refused before the picture is sized from it.
    const uint64_t dataSize = dataEnd - kHeaderSize;
    const uint64_t mostLineBytes = h.runLength ? (dataSize / 2 + 1) * 63 : dataSize;
    if (uint64_t(lineSize) * uint64_t(h.height) > mostLineBytes) return DecodeResult::Damaged;
    std::vector<unsigned char> line(lineSize);
    LineReader reader(bytes + kHeaderSize, dataEnd - kHeaderSize, h.runLength);
    out.width = h.width;
    out.height = h.height;
    if (!TryResize(out.rgba, size_t(h.width) * size_t(h.height) * 4)) return DecodeResult::NoMemory;
    unsigned char* pixel = out.rgba.data();
    const unsigned mask = (1u << h.bits) - 1;
    for (int y = 0; y < h.height; ++y) {
        if (!reader.Read(line.data(), lineSize)) {
            out = Picture{};
            return DecodeResult::Damaged;  // cut short
        }
        for (int x = 0; x < h.width; ++x, pixel += 4) {
            if (h.bits == 8 && h.planes >= 3) {
                for (int p = 0; p < h.planes; ++p) pixel[p] = line[size_t(p) * h.bytesPerLine + x];
                if (h.planes == 3) pixel[3] = 255;
                continue;
            }
            // The pixel's bits in each plane, the first plane lowest.
            unsigned index = 0;
            const size_t bit = size_t(x) * size_t(h.bits);
            for (int p = 0; p < h.planes; ++p) {
                const unsigned char b = line[size_t(p) * h.bytesPerLine + bit / 8];
                index |= ((b >> (8 - h.bits - bit % 8)) & mask) << (p * h.bits);
            }
            std::memcpy(pixel, palette + index * 3, 3);
            pixel[3] = 255;
        }
    }
    return DecodeResult::Decoded;
}
