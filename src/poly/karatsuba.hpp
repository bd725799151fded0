// Karatsuba products and squares over Z/p (poly/karatsuba.cpp) on the
// delayed-reduction kernel: operands below the crossover go to the classical
// product and square (poly/mul.hpp), larger ones are split in halves, three
// half-size products each.
//
// Defaults: p < 2^63; coefficients in [0, p); lengths (not degrees) >= 1, and
// leading zeros allowed; the output, the operands and the scratch disjoint.
// Nothing here allocates: the caller passes the scratch, sized by the
// *_scratch functions.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// Words of scratch that mul_karatsuba needs for operands of lengths at most n.
long mul_karatsuba_scratch(long n);

// Words of scratch that sqr_karatsuba needs for an operand of length at most n.
long sqr_karatsuba_scratch(long n);

// c[0 .. na + nb - 2] = a[0 .. na - 1] * b[0 .. nb - 1] over Z/p, every
// coefficient written (none trimmed).
// Pre:     na, nb >= 1.
// Room:    c holds na + nb - 1 words.
// Scratch: s, mul_karatsuba_scratch(max(na, nb)) words.
// Alias:   none.
void mul_karatsuba(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M, u64* s);

// Words of scratch that mullow_karatsuba needs for a low product of n words.
long mullow_karatsuba_scratch(long n);

// c[0 .. n - 1] = (a[0 .. na - 1] * b[0 .. nb - 1]) mod x^n, with Mulders'
// split: the low parts' full product, and two low products of the rest.
// Pre:     na, nb, n >= 1.
// Room:    c holds n words, every one written (zeros above the product).
// Scratch: s, mullow_karatsuba_scratch(n) words.
// Alias:   none.
void mullow_karatsuba(u64* c, const u64* a, long na, const u64* b, long nb, long n, field::Mod M,
                      u64* s);

// c[0 .. 2n - 2] = a[0 .. n - 1]^2 over Z/p, every coefficient written.
// Pre:     n >= 1.
// Room:    c holds 2n - 1 words.
// Scratch: s, sqr_karatsuba_scratch(n) words.
// Alias:   none.
void sqr_karatsuba(u64* c, const u64* a, long n, field::Mod M, u64* s);

}  // namespace gcd6::poly
