// Any picture the viewer shows, from its bytes. BMP, TGA and PCX are decoded here; PNG, JPEG
// and GIF by the system's own decoder (GDI+ on Windows), which the caller hands in.
#pragma once

#include <cstddef>

#include "Image.h"

// Decodes a PNG, JPEG or GIF file, or says why not.
using SystemDecoder = DecodeResult (*)(const unsigned char* bytes, size_t size, Image& out);

// Decodes a file of `info.format` whose header gave `info`: the pixels must come out as large as
// the header said, and within `maxBytes`. PNG, JPEG and GIF need `system`; without one they are
// not shown.
DecodeResult DecodeImage(const unsigned char* bytes, size_t size, const ImageInfo& info, Image& out,
                         SystemDecoder system = nullptr, uint64_t maxBytes = kMaxImageBytes);
