#include "StbDecoder.h"

#include <climits>

#include "StbImage.h"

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
    return SafeForStb(bytes, size) && StbSize(bytes, size, &width, &height) == 1;
}

DecodeResult DecodeWithStb(const unsigned char* bytes, size_t size, Image& out, uint64_t maxBytes) {
    int width = 0, height = 0;
    if (!ReadStbSize(bytes, size, width, height)) return DecodeResult::Damaged;
    if (uint64_t(width) * uint64_t(height) * 4 > maxBytes) return DecodeResult::TooLarge;
    // Where a file is cut short, stb_image reads zeros for what is missing and carries on: such
    // a picture counts as damaged instead of showing black where its end was lost.
    int pastEnd = 0;
    unsigned char* pixels = StbLoad(bytes, size, &width, &height, &pastEnd);
    if (!pixels) return DecodeResult::Damaged;
    if (!pastEnd) {
        out.width = width;
        out.height = height;
        out.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    }
    StbFree(pixels);
    return pastEnd ? DecodeResult::Damaged : DecodeResult::Decoded;
}
