// Where a picture goes in the viewer and how it looks there: whole, centred, enlarged by whole
// pixels as far as it fits (made smaller, aspect kept, where even its own size does not fit),
// and over a checkerboard where it is transparent.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/Picture.h"

struct Placement {
    int left = 0, top = 0, width = 0, height = 0;
};

// The picture of `width` x `height` pixels in an area of `areaWidth` x `areaHeight`.
Placement FitPicture(int width, int height, int areaWidth, int areaHeight);

// The picture as placed at `p`, its pixels blended over a checkerboard of `square`-pixel
// squares that starts at the placement's corner: p.width x p.height pixels as 0x00RRGGBB, the
// top row first. Each pixel shows the picture's pixel it lies on (no smoothing).
std::vector<uint32_t> ComposeOnCheckerboard(const Picture& picture, const Placement& p, int square);

// The checkerboard's two colours, 0x00RRGGBB.
constexpr uint32_t kCheckerLight = 0xFFFFFF, kCheckerDark = 0xCCCCCC;
