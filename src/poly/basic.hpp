// Dense polynomials on u64 coefficient arrays (poly/basic.cpp): copies, sums,
// differences and scaling, the internal forms of the exported basic functions.
//
// Defaults: coefficients in [0, p), p < 2^63; degrees >= -1; arrays identical
// or disjoint.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// b[0..d] = a[0..d]. Alias: b may be a (nothing changes).
void copy(const u64* a, int d, u64* b);

// c = a + b, c = a - b. Room: c holds max(da, db) + 1 words. Alias: c may be
// a, b, or both. Returns: max(da, db), trimmed only when da == db.
int add(const u64* a, const u64* b, u64* c, int da, int db, u64 p);
int sub(const u64* a, const u64* b, u64* c, int da, int db, u64 p);

// a[0..d] := s a[0..d]; nothing for s = 1 or d < 0. Pre: s in [0, p).
inline void scale_inplace(u64* a, int d, u64 s, field::Mod M) {
  if (s == 1) return;
  for (int i = 0; i <= d; ++i) a[i] = field::mul(a[i], s, M);
}

}  // namespace gcd6::poly
