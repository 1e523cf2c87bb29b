#include "preview/PictureFormat.h"

#include <cstring>

#include "preview/BmpDecoder.h"
#include "preview/LittleEndian.h"
#include "preview/PcxDecoder.h"
#include "preview/TgaDecoder.h"

namespace {

bool StartsWith(const unsigned char* bytes, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

bool EndsWithTgaExtension(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 't' && (ext[2] | 0x20) == 'g' &&
           (ext[3] | 0x20) == 'a';
}

unsigned ReadU16Big(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
uint32_t ReadU32Big(const unsigned char* p) {
    return uint32_t(ReadU16Big(p)) << 16 | ReadU16Big(p + 2);
}

// The headers of the formats the system decodes, read here for the size line and the limit.

// PNG: the IHDR chunk comes first: width, height, bits a sample, colour type.
bool ReadPngInfo(const unsigned char* b, size_t size, PictureInfo& info) {
    if (size < 26 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    const uint32_t width = ReadU32Big(b + 16), height = ReadU32Big(b + 20);
    static const int kSamples[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    const unsigned depth = b[24], type = b[25];
    const bool knownDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || type > 6 ||
        kSamples[type] == 0 || !knownDepth)
        return false;
    info.width = int(width);
    info.height = int(height);
    info.bitsPerPixel = int(depth) * (type == 3 ? 1 : kSamples[type]);
    return true;
}

// GIF: the logical screen's size, grown to hold the first frame where that reaches past it
// (a decoder may make the frame's own size), and the global colour table's depth (8 without
// one). A file without a frame has nothing to show.
bool ReadGifInfo(const unsigned char* b, size_t size, PictureInfo& info) {
    constexpr size_t kScreen = 13, kFrame = 10;
    if (size < kScreen) return false;
    info.width = ReadU16(b + 6);
    info.height = ReadU16(b + 8);
    info.bitsPerPixel = (b[10] & 0x80) ? (b[10] & 0x07) + 1 : 8;
    size_t at = kScreen + ((b[10] & 0x80) ? size_t(3) << ((b[10] & 0x07) + 1) : 0);
    while (at < size && b[at] == 0x21) {  // extensions: a label, then blocks up to an empty one
        at += 2;
        while (at < size && b[at] != 0) at += 1 + size_t(b[at]);
        ++at;
    }
    if (at >= size || b[at] != 0x2C || size - at < kFrame) return false;
    const int right = ReadU16(b + at + 1) + ReadU16(b + at + 5);
    const int bottom = ReadU16(b + at + 3) + ReadU16(b + at + 7);
    info.width = info.width > right ? info.width : right;
    info.height = info.height > bottom ? info.height : bottom;
    return info.width > 0 && info.height > 0;
}

// JPEG: the frame header's size, and its bits a sample times its components. Markers are
// found as decoders find them: bytes other than 0xFF before one are skipped, and so are fill
// bytes and a stuffed 0xFF 0x00.
bool ReadJpegInfo(const unsigned char* b, size_t size, PictureInfo& info) {
    size_t at = 2;
    while (at + 4 <= size) {
        if (b[at] != 0xFF || b[at + 1] == 0xFF) {  // stray bytes, fill bytes
            ++at;
            continue;
        }
        const unsigned marker = b[at + 1];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;  // a stuffed zero, and the markers without a length
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9) return false;  // a second start, or the end
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 10 > size) return false;
            info.height = int(ReadU16Big(b + at + 5));
            info.width = int(ReadU16Big(b + at + 7));
            info.bitsPerPixel = b[at + 4] * b[at + 9];
            return info.width > 0 && info.height > 0 && info.bitsPerPixel > 0;
        }
        at += 2 + ReadU16Big(b + at + 2);
    }
    return false;
}

}  // namespace

bool EndsWithTgaFooter(const unsigned char* bytes, size_t size) {
    static const char kFooter[] = "TRUEVISION-XFILE.";  // with its zero byte: 18
    return size >= sizeof kFooter &&
           std::memcmp(bytes + size - sizeof kFooter, kFooter, sizeof kFooter) == 0;
}

const char* FormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Tga: return "TGA";
    case PictureFormat::Pcx: return "PCX";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::None: break;
    }
    return "";
}

PictureFormat DetectPictureFormat(const unsigned char* bytes, size_t size, std::string_view name) {
    if (StartsWith(bytes, size, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
    if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (StartsWith(bytes, size, "GIF87a", 6) || StartsWith(bytes, size, "GIF89a", 6))
        return PictureFormat::Gif;
    if (StartsWith(bytes, size, "BM", 2)) return PictureFormat::Bmp;
    // Maker 10, a known version, run-length coding or none, a known depth.
    if (size >= 4 && bytes[0] == 0x0A && (bytes[1] <= 5 && bytes[1] != 1) && bytes[2] <= 1 &&
        (bytes[3] == 1 || bytes[3] == 2 || bytes[3] == 4 || bytes[3] == 8))
        return PictureFormat::Pcx;
    if (EndsWithTgaExtension(name) ||
        (size >= kTgaHeaderAndFooter && EndsWithTgaFooter(bytes, size)))
        return PictureFormat::Tga;
    return PictureFormat::None;
}

bool ReadPictureInfo(const unsigned char* bytes, size_t size, PictureFormat format,
                     PictureInfo& info) {
    info = PictureInfo{};
    bool read = false;
    switch (format) {
    case PictureFormat::Bmp: read = ReadBmpInfo(bytes, size, info); break;
    case PictureFormat::Tga: read = ReadTgaInfo(bytes, size, info); break;
    case PictureFormat::Pcx: read = ReadPcxInfo(bytes, size, info); break;
    case PictureFormat::Png: read = ReadPngInfo(bytes, size, info); break;
    case PictureFormat::Jpeg: read = ReadJpegInfo(bytes, size, info); break;
    case PictureFormat::Gif: read = ReadGifInfo(bytes, size, info); break;
    case PictureFormat::None: break;
    }
    info.format = format;
    return read;
}
