// Internal kernels of the interpolation toolkit. The arithmetic is the shared
// one of the field and polynomial layers (the reciprocal record, the
// delayed-reduction dot product of poly/dot.hpp, the fixed-factor product of
// poly/fixed.hpp, the word inverse, the GCD and the steps of poly/steps.hpp);
// what stays here is the modulus handle the interpolation code passes around.
// The steps peculiar to interpolation live in the files that run them.
//
// Defaults: p an odd prime below 2^63 (p = 2 only where a function says so);
// coefficients in [0, p); degrees trimmed; arrays identical or disjoint.
#pragma once

#include <cstdint>

#include "field/field.hpp"
#include "field/inverse.hpp"
#include "poly/dot.hpp"
#include "poly/fixed.hpp"
#include "poly/steps.hpp"
#include "poly/trim.hpp"

namespace gcd6::interp {

using poly::Acc;
using poly::Fixed;
using poly::trim;

// The modulus with its reciprocal record, built once per call.
struct Mod {
  u64 p;
  recip_t R;
  explicit Mod(u64 q) : p(q), R(field::recip_of(q)) {}

  // x mod p for an accumulator whose high word is below 2p.
  u64 reduce(u128 x) const {
    return poly::rem2(field::csub(static_cast<u64>(x >> 64), p), static_cast<u64>(x), R);
  }
  // The residue of an accumulator whose high word is below p.
  u64 reduce(const Acc& a) const { return poly::acc_mod(a, R); }
  u64 mul(u64 a, u64 b) const { return field::mulrec(a, b, R); }
  u64 add(u64 a, u64 b) const { return field::addu(a, b, p); }
  u64 sub(u64 a, u64 b) const { return field::subu(a, b, p); }
  u64 neg(u64 a) const { return a == 0 ? 0 : p - a; }
  // The record of a fixed factor w < p, from the reciprocal record.
  Fixed fixed(u64 w) const { return poly::fixed_prepare_recip(w, p, R); }
};

// The exported arrays are long words; the interpolation code reads them as u64
// (the same object representation, which may alias either way).
inline long* as_long(u64* a) { return reinterpret_cast<long*>(a); }
inline const long* as_long(const u64* a) { return reinterpret_cast<const long*>(a); }

// The record of the monic modulus f of degree d >= 1, for poly's steps.
inline poly::Modulus modulus(const u64* f, int d, const Mod& M) {
  return poly::modulus_prepare(as_long(f), d, M.p, M.R);
}

// Monic gcd of A (degree dA) and B (degree dB), both >= 0; left in A[0..g],
// g returned. Both arrays are overwritten.
inline int gcd(u64* A, int dA, u64* B, int dB, const Mod& M) {
  return polgcd64s(as_long(A), as_long(B), dA, dB, static_cast<long>(M.p));
}

// a^-1 mod p for a in [1, p); 0 for a = 0.
inline u64 inv(u64 a, u64 p) { return field::inverse(a, p); }

// a^n mod p, n >= 0.
inline u64 pow(u64 a, u64 n, const Mod& M) {
  return static_cast<u64>(
      powmodP64s(static_cast<long>(a), static_cast<long>(n), static_cast<long>(M.p), M.R));
}

// w[j] := w[j]^s for B values in lockstep, s >= 1: B independent chains of
// dependent products overlap (the Vandermonde denominators, the root classes).
template <int B>
inline void pow_lanes(u64* w, u64 s, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  u64 r[B], b[B];
  for (int j = 0; j < B; ++j) {
    r[j] = 1;
    b[j] = w[j];
  }
  for (;;) {
    if (s & 1)
      for (int j = 0; j < B; ++j) r[j] = M.mul(r[j], b[j]);
    s >>= 1;
    if (!s) break;
    for (int j = 0; j < B; ++j) b[j] = M.mul(b[j], b[j]);
  }
  for (int j = 0; j < B; ++j) w[j] = r[j];
}

}  // namespace gcd6::interp
