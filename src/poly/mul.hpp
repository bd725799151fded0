// The product and the square on u64 arrays (poly/mul.cpp): the classical
// delayed-reduction kernels, one output coefficient at a time from the top
// down, so that the result may overwrite an input, and the internal forms of
// polmul64s and polsqr64s, which take Karatsuba's route (poly/karatsuba.hpp)
// and the transforms from the crossovers of poly/tuning.hpp and ntt/tuning.hpp on.
//
// Defaults: p < 2^63; coefficients in [0, p). The two kernels take the handle
// by reference, the one exception to passing it by value: called once per
// short product, a copy through memory costs them 5 to 8 per cent at length 8
// (bench/poly.cpp mul/ours/8, sqr/ours/8).
#pragma once

#include <algorithm>

#include "field/mod.hpp"
#include "ntt/tuning.hpp"
#include "poly/karatsuba.hpp"
#include "poly/product.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

// c[0 .. n - 1] = (a[0 .. na - 1] * b[0 .. nb - 1]) mod x^n by the classical
// delayed-reduction dot products, from the top coefficient down in pairs that
// share their loads: c[k] is written after a[0..k] and b[0..k] are read for it
// and never read again below, so c may be a, b or both.
// Pre:     na, nb >= 1; 1 <= n <= na + nb - 1.
// Room:    c holds n words.
void mullow_classical(u64* c, const u64* a, long na, const u64* b, long nb, long n,
                      const field::Mod& M);

// c[0 .. 2n - 2] = a[0 .. n - 1]^2 by the classical delayed-reduction dot
// products, each cross product formed once, in the same top-down order as
// mullow_classical, so c may be a. Pre: n >= 1. Room: c holds 2n - 1 words.
void sqr_classical(u64* c, const u64* a, long n, const field::Mod& M);

// Below these lengths of the shorter operand (of the operand) every code path
// takes the classical kernels.
constexpr long kMulDirectMax = std::min({kPolMulKaratsubaMin, ntt::kMulMinAvx512, ntt::kMulMinAvx2,
                                         ntt::kMulMinShortAvx2, ntt::kMulMinPortable});
constexpr long kSqrDirectMax = std::min({kPolSqrKaratsubaMin, ntt::kSqrMinAvx512, ntt::kSqrMinAvx2,
                                         ntt::kSqrMinShortAvx2, ntt::kSqrMinPortable});

// c = a * b of degrees da, db >= -1, the contract of polmul64s: c may be a, b
// or both; c holds da + db + 1 words, untouched if either degree is -1.
// Returns the trimmed degree of c, or -1. Inline, so that the shims pass the
// handle straight to the kernel for short products. Never stops: without
// scratch, the classical product in place (poly/product.hpp, mul_inplace).
inline int mul_trimmed(const u64* a, const u64* b, u64* c, int da, int db, field::Mod M) {
  if (da < 0 || db < 0) return -1;
  const long n = static_cast<long>(da) + db + 1;
  if ((da < db ? da : db) + 1L >= kMulDirectMax)
    mul_inplace(c, a, da + 1L, b, db + 1L, M);
  else
    mullow_classical(c, a, da + 1L, b, db + 1L, n, M);
  return trim(c, n - 1);
}

// c = a^2 of degree d >= -1, the contract of polsqr64s (c may be a).
inline int sqr_trimmed(const u64* a, u64* c, int d, field::Mod M) {
  if (d < 0) return d;
  if (d + 1L >= kSqrDirectMax)
    sqr_inplace(c, a, d + 1L, M);
  else
    sqr_classical(c, a, d + 1L, M);
  return trim(c, 2L * d);
}

}  // namespace gcd6::poly
