// Library-wide pieces below every layer: the word types, the one fatal stop,
// the precondition check of checked builds, and the cast from the ABI's long
// arrays to the u64 arrays the internal code works on.
#pragma once

#include <cstdint>

#include "gcd6.h"

namespace gcd6 {

using u64 = std::uint64_t;
using i64 = std::int64_t;
using u128 = unsigned __int128;

#if defined(GCD6_CHECKED)
#define GCD6_ASSERT(c) ((c) ? (void)0 : ::gcd6::assert_fail(#c, __FILE__, __LINE__))
#else
#define GCD6_ASSERT(c) ((void)0)
#endif

// Prints line and a newline to standard output and ends the process with
// exit(1): the library's one fatal path (base/fatal.cpp); every stop ends here.
[[noreturn]] void fatal(const char* line) noexcept;

// fatal() of the line formatted by printf rules (at most 511 characters), for
// the stops whose line carries values.
[[noreturn]] void fatalf(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// The stop of a failed GCD6_ASSERT: prints the condition and its place.
[[noreturn]] void assert_fail(const char* cond, const char* file, int line) noexcept;

// The exported arrays are long words; the internal code reads them as u64 (the
// same object representation, which may alias either way). The one cast: no
// internal array goes back out as long.
inline u64* as_u64(long* a) { return reinterpret_cast<u64*>(a); }
inline const u64* as_u64(const long* a) { return reinterpret_cast<const u64*>(a); }

}  // namespace gcd6
