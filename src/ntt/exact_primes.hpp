// The primes of the portable products without fused multiply-add
// (ntt/exact.hpp), and the choice of how many of them hold a product.
//
// q_i = c_i 3 2^18 + 1, the six largest such primes below 2^25, largest
// first (product 2^145.6): each has roots of unity of orders 2^k and 3 2^k for
// k <= 18, and below 2^25 every product the transforms form, at most
// 6.25 q^2, is exact in one double. The transforms of 2^19 take a second
// set (kExactPrimes19).
#pragma once

#include "ntt/crt.hpp"

namespace gcd6::ntt {

inline constexpr int kExactPrimeCount = 6;
inline constexpr u64 kExactPrimes[kExactPrimeCount] = {29884417, 28311553, 22806529,
                                                       16515073, 14942209, 14155777};
inline constexpr u64 kExactRoots[kExactPrimeCount] = {5, 5, 13, 5, 11, 7};  // primitive
// The longest transforms: 2^kExactTop and 3 2^kExactTop.
inline constexpr int kExactTop = 18;

// The power-of-two transforms of 2^(kExactTop + 1) take six primes
// c 2^19 + 1 below 2^25 (product 2^146.8): the first two and the last are
// those above; each is at least the one above in its place, so the product of
// the first k is too, and exact_form's count holds for both.
inline constexpr u64 kExactPrimes19[kExactPrimeCount] = {29884417, 28311553, 26214401,
                                                         23068673, 21495809, 14155777};
inline constexpr u64 kExactRoots19[kExactPrimeCount] = {5, 5, 3, 3, 3, 7};  // primitive
static_assert([] {
  for (int i = 0; i < kExactPrimeCount; ++i)
    if (kExactPrimes19[i] < kExactPrimes[i]) return false;
  return true;
}());

// The fewest primes that hold the coefficients of a product whose shorter
// operand has `terms` coefficients (as crt.hpp's Form: uncentred before
// centred at the same count, centred for odd p); k = 0 when six do not.
inline Form exact_form(long terms, u64 p) {
  for (int k = 1; k <= kExactPrimeCount; ++k) {
    const long double r = room(p, kExactPrimes, k);
    if (static_cast<long double>(terms) < r) return Form{k, false};
    if ((p & 1) && static_cast<long double>(terms) < 2 * r) return Form{k, true};
  }
  return Form{0, false};
}

// Whether these primes have a transform of shape S.
inline bool exact_shape(Shape S) { return S.K <= (S.three ? kExactTop : kExactTop + 1); }

// Whether the product of operands of na and nb coefficients modulo p can be
// taken on these primes: in one transform when they have crt.hpp's shape
// for it, else in pieces (ntt/exact.hpp) up to length 2^kExactPiecesMaxLog
// (ntt/tuning.hpp).
inline bool exact_fits(long na, long nb, u64 p) {
  const long len = na + nb - 1;
  return (exact_shape(shape_for(len)) || len <= (1L << kExactPiecesMaxLog)) &&
         exact_form(na < nb ? na : nb, p).k > 0;
}

}  // namespace gcd6::ntt
