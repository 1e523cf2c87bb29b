/*
 * Recognises a picture's format from its bytes, with the name as a last resort, and reads size and
 * depth from its header without decoding pixels. DetectImageFormat comes first, and its answer
 * goes to ReadImageInfo, which picks the header reader. BMP, TGA and PCX headers are read by their
 * decoders' own functions, the other three here. Those three do not test the signature again and
 * rely on the format they are called for.
 */
#include "ImageFormat.h"

#include <cstring>

#include "BmpDecoder.h"
#include "LittleEndian.h"
#include "PcxDecoder.h"
#include "TgaDecoder.h"

namespace {

// The length is passed in, and the size is tested before memcmp reads anything.
bool StartsWith(const unsigned char* bytes, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

bool EndsWithTgaExtension(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    // Setting bit 0x20 makes an ASCII capital small, so ".TGA" and ".tga" both match.
    return ext[0] == '.' && (ext[1] | 0x20) == 't' && (ext[2] | 0x20) == 'g' &&
           (ext[3] | 0x20) == 'a';
}

// TGA 2.0 files end with "TRUEVISION-XFILE." and a zero byte.
bool HasTgaFooter(const unsigned char* bytes, size_t size) {
    static const char kFooter[] = "TRUEVISION-XFILE.";  // with its zero byte: 18
    return size >= 26 + sizeof kFooter &&
           std::memcmp(bytes + size - sizeof kFooter, kFooter, sizeof kFooter) == 0;
}

// PNG and JPEG store numbers with the high byte first, unlike the other formats here.
unsigned ReadU16Big(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
uint32_t ReadU32Big(const unsigned char* p) {
    return uint32_t(ReadU16Big(p)) << 16 | ReadU16Big(p + 2);
}

// The headers of the formats the system decodes, read here for the size line and the limit.

// PNG: the IHDR chunk comes first: width, height, bits a sample, colour type.
bool ReadPngInfo(const unsigned char* b, size_t size, ImageInfo& info) {
    // 26 bytes reach the colour type, the last field read, at offset 25.
    if (size < 26 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    const uint32_t width = ReadU32Big(b + 16), height = ReadU32Big(b + 20);
    // The 0 entries are colour types 1 and 5, which PNG does not define.
    static const int kSamples[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    const unsigned depth = b[24], type = b[25];
    const bool knownDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    // The type is tested against 6 before it indexes kSamples, so this order matters. The bound of
    // 65535 also lets both sizes fit an int.
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || type > 6 ||
        kSamples[type] == 0 || !knownDepth)
        return false;
    info.width = int(width);
    info.height = int(height);
    // 8 bits a sample with colour type 6 gives 8 * 4 = 32; a palette picture counts the bits of
    // its index.
    info.bitsPerPixel = int(depth) * (type == 3 ? 1 : kSamples[type]);
    return true;
}

// GIF: the logical screen's size, and the global colour table's depth (8 without one).
bool ReadGifInfo(const unsigned char* b, size_t size, ImageInfo& info) {
    if (size < 13) return false;
    info.width = ReadU16(b + 6);
    info.height = ReadU16(b + 8);
    // The low three bits hold the depth less one: 0xF7 has the table flag and 7, so 8 bits.
    info.bitsPerPixel = (b[10] & 0x80) ? (b[10] & 0x07) + 1 : 8;
    return info.width > 0 && info.height > 0;
}

// JPEG: the frame header's size, and its bits a sample times its components.
bool ReadJpegInfo(const unsigned char* b, size_t size, ImageInfo& info) {
    // Starts after the two-byte start marker and walks from segment to segment until a frame
    // header turns up.
    size_t at = 2;
    while (at + 4 <= size) {
        if (b[at] != 0xFF) return false;
        const unsigned marker = b[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // markers without a length
            at += 2;
            continue;
        }
        // 0xC4, 0xC8 and 0xCC lie in the frame range but are not frames: Huffman tables, a
        // reserved marker and arithmetic coding settings.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 10 > size) return false;
            info.height = int(ReadU16Big(b + at + 5));
            info.width = int(ReadU16Big(b + at + 7));
            // 8 bits a sample and 3 components give 24.
            info.bitsPerPixel = b[at + 4] * b[at + 9];
            return info.width > 0 && info.height > 0 && info.bitsPerPixel > 0;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20. Even a length of 0 moves on by 2, so the loop ends.
        at += 2 + ReadU16Big(b + at + 2);
    }
    return false;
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

// Goes from the strongest evidence to the weakest: fixed signatures, then PCX by four plausible
// header bytes, then TGA, which has no signature at its start. A file named ".TGA" that begins as
// a PNG is therefore a PNG.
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
    bool read = false;
    switch (format) {
    case ImageFormat::Bmp: read = ReadBmpInfo(bytes, size, info); break;
    case ImageFormat::Tga: read = ReadTgaInfo(bytes, size, info); break;
    case ImageFormat::Pcx: read = ReadPcxInfo(bytes, size, info); break;
    case ImageFormat::Png: read = ReadPngInfo(bytes, size, info); break;
    case ImageFormat::Jpeg: read = ReadJpegInfo(bytes, size, info); break;
    case ImageFormat::Gif: read = ReadGifInfo(bytes, size, info); break;
    case ImageFormat::None: break;
    }
    // Set even when the header could not be read, so the caller still knows the format; the return
    // value alone says whether the sizes count.
    info.format = format;
    return read;
}
