// The library's internal products on coefficient arrays: every subquadratic
// algorithm calls these, and they choose the method by size (classical,
// Karatsuba, and the larger methods from their crossovers on).
//
// Defaults: p < 2^63; coefficients in [0, p); lengths (not degrees) >= 1 with
// leading zeros allowed; the output disjoint from the operands (the operands
// may be one array). Each function writes every word of its output.
// Scratch: internal. When a block cannot be had the classical method runs
// instead: the same result, never a stop.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// c[0 .. na + nb - 2] = a[0 .. na - 1] * b[0 .. nb - 1].
// Room: c holds na + nb - 1 words.
void mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M);

// c[0 .. 2n - 2] = a[0 .. n - 1]^2. Room: c holds 2n - 1 words.
void sqr(u64* c, const u64* a, long n, field::Mod M);

// mul and sqr where c may also be a, b or both (polmul64s, polsqr64s): an
// operand that c overwrites is copied first where the method needs it, and
// without room for the copy the classical kernels run in place.
void mul_inplace(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M);
void sqr_inplace(u64* c, const u64* a, long n, field::Mod M);

// c[0 .. n - 1] = (a[0 .. na - 1] * b[0 .. nb - 1]) mod x^n, zeros above the
// product. Pre: n >= 1. Room: c holds n words.
void mullow(u64* c, const u64* a, long na, const u64* b, long nb, long n, field::Mod M);

// The middle product: c[0 .. na - nb] = coefficients nb - 1 .. na - 1 of
// a[0 .. na - 1] * b[0 .. nb - 1], by a dot product per coefficient while nb
// or na - nb + 1 is below kMulmidDirectMax (poly/tuning.hpp; no scratch), else
// by the transforms or the full product. Pre: na >= nb >= 1. Room: c holds
// na - nb + 1 words.
void mulmid(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M);

}  // namespace gcd6::poly
