// Truevision TGA pictures: colour-mapped, true-colour and grey, each plain or run-length coded;
// 8, 15, 16, 24 and 32 bits a pixel; any of the four corners first.
#pragma once

#include <cstddef>

#include "preview/Picture.h"

// The width, height and depth the header declares; false when it is no TGA header this
// decoder can show (a TGA has no signature: this is how one is told from other bytes).
bool ReadTgaInfo(const unsigned char* bytes, size_t size, PictureInfo& info);

// Decodes `bytes`, reading nothing outside them; `maxBytes` bounds the decoded picture.
DecodeResult DecodeTga(const unsigned char* bytes, size_t size, Picture& out,
                       uint64_t maxBytes = kMaxPictureBytes);
