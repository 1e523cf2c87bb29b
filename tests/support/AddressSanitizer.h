// DARVEX_ASAN is defined in a build with AddressSanitizer, whose shadow memory takes far more
// address space than any small limit a test sets leaves: the tests that limit it stand aside.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DARVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DARVEX_ASAN 1
#endif
#endif
