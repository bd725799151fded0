// The monic GCD of dense polynomials over Z/p (poly/gcd.cpp).
//
// Defaults: p prime < 2^63; coefficients in [0, p); degrees trimmed.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// The monic gcd of A (degree dA) and B (degree dB >= 0) into A[0..g], g
// returned, the contract of polgcd64s: the half-GCD (poly/hgcd.hpp) from
// kGcdHalfMin on, else (or without its heap block) the classical remainder
// sequence in place in the two arrays, both overwritten; a nonzero constant
// gives A[0] = 1. Room: A and B hold max(dA, dB) + 1 words.
int gcd(u64* A, u64* B, int dA, int dB, field::Mod M);

// The classical sequence alone, with the same values.
int gcd_classical(u64* A, u64* B, int dA, int dB, field::Mod M);

}  // namespace gcd6::poly
