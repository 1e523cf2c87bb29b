// Leaves the process little memory to allocate while it lives, so a test can see what running
// out of it does: natively by lowering the address-space limit to what is in use plus
// `freeBytes`, on Windows by reserving all of the free address space but about `freeBytes`.
// Not under AddressSanitizer, whose shadow memory needs the address space.
#pragma once

#include <cstdint>
#include <vector>

class MemorySqueeze {
public:
    explicit MemorySqueeze(uint64_t freeBytes);
    ~MemorySqueeze();
    MemorySqueeze(const MemorySqueeze&) = delete;
    MemorySqueeze& operator=(const MemorySqueeze&) = delete;

    bool Active() const { return active_; }

private:
    bool active_ = false;
#ifdef _WIN32
    std::vector<void*> held_;
#else
    uint64_t oldSoft_ = 0;
#endif
};
