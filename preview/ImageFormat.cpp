#include "ImageFormat.h"

#include <cstring>

#include "LittleEndian.h"
#include "PcxDecoder.h"
#include "StbDecoder.h"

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

// TGA 2.0 files end with "TRUEVISION-XFILE." and a zero byte.
bool HasTgaFooter(const unsigned char* bytes, size_t size) {
    static const char kFooter[] = "TRUEVISION-XFILE.";  // with its zero byte: 18
    return size >= 26 + sizeof kFooter &&
           std::memcmp(bytes + size - sizeof kFooter, kFooter, sizeof kFooter) == 0;
}

// Bits a pixel as each header stores them. The offsets are those of each format's header.
int BmpBits(const unsigned char* b, size_t size) {
    if (size < 30) return 0;
    const uint32_t infoSize = ReadU32(b + 14);
    if (infoSize == 12) return ReadU16(b + 24);  // the OS/2 core header
    return ReadU16(b + 28);
}

int PngBits(const unsigned char* b, size_t size) {
    if (size < 26) return 0;
    const int depth = b[24];
    switch (b[25]) {           // colour type
    case 0: return depth;      // grey
    case 2: return depth * 3;  // RGB
    case 3: return depth;      // palette
    case 4: return depth * 2;  // grey and alpha
    case 6: return depth * 4;  // RGBA
    default: return 0;
    }
}

int GifBits(const unsigned char* b, size_t size) {
    if (size < 11) return 0;
    const unsigned packed = b[10];  // of the logical screen descriptor
    return (packed & 0x80) ? int(packed & 0x07) + 1 : 8;
}

// JPEG: the frame header's bits a sample times its number of components.
int JpegBits(const unsigned char* b, size_t size) {
    size_t at = 2;
    while (at + 4 <= size) {
        if (b[at] != 0xFF) return 0;
        const unsigned marker = b[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // markers without a length
            at += 2;
            continue;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return at + 9 < size ? b[at + 4] * b[at + 9] : 0;
        at += 2 + (size_t(b[at + 2]) << 8 | b[at + 3]);
    }
    return 0;
}

}  // namespace

const char* FormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Tga: return "TGA";
    case ImageFormat::Pcx: return "PCX";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::None: break;
    }
    return "";
}

ImageFormat DetectImageFormat(const unsigned char* bytes, size_t size, std::string_view name) {
    if (StartsWith(bytes, size, "\x89PNG\r\n\x1A\n", 8)) return ImageFormat::Png;
    if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
    if (StartsWith(bytes, size, "GIF87a", 6) || StartsWith(bytes, size, "GIF89a", 6))
        return ImageFormat::Gif;
    if (StartsWith(bytes, size, "BM", 2)) return ImageFormat::Bmp;
    // Maker 10, a known version, run-length coding or none, a known depth.
    if (size >= 4 && bytes[0] == 0x0A && (bytes[1] <= 5 && bytes[1] != 1) && bytes[2] <= 1 &&
        (bytes[3] == 1 || bytes[3] == 2 || bytes[3] == 4 || bytes[3] == 8))
        return ImageFormat::Pcx;
    if (EndsWithTgaExtension(name) || HasTgaFooter(bytes, size)) return ImageFormat::Tga;
    return ImageFormat::None;
}

bool ReadImageInfo(const unsigned char* bytes, size_t size, ImageFormat format, ImageInfo& info) {
    info = ImageInfo{};
    info.format = format;
    if (format == ImageFormat::None) return false;
    if (format == ImageFormat::Pcx) return ReadPcxInfo(bytes, size, info);
    if (!ReadStbSize(bytes, size, info.width, info.height)) return false;
    switch (format) {
    case ImageFormat::Bmp: info.bitsPerPixel = BmpBits(bytes, size); break;
    case ImageFormat::Tga: info.bitsPerPixel = size > 16 ? bytes[16] : 0; break;
    case ImageFormat::Png: info.bitsPerPixel = PngBits(bytes, size); break;
    case ImageFormat::Jpeg: info.bitsPerPixel = JpegBits(bytes, size); break;
    case ImageFormat::Gif: info.bitsPerPixel = GifBits(bytes, size); break;
    default: break;
    }
    return info.width > 0 && info.height > 0 && info.bitsPerPixel > 0;
}
