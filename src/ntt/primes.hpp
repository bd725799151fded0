// The transform primes and their tables of roots of unity, built on first use
// and kept for the life of the process.
//
// Each prime q has q - 1 divisible by 3 * 2^30, so it has roots of unity of
// every order 2^k and 3 * 2^k, k <= 30. W_N is g^((q - 1) / N) for the
// primitive root g; the inverse tables hold W_N^-j.
#pragma once

#include "base/base.hpp"
#include "ntt/tuning.hpp"

namespace gcd6::ntt {

// The double-precision transforms: three primes just below 2^50. Values are
// kept as doubles in a centred range; every product of two of them stays below
// 2^101, so it splits exactly into a double and a fused-multiply-add remainder.
inline constexpr u64 kFpPrimes[3] = {1125844072267777ULL, 1125818302464001ULL, 1125798975111169ULL};
inline constexpr u64 kFpRoots[3] = {5, 7, 11};

// The integer transforms of the portable path: three primes just below 2^62,
// so that 4q fits in a word for the lazy Shoup butterflies.
inline constexpr u64 kIntPrimes[3] = {4611685917495656449ULL, 4611685843407470593ULL,
                                      4611685714558451713ULL};
inline constexpr u64 kIntRoots[3] = {11, 5, 5};

// The word transforms of the AVX2 path (avx2.cpp): the three largest primes
// below 2^30 with roots of unity of order 2^21 (476, 479 and 483 times 2^21,
// plus 1), in increasing order, and their primitive roots.
inline constexpr u64 kW32Primes[3] = {998244353ULL, 1004535809ULL, 1012924417ULL};
inline constexpr u64 kW32Roots[3] = {3, 3, 5};
inline constexpr int kW32MaxLog = 21;

// Largest k with 2^k and 3 * 2^k transform lengths.
inline constexpr int kMaxLog = 30;

static_assert(kMaxLog - kFpPrefixLog <= kFpTableLog && kFpPrefixLog + 2 <= kFpTableLog);

// The tables of prime i (0..2). k is 1..kMaxLog for the power-of-two levels,
// whose table holds W_{2^k}^j for j < 2^(k-1), and 0..kMaxLog - 1 for the
// radix-3 step of a length 3 * 2^k, whose table holds W_{3 2^k}^j for j <= 2^k.
// inv selects W^-j. The doubles are centred (|w| <= q/2); the integer tables
// hold pairs (w, floor(w 2^64 / q)) for the Shoup product. Each returns null
// when the table's memory cannot be had. Thread-safe; a table, once
// returned, never moves.
const double* fp_roots(int i, int k, bool inv);
// The first 2^kFpPrefixLog entries of the tables of fp_roots and fp_roots3 at
// level k, for the levels above kFpTableLog, whose full tables the
// double-precision transforms do not keep (fp.hpp Twiddles).
const double* fp_prefix(int i, int k, bool inv);
const double* fp_prefix3(int i, int k, bool inv);
const double* fp_roots3(int i, int k, bool inv);
const u64* int_roots(int i, int k, bool inv);
const u64* int_roots3(int i, int k, bool inv);

}  // namespace gcd6::ntt
