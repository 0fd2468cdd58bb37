#pragma once
// QUILLFIN_TEST_ASAN is defined in a build with AddressSanitizer (GCC says so
// with __SANITIZE_ADDRESS__, Clang with __has_feature): tests that measure
// memory or time adjust to it.

#if defined(__SANITIZE_ADDRESS__)
#define QUILLFIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLFIN_TEST_ASAN 1
#endif
#endif
