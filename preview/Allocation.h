// The large allocations of the viewer, which may fail in a 32-bit address space: a picture's
// pixels, an entry read whole, a text. They say so instead of throwing, so that the code around
// them needs no unwind tables and the viewer shows the bytes view instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Gives `bytes` `size` bytes, all 0; false, and `bytes` empty, when the memory is not to be had.
bool TryResize(std::vector<unsigned char>& bytes, size_t size);
bool TryResize(std::vector<uint32_t>& pixels, size_t size);
// Room for `size` characters in `text`, which keeps what it holds; false when not to be had.
bool TryReserve(std::string& text, size_t size);
