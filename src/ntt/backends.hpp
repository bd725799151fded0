// The transform products of each instruction set, with one contract:
// c[0 .. na + nb - 2] = a[0 .. na - 1] * b[0 .. nb - 1] mod p (b = a and
// nb = na for a square), for na, nb >= 1 and min(na, nb) <= 2^20, c disjoint
// from a and b. Returns false, c untouched, when memory cannot be had.
#pragma once

#include "field/mod.hpp"

namespace gcd6::ntt {

bool product_portable(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M,
                      bool square);
bool product_avx2(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M, bool square);
bool product_avx512(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M,
                    bool square);

}  // namespace gcd6::ntt
