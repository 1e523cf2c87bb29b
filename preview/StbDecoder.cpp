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

namespace {

// --- Files stb_image 2.27 must not see
//
// Debian's stb_image (2.27) trusts some counts that later versions check; a file whose
// counts are out of bounds is damaged whatever reads it, so it is refused here first.

// Where stb_image takes the bytes for a JPEG, as it does whatever the viewer took them for:
// the byte after the start marker (0xFF, any fill bytes, 0xD8); 0 when they are none.
size_t JpegStart(const unsigned char* b, size_t size) {
    if (size < 2 || b[0] != 0xFF) return 0;
    size_t at = 1;
    while (at < size && b[at] == 0xFF) ++at;
    return at < size && b[at] == 0xD8 ? at + 1 : 0;
}

// A DHT segment's tables, read as stb_image reads them (from the file, whatever the segment's
// length says, and as zeros past its end): each table's 16 counts must add up to no more than
// the 256 codes it holds.
bool HuffmanTablesFit(const unsigned char* b, size_t size, size_t at, long length) {
    while (length > 0 && at < size) {
        unsigned codes = 0;
        for (size_t i = at + 1; i <= at + 16 && i < size; ++i) codes += b[i];
        if (codes > 256) return false;
        at += 17 + codes;
        length -= long(17 + codes);
    }
    return true;
}

bool JpegTablesFit(const unsigned char* b, size_t size, size_t at) {
    while (at + 4 <= size) {
        if (b[at] != 0xFF) {  // bytes between segments: the reader looks on for a marker
            ++at;
            continue;
        }
        const unsigned marker = b[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) return true;  // the end
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (marker == 0xC4 && !HuffmanTablesFit(b, size, at + 4, long(length) - 2)) return false;
        at += 2 + length;
        if (marker != 0xDA) continue;
        // A scan's coded data, up to the next marker: 0xFF, any fill bytes, then a byte that
        // is neither 0 (a stuffed 0xFF of the data) nor a restart marker.
        while (at < size) {
            if (b[at++] != 0xFF) continue;
            size_t next = at;
            while (next < size && b[next] == 0xFF) ++next;
            if (next < size && b[next] != 0 && !(b[next] >= 0xD0 && b[next] <= 0xD7)) {
                at = next - 1;  // at the marker's last 0xFF
                break;
            }
            at = next + 1;
        }
    }
    return true;
}

bool SafeForStb(const unsigned char* bytes, size_t size) {
    const size_t jpeg = JpegStart(bytes, size);
    return size <= size_t(INT_MAX) && (jpeg == 0 || JpegTablesFit(bytes, size, jpeg));
}

}  // namespace

bool ReadStbSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    int channels = 0;
    return SafeForStb(bytes, size) &&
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
