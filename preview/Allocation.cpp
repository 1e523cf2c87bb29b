/*
 * Turns a failed vector or string allocation into a false return that the caller can test.
 */
#include "preview/Allocation.h"

#include <new>

bool TryResize(std::vector<unsigned char>& bytes, size_t size) {
    try {
        bytes.assign(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
        // A new vector, unlike clear(), also gives back the capacity held before the call.
        bytes = std::vector<unsigned char>();
        return false;
    }
}

bool TryResize(std::vector<uint32_t>& pixels, size_t size) {
    try {
        pixels.assign(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
        pixels = std::vector<uint32_t>();
        return false;
    }
}

bool TryReserve(std::string& text, size_t size) {
    try {
        text.reserve(size);
        return true;
    } catch (const std::bad_alloc&) {
        // A reserve that throws leaves the text as it was.
        return false;
    }
}
