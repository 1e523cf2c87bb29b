// Numbers in file headers, little-endian, read from bytes the caller has checked are there.
#pragma once

#include <cstdint>

inline uint16_t ReadU16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
