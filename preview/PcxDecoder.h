// PC Paintbrush (PCX) pictures: 1, 2, 4 and 8 bits a pixel in 1 to 4 planes, run-length coded
// or not, the palette taken from the header (up to 16 colours) or from the 256-colour palette
// at the file's end.
#pragma once

#include <cstddef>

#include "preview/Picture.h"

// The width, height and depth the header declares; false when it is no PCX header this
// decoder can show.
bool ReadPcxInfo(const unsigned char* bytes, size_t size, PictureInfo& info);

// Decodes `bytes`, reading nothing outside them; `maxBytes` bounds the decoded picture.
DecodeResult DecodePcx(const unsigned char* bytes, size_t size, Picture& out,
                       uint64_t maxBytes = kMaxPictureBytes);
