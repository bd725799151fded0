// The monic GCD of dense polynomials over Z/p (poly/gcd.cpp).
//
// Defaults: p prime < 2^63; coefficients in [0, p); degrees trimmed.
#pragma once

#include "field/mod.hpp"
#include "poly/hgcd.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

// The monic gcd of A (degree dA) and B (degree dB >= 0) into A[0..g], g
// returned, the contract of polgcd64s: the half-GCD (poly/hgcd.hpp) from
// gcd_half_min() on (poly/tuning.hpp), else (or without its heap block) the classical remainder
// sequence in place in the two arrays, both overwritten; a nonzero constant
// gives A[0] = 1. Room: A and B hold max(dA, dB) + 1 words.
// Inline, so that a short gcd copies the handle once.
inline int gcd(u64* A, u64* B, int dA, int dB, field::Mod M);

// The classical sequence alone, with the same values.
int gcd_classical(u64* A, u64* B, int dA, int dB, field::Mod M);

inline int gcd(u64* A, u64* B, int dA, int dB, field::Mod M) {
  // The least of the crossovers first: a short call makes no other test.
  if (dA >= kGcdHalfMin && dB >= kGcdHalfMin && dA >= gcd_half_min() && dB >= gcd_half_min()) {
    int g;
    if (gcd_half(A, dA, B, dB, A, &g, M)) return g;
  }
  return gcd_classical(A, B, dA, dB, M);
}

}  // namespace gcd6::poly
