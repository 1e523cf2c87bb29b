// Any picture the viewer shows, from its bytes. BMP, TGA and PCX are decoded here; PNG, JPEG
// and GIF by the system's own decoder (GDI+ on Windows), which the caller hands in.
#pragma once

#include <cstddef>

#include "preview/Picture.h"

// Decodes a PNG, JPEG or GIF file, or says why not. It first asks its decoder the size of the
// frame it will draw and puts it in `out` (rgba empty); past `maxBytes` of pixels it makes none
// and says TooLarge, otherwise it fills `out.rgba`, or says NoMemory where that cannot be had.
using SystemDecoder = DecodeResult (*)(const unsigned char* bytes, size_t size, uint64_t maxBytes,
                                       Picture& out);

// Decodes a file of `info.format` whose header gave `info`, within `maxBytes` of pixels. BMP,
// TGA and PCX must come out as large as the header said. PNG, JPEG and GIF need `system`
// (without one they are not shown), and the size its decoder gives governs: `info` takes it.
DecodeResult DecodePicture(const unsigned char* bytes, size_t size, PictureInfo& info, Picture& out,
                           SystemDecoder system = nullptr, uint64_t maxBytes = kMaxPictureBytes);
