// Telling a picture from its first bytes, and reading the size and depth from its header.
#pragma once

#include <cstddef>
#include <string_view>

#include "preview/Picture.h"

// The format whose signature the bytes start with. TGA has none: a file is taken for one when
// its name ends in ".TGA" (any letter case) or it ends with the TGA 2.0 footer, and its header
// then says whether it really is one.
PictureFormat DetectPictureFormat(const unsigned char* bytes, size_t size, std::string_view name);

// The TGA 2.0 footer: "TRUEVISION-XFILE." and a zero byte end its last 26 bytes, in a file that
// also holds an 18-byte header. Whether `bytes` (a file's last bytes) end with it.
constexpr size_t kTgaFooterSize = 26, kTgaHeaderAndFooter = 18 + kTgaFooterSize;
bool EndsWithTgaFooter(const unsigned char* bytes, size_t size);

// The header of a file of `format`: false when it is too short or says what cannot be.
bool ReadPictureInfo(const unsigned char* bytes, size_t size, PictureFormat format,
                     PictureInfo& info);
