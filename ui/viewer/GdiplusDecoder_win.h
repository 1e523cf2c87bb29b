// PNG, JPEG and GIF pictures through GDI+, the picture decoder of every Windows since XP (and of
// Wine), looked up when it is needed: darvex.exe carries no decoder of its own for them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preview/Picture.h"

// The picture (a GIF's first frame) as RGBA, as a SystemDecoder; Damaged when GDI+ cannot
// decode it or is missing.
DecodeResult DecodeWithGdiplus(const unsigned char* bytes, size_t size, uint64_t maxBytes,
                               Picture& out);
