/*
 * Scales and centres a picture in an area, then samples it at the chosen size and blends it over a
 * checkerboard. The `Placement` from the first step sets the size of the second's output, which
 * ignores its left and top. An empty placement gives no pixels.
 */
#include "preview/PictureFit.h"

#include <algorithm>

#include "preview/Allocation.h"

Placement FitPicture(int width, int height, int areaWidth, int areaHeight) {
    Placement p;
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return p;
    // Whole division: 100 x 50 in 350 x 120 gives min(3, 2) = 2, while 0 means the picture must
    // shrink.
    const int scale = std::min(areaWidth / width, areaHeight / height);
    if (scale >= 1) {
        p.width = width * scale;
        p.height = height * scale;
    } else if (int64_t(areaWidth) * height <= int64_t(areaHeight) * width) {
        p.width = areaWidth;  // narrower than the picture: the width decides
        // 1000 x 2 in 100 x 100 would come out 0 high, hence the minimum of 1.
        p.height = std::max(1, int(int64_t(height) * areaWidth / width));
    } else {
        p.height = areaHeight;
        p.width = std::max(1, int(int64_t(width) * areaHeight / height));
    }
    p.left = (areaWidth - p.width) / 2;
    p.top = (areaHeight - p.height) / 2;
    return p;
}

std::vector<uint32_t> ComposeOnCheckerboard(const Picture& picture, const Placement& p,
                                            int square) {
    std::vector<uint32_t> out;
    if (p.width <= 0 || p.height <= 0 || picture.width <= 0 || picture.height <= 0) return out;
    square = std::max(1, square);
    if (!TryResize(out, size_t(p.width) * size_t(p.height))) return out;  // nothing to paint
    uint32_t* to = out.data();
    for (int y = 0; y < p.height; ++y) {
        // Stays below picture.height because y is below p.height.
        const int sy = int(int64_t(y) * picture.height / p.height);
        const uint8_t* row = picture.rgba.data() + size_t(sy) * size_t(picture.width) * 4;
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* s = row + size_t(int64_t(x) * picture.width / p.width) * 4;
            const uint32_t back = ((x / square + y / square) % 2) ? kCheckerDark : kCheckerLight;
            const unsigned a = s[3];
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                const unsigned under = (back >> (16 - 8 * c)) & 0xFF;
                // Adding 127 rounds to the nearest: 0 at alpha 128 over 204 gives 26035 / 255 =
                // 102.
                const unsigned blended = (s[c] * a + under * (255 - a) + 127) / 255;
                pixel |= blended << (16 - 8 * c);
            }
            *to++ = pixel;
        }
    }
    return out;
}
