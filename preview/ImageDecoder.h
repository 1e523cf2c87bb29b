// Any picture the viewer shows, from its bytes: the format, the header's facts, the pixels.
#pragma once

#include <cstddef>

#include "Image.h"

// Decodes a file of `info.format` whose header gave `info`; the pixels must come out as large
// as the header said.
DecodeResult DecodeImage(const unsigned char* bytes, size_t size, const ImageInfo& info, Image& out,
                         uint64_t maxBytes = kMaxImageBytes);
