#include "StbDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// stb_image sizes some of its buffers from what a file says before it has checked the rest;
// no single allocation may go beyond this, so a lying file fails instead of taking memory.
constexpr size_t kLargestAllocation = size_t(128) << 20;

void* LimitedMalloc(size_t size) {
    return size <= kLargestAllocation ? std::malloc(size) : nullptr;
}
void* LimitedRealloc(void* p, size_t size) {
    return size <= kLargestAllocation ? std::realloc(p, size) : nullptr;
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 65536
#define STBI_MALLOC LimitedMalloc
#define STBI_REALLOC LimitedRealloc
#define STBI_FREE std::free
#include <stb/stb_image.h>

namespace {

// The file as stb_image reads it through callbacks. Where a file is cut short, stb_image reads
// zeros for what is missing and carries on; asked for bytes past the end, this source notes it,
// and the picture counts as damaged instead of showing black where its end was lost.
struct Source {
    const unsigned char* bytes;
    size_t size;
    size_t at = 0;
    bool pastEnd = false;
};

int Read(void* user, char* data, int size) {
    Source& s = *static_cast<Source*>(user);
    const size_t n = std::min(size_t(size), s.size - s.at);
    if (n > 0) std::memcpy(data, s.bytes + s.at, n);
    s.at += n;
    if (n == 0 && size > 0) s.pastEnd = true;
    return int(n);
}

// A skip past the end is no loss: a BMP's last row may lack the padding after it.
void Skip(void* user, int n) {
    Source& s = *static_cast<Source*>(user);
    s.at += std::min(size_t(n > 0 ? n : 0), s.size - s.at);
}

int AtEnd(void* user) {
    const Source& s = *static_cast<const Source*>(user);
    return s.at >= s.size;
}

}  // namespace

bool ReadStbSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    int channels = 0;
    return size <= size_t(INT_MAX) &&
           stbi_info_from_memory(bytes, int(size), &width, &height, &channels) == 1;
}

DecodeResult DecodeWithStb(const unsigned char* bytes, size_t size, Image& out, uint64_t maxBytes) {
    int width = 0, height = 0, channels = 0;
    if (!ReadStbSize(bytes, size, width, height)) return DecodeResult::Damaged;
    if (uint64_t(width) * uint64_t(height) * 4 > maxBytes) return DecodeResult::TooLarge;
    Source source{bytes, size};
    const stbi_io_callbacks callbacks = {Read, Skip, AtEnd};
    stbi_uc* pixels = stbi_load_from_callbacks(&callbacks, &source, &width, &height, &channels, 4);
    if (!pixels) return DecodeResult::Damaged;
    if (!source.pastEnd) {
        out.width = width;
        out.height = height;
        out.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    }
    stbi_image_free(pixels);
    return source.pastEnd ? DecodeResult::Damaged : DecodeResult::Decoded;
}
