// Where the picture goes in the viewer, and what each of its pixels shows there.
#include <gtest/gtest.h>

#include "preview/PictureFit.h"
#include "tests/support/MediaWriter.h"

namespace {

TEST(PictureFitTest, ThePictureIsEnlargedByWholePixelsOrMadeSmallerAndCentred) {
    const struct {
        int width, height, areaWidth, areaHeight;
        int left, top, shownWidth, shownHeight;
    } cases[] = {
        {64, 64, 640, 400, 128, 8, 384, 384},  // six times, the height decides
        {64, 32, 640, 400, 0, 40, 640, 320},   // ten times, the width decides
        {64, 64, 127, 127, 31, 31, 64, 64},    // once: 1.98 times is no whole pixel
        {64, 64, 128, 128, 0, 0, 128, 128},
        {1, 1, 300, 200, 50, 0, 200, 200},
        {1000, 500, 400, 400, 0, 100, 400, 200},  // smaller, aspect kept
        {500, 1000, 400, 400, 100, 0, 200, 400},
        {4000, 1, 400, 300, 0, 149, 400, 1},  // never less than a pixel
        {64, 64, 0, 300, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Placement p = FitPicture(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_EQ(p.left, c.left) << c.width << " x " << c.height << " in " << c.areaWidth;
        EXPECT_EQ(p.top, c.top) << c.width << " x " << c.height << " in " << c.areaWidth;
        EXPECT_EQ(p.width, c.shownWidth) << c.width << " x " << c.height << " in " << c.areaWidth;
        EXPECT_EQ(p.height, c.shownHeight) << c.width << " x " << c.height << " in " << c.areaWidth;
    }
}

TEST(PictureFitTest, EachScreenPixelShowsItsPictureRowAndColumnOverTheCheckerboard) {
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    // Opaque red, green, blue; then transparent, half-transparent black, opaque white.
    picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0,   0,   255, 255,
                    9,   9, 9, 0,   0, 0,   0, 128, 255, 255, 255, 255};
    const Placement p = FitPicture(3, 2, 12, 8);  // four times
    ASSERT_EQ(p.width, 12);
    const std::vector<uint32_t> shown = ComposeOnCheckerboard(picture, p, 2);
    auto at = [&](int x, int y) { return shown[size_t(y) * 12 + size_t(x)]; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(at(x, y), 0xFF0000u);
            EXPECT_EQ(at(x + 4, y), 0x00FF00u);
            EXPECT_EQ(at(x + 8, y), 0x0000FFu);
            EXPECT_EQ(at(x + 8, y + 4), 0xFFFFFFu);
        }
    // Transparent: the checkerboard itself, squares of 2 pixels from the picture's corner.
    EXPECT_EQ(at(0, 4), kCheckerLight);
    EXPECT_EQ(at(1, 5), kCheckerLight);
    EXPECT_EQ(at(2, 4), kCheckerDark);
    EXPECT_EQ(at(0, 6), kCheckerDark);
    EXPECT_EQ(at(2, 6), kCheckerLight);
    // Half-transparent black darkens each square by half.
    EXPECT_EQ(at(4, 6), 0x666666u);  // over dark (x 4: square 2, y 6: square 3)
    EXPECT_EQ(at(6, 6), 0x7F7F7Fu);  // over light
}

}  // namespace
