// Internal steps of the polynomial layer that other subsystems reuse (the root
// finder of the interpolation code): reduction and squaring modulo a fixed
// polynomial, as polpowmod64s runs them, and the linear Euclid step of the GCDs.
//
// Defaults: p < 2^63; coefficients in [0, p); degrees trimmed; the arrays of a
// step are disjoint unless a function says otherwise.
#pragma once

#include "field/field.hpp"
#include "field/inverse.hpp"
#include "poly/fixed.hpp"

namespace gcd6::poly {

// A modulus polynomial with what every reduction by it reuses: the reciprocal
// record of p and the inverse of its leading coefficient.
struct Modulus {
  const long* m;
  int dm;
  u64 p;
  recip_t R;
  u64 inv;          // m[dm]^-1 mod p
  Fixed inv_fixed;  // the fixed-factor record of inv: the quotient coefficients are
                    // scaled on the division's critical path, where its product is
                    // shorter than the reciprocal one
};

// The modulus m of degree dm >= 0 over Z/p, R = recip_of(p). Pre: m[dm]
// invertible. m is kept by address: it must outlive the record.
inline Modulus modulus_prepare(const long* m, int dm, u64 p, const recip_t& R) {
  const u64 inv = m[dm] == 1 ? 1 : field::inverse(static_cast<u64>(m[dm]), p);
  return Modulus{m, dm, p, R, inv, fixed_prepare_recip(inv, p, R)};
}

// a := a mod M in place, with the quotient above the remainder: the values and
// layout of poldiv64s(a, M.m, da, M.dm, p).
// Room: a holds da + 1 words. Returns: the trimmed degree of the remainder
// (da, a untouched, when da < M.dm).
int divrem_inplace(long* a, int da, const Modulus& M);

// w := w^2 mod M in place, w of degree d < M.dm: the quotient above the
// remainder, as if the square were formed and then divided by poldiv64s.
// Room: w holds max(2d + 1, M.dm) words. Returns: the trimmed degree of the
// remainder (-1 for d = -1).
int square_mod(long* w, int d, const Modulus& M);

// a[0..d] := s a[0..d] by reciprocal products; nothing for s = 1 or d < 0.
// Pre: s in [0, p); R = recip_of(p).
inline void scale_inplace(long* a, int d, u64 s, const recip_t& R) {
  if (s == 1) return;
  const u64 ss = s << R.shift;
  for (int i = 0; i <= d; ++i)
    a[i] = static_cast<long>(field::mulrec_shifted(static_cast<u64>(a[i]), ss, R));
}

// A := A - (q1 x + q0) B by reciprocal products, without diagnostics.
// Pre:     dB >= -1; q1, q0 and the coefficients in [0, p); R = recip1(p).
// Room:    A holds max(dA, dB + 1) + 1 words; A[dA+1..dB+1] are zeroed first
//          when dB >= dA.
// Alias:   B must not overlap A.
// Returns: the trimmed degree of A; dA untouched when dB = -1.
int submul_recip(long* A, const long* B, u64 q1, u64 q0, int dA, int dB, u64 p, const recip_t& R);

}  // namespace gcd6::poly
