// The primes of the portable products without fused multiply-add
// (ntt/exact.hpp), and the choice of how many of them hold a product.
//
// q_i = c_i 3 2^18 + 1, the six largest such primes below 2^25, largest
// first (product 2^145.6): each has roots of unity of orders 2^k and 3 2^k for
// k <= 18, and below 2^25 every product the transforms form, at most
// 6.25 q^2, is exact in one double.
#pragma once

#include "ntt/crt.hpp"

namespace gcd6::ntt {

inline constexpr int kExactPrimeCount = 6;
inline constexpr u64 kExactPrimes[kExactPrimeCount] = {29884417, 28311553, 22806529,
                                                       16515073, 14942209, 14155777};
inline constexpr u64 kExactRoots[kExactPrimeCount] = {5, 5, 13, 5, 11, 7};  // primitive
// The longest transforms: 2^kExactTop and 3 2^kExactTop.
inline constexpr int kExactTop = 18;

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

// Whether the product of operands of na and nb coefficients modulo p can be
// taken on these primes: in one transform when crt.hpp's shape has at most
// 2^kExactTop or 3 2^kExactTop points, else in pieces (ntt/exact.hpp) up to
// length 2^kExactPiecesMaxLog (ntt/tuning.hpp).
inline bool exact_fits(long na, long nb, u64 p) {
  const long len = na + nb - 1;
  return (shape_for(len).K <= kExactTop || len <= (1L << kExactPiecesMaxLog)) &&
         exact_form(na < nb ? na : nb, p).k > 0;
}

}  // namespace gcd6::ntt
