// BMP, TGA, PNG, JPEG and GIF (its first frame) through stb_image (Debian's libstb-dev), built
// with only these formats.
#pragma once

#include <cstddef>

#include "Image.h"

// The width and height the header declares, as the decoder reads them; false when the
// decoder would not take the file.
bool ReadStbSize(const unsigned char* bytes, size_t size, int& width, int& height);

// Decodes `bytes`, after checking that the picture its header declares fits in `maxBytes`.
DecodeResult DecodeWithStb(const unsigned char* bytes, size_t size, Image& out,
                           uint64_t maxBytes = kMaxImageBytes);
