// Windows bitmaps (BMP): 1, 4 and 8 bits a pixel with a palette, 16, 24 and 32 bits with or
// without colour masks, rows bottom-up or top-down; the OS/2 header too. Run-length coded
// bitmaps are not shown.
#pragma once

#include <cstddef>

#include "preview/Picture.h"

// The width, height and depth the header declares; false when it is no bitmap this decoder
// can show.
bool ReadBmpInfo(const unsigned char* bytes, size_t size, PictureInfo& info);

// Decodes `bytes`, reading nothing outside them; `maxBytes` bounds the decoded picture.
DecodeResult DecodeBmp(const unsigned char* bytes, size_t size, Picture& out,
                       uint64_t maxBytes = kMaxPictureBytes);
