// A decoded picture and what its file's header says about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PictureFormat { None, Bmp, Tga, Pcx, Png, Jpeg, Gif };

// How the format is named in the viewer's size line ("PCX").
const char* FormatName(PictureFormat format);

// What a file's header says: enough for the size line, and to refuse a picture that would be
// too large before anything is decoded.
struct PictureInfo {
    PictureFormat format = PictureFormat::None;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // as the file stores a pixel: 8 for 256 colours, 24 for RGB
};

// Pixels as red, green, blue and alpha bytes (alpha 0 transparent, 255 opaque, not
// premultiplied), the top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The most memory a decoded picture may take, 4 bytes a pixel.
constexpr uint64_t kMaxPictureBytes = uint64_t(64) << 20;

enum class DecodeResult {
    Decoded,
    Damaged,   // the header or the pixels are not what the format allows, or are cut short
    TooLarge,  // more pixels than the limit allows
    NoMemory,  // the memory for the pixels is not to be had
};
