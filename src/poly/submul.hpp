// The linear Euclid step A := A - (q1 x + q0) B (poly/submul.cpp), the inner
// step of the GCDs and of Berlekamp-Massey.
//
// Defaults: p < 2^63; coefficients in [0, p); degrees trimmed.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// Zero-extends a (degree dA) up to dB + 1 when dB >= dA; returns the degree to
// trim from after a step A := A - (linear) B.
inline int widen(u64* a, int dA, int dB) {
  if (dB < dA) return dA;
  for (int i = dA + 1; i <= dB + 1; ++i) a[i] = 0;
  return dB + 1;
}

// A := A - (q1 x + q0) B by Shoup's products, without diagnostics.
// Pre:     dB >= -1; q1, q0 and the coefficients in [0, p).
// Room:    A holds max(dA, dB + 1) + 1 words; A[dA+1..dB+1] are zeroed first
//          when dB >= dA.
// Alias:   B must not overlap A.
// Returns: the trimmed degree of A; dA untouched when dB = -1.
int submul(u64* A, const u64* B, u64 q1, u64 q0, int dA, int dB, field::Mod M);

}  // namespace gcd6::poly
