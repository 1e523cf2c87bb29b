#include "tests/support/MemorySqueeze.h"

#include "tests/support/AddressSanitizer.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cstddef>

MemorySqueeze::MemorySqueeze(uint64_t freeBytes) {
    // Everything free is reserved, the largest pieces first; then the smallest piece of at
    // least `freeBytes` is given back, so that much is free in one piece.
    for (SIZE_T piece = SIZE_T(1) << 30; piece >= (SIZE_T(64) << 10);) {
        void* at = VirtualAlloc(nullptr, piece, MEM_RESERVE, PAGE_NOACCESS);
        if (at) {
            held_.push_back(at);
        } else {
            piece /= 2;
        }
    }
    for (size_t i = held_.size(); i-- > 0;) {
        MEMORY_BASIC_INFORMATION info;
        VirtualQuery(held_[i], &info, sizeof info);
        if (info.RegionSize < freeBytes) continue;
        VirtualFree(held_[i], 0, MEM_RELEASE);
        held_.erase(held_.begin() + std::ptrdiff_t(i));
        active_ = true;
        break;
    }
}

MemorySqueeze::~MemorySqueeze() {
    for (void* at : held_) VirtualFree(at, 0, MEM_RELEASE);
}

#else

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef DARVEX_ASAN  // not needed where no limit is set
namespace {

// The address space in use, from /proc/self/status; 0 when unknown.
[[maybe_unused]] uint64_t AddressSpaceInUse() {  // unused under AddressSanitizer
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    uint64_t kib = 0;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmSize:", 7) == 0) kib = std::strtoull(line + 7, nullptr, 10);
    if (f) std::fclose(f);
    return kib * 1024;
}

}  // namespace
#endif

MemorySqueeze::MemorySqueeze(uint64_t freeBytes) {
#ifndef DARVEX_ASAN
    rlimit r;
    const uint64_t used = AddressSpaceInUse();
    if (used == 0 || getrlimit(RLIMIT_AS, &r) != 0) return;
    oldSoft_ = r.rlim_cur;
    r.rlim_cur = rlim_t(used + freeBytes);
    active_ = setrlimit(RLIMIT_AS, &r) == 0;
#else
    (void)freeBytes;
#endif
}

MemorySqueeze::~MemorySqueeze() {
    if (!active_) return;
    rlimit r;
    getrlimit(RLIMIT_AS, &r);
    r.rlim_cur = rlim_t(oldSoft_);
    setrlimit(RLIMIT_AS, &r);
}

#endif
