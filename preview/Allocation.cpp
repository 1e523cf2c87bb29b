/*
 * Sizes a byte buffer, turning a failed allocation into a false return.
 */
#include "Allocation.h"

#include <new>

bool TryResize(std::vector<unsigned char>& bytes, size_t size) {
    try {
        bytes.assign(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
        // A new vector rather than clear(), which would keep the old capacity.
        bytes = std::vector<unsigned char>();
        return false;
    }
}
