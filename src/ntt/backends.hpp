// The transform products of each instruction set, with one contract:
// c[0 .. nc - 1] = coefficients lo .. lo + nc - 1 of a[0 .. na - 1] *
// b[0 .. nb - 1] mod p (b = a and nb = na for a square; lo + nc <= na + nb - 1), for na, nb >= 1
// and min(na, nb) at most what the path's three primes hold (dispatch.cpp), c disjoint from a and
// b. Returns false, c untouched, when memory cannot be had.
#pragma once

#include "field/mod.hpp"
#include "ntt/crt.hpp"

namespace gcd6::ntt {

bool product_portable(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                      field::Mod M, bool square);
bool product_avx2(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                  field::Mod M, bool square);
bool product_avx512(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                    field::Mod M, bool square);

// The transforms of a fixed operand and the cyclic products by it: transform_*
// writes the forward transforms of b[0 .. nb - 1] (nb <= N) modulo primes
// 0 .. F.k - 1 at shape S into y, F.k N words (b centred modulo p when
// F.centred); cyclic_* writes coefficients lo .. lo + nc - 1 of a b mod
// (x^N - 1), na <= N, lo + nc <= N. Both return false when memory cannot be had.
bool transform_portable(void* y, const u64* b, long nb, Shape S, Form F, u64 p);
bool transform_avx2(void* y, const u64* b, long nb, Shape S, Form F, u64 p);
bool transform_avx512(void* y, const u64* b, long nb, Shape S, Form F, u64 p);
bool cyclic_portable(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S,
                     Form F, field::Mod M);
bool cyclic_avx2(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S, Form F,
                 field::Mod M);
bool cyclic_avx512(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S, Form F,
                   field::Mod M);

}  // namespace gcd6::ntt
