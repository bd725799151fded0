// The product and the square on u64 arrays (poly/mul.cpp): the classical
// delayed-reduction kernels, one output coefficient at a time from the top
// down, so that the result may overwrite an input, and the internal forms of
// polmul64s and polsqr64s, which take Karatsuba's route (poly/karatsuba.hpp)
// and the transforms from the crossovers of poly/tuning.hpp and ntt/tuning.hpp on.
//
// Defaults: p < 2^63; coefficients in [0, p).
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// c[0 .. n - 1] = (a[0 .. na - 1] * b[0 .. nb - 1]) mod x^n by the classical
// delayed-reduction dot products, from the top coefficient down in pairs that
// share their loads: c[k] is written after a[0..k] and b[0..k] are read for it
// and never read again below, so c may be a, b or both.
// Pre:     na, nb >= 1; 1 <= n <= na + nb - 1.
// Room:    c holds n words.
void mullow_classical(u64* c, const u64* a, long na, const u64* b, long nb, long n, field::Mod M);

// c[0 .. 2n - 2] = a[0 .. n - 1]^2 by the classical delayed-reduction dot
// products, each cross product formed once, in the same top-down order as
// mullow_classical, so c may be a. Pre: n >= 1. Room: c holds 2n - 1 words.
void sqr_classical(u64* c, const u64* a, long n, field::Mod M);

// c = a * b of degrees da, db >= -1, the contract of polmul64s: c may be a, b
// or both; c holds da + db + 1 words, untouched if either degree is -1.
// Returns the trimmed degree of c, or -1. Never stops: without scratch, the
// classical product in place (poly/product.hpp, mul_inplace).
int mul_trimmed(const u64* a, const u64* b, u64* c, int da, int db, field::Mod M);

// c = a^2 of degree d >= -1, the contract of polsqr64s (c may be a).
int sqr_trimmed(const u64* a, u64* c, int d, field::Mod M);

}  // namespace gcd6::poly
