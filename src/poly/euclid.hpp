// The steps of the Euclidean remainder sequence shared by the GCD and the
// extended GCD (poly/gcd.cpp, poly/gcdext.cpp). A step whose divisor is one
// degree below the dividend (or of equal degree) needs no inverse and no
// general division: with v the divisor's leading coefficient it forms v^2 (or
// v) times the remainder in one pass (scaled_quotient, scaled_step), and the
// cofactors follow with the same factors (combine). Remainders and cofactors
// are then known only up to one common constant per step; the callers make the
// gcd monic once at the end. On this machine the inverse of each step costs as
// much as some 150 products, and the scaled pass only one product per
// coefficient more (bench/gcd.cpp: the scaled pass won at every length from 8
// to 2048 against the inverse, also with the inverse advanced beside the
// products of the step before).
//
// Defaults: p < 2^63; coefficients in [0, p); the arrays of a step disjoint.
#pragma once

#include "field/mod.hpp"
#include "poly/dot.hpp"
#include "poly/submul.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

// x0 y0 + x1 y1 + x2 y2 in the delayed-reduction accumulator, its high word
// below p. Pre: all operands in [0, p). The sum of two products stays below
// 2p^2 < p 2^64 (its high word below p); the third raises it below 3p^2 <
// 2^128, and one fold brings the high word back below p.
inline Acc acc_sum3(u64 x0, u64 y0, u64 x1, u64 y1, u64 x2, u64 y2, u64 p) {
  Acc s;
  acc_add(s, x0, y0);
  acc_add(s, x1, y1);
  acc_add(s, x2, y2);
  acc_fold(s, p);
  return s;
}

// (x0 y0 + x1 y1 + x2 y2) mod p in one reduction. Pre: all operands in [0, p).
inline u64 sum3(u64 x0, u64 y0, u64 x1, u64 y1, u64 x2, u64 y2, field::Mod M) {
  return acc_mod(acc_sum3(x0, y0, x1, y1, x2, y2, M.p), M);
}

// The same sum times 2^-64 for factors y in Montgomery's form: the three
// products summed exactly and one Montgomery reduction. Pre: p odd.
inline u64 sum3_redc(u64 x0, u64 y0, u64 x1, u64 y1, u64 x2, u64 y2, field::Mod M) {
  const Acc s = acc_sum3(x0, y0, x1, y1, x2, y2, M.p);
  return field::redc(s.hi, s.lo, M);
}

// The three factors of a scaled pass, prepared for Shoup's products (p even)
// or in Montgomery's form (p odd), and the pass a[i] = c2 a[i] + n1 b[i - 1] +
// n0 b[i] for i in [1, n).
inline void scaled_pass(u64* a, const u64* b, int n, u64 c2, u64 n1, u64 n0, field::Mod M) {
  if (M.pinv) {
    const u64 m2 = field::to_redc(c2, M), m1 = field::to_redc(n1, M), m0 = field::to_redc(n0, M);
    for (int i = 1; i < n; ++i) a[i] = sum3_redc(a[i], m2, b[i - 1], m1, b[i], m0, M);
  } else {
    const field::Shoup f2 = field::shoup_prepare(c2, M), f1 = field::shoup_prepare(n1, M),
                       f0 = field::shoup_prepare(n0, M);
    for (int i = 1; i < n; ++i)
      a[i] = field::add(
          field::add(field::mul_shoup(a[i], f2, M), field::mul_shoup(b[i - 1], f1, M), M),
          field::mul_shoup(b[i], f0, M), M);
  }
}

// The linear quotient q1 x + q0 of U (degree dV + 1) by V (degree dV >= 1),
// given inv = V[dV]^-1.
inline void linear_quotient(const u64* U, const u64* V, int dV, u64 inv, field::Mod M, u64& q1,
                            u64& q0) {
  q1 = field::mul(U[dV + 1], inv, M);
  const u64 t = field::sub(U[dV], field::mul(q1, V[dV - 1], M), M);
  q0 = field::mul(t, inv, M);
}

// The scaled linear step: with u = U's leading and v = V's leading coefficient
// (deg U = dV + 1), c2 = v^2 and v^2 times the linear quotient being c1 x + c0,
//   c1 = u v,  c0 = v U[dV] - u V[dV - 1],
// c2 U - (c1 x + c0) V is v^2 times the remainder of U by V. The step returns
// c2 and the negated n1 = -c1, n0 = -c0.
inline void scaled_quotient(const u64* U, const u64* V, int dV, field::Mod M, u64& c2, u64& n1,
                            u64& n0) {
  const u64 u = U[dV + 1], v = V[dV];
  c2 = field::mul(v, v, M);
  const u64 c1 = field::mul(u, v, M);
  const u64 c0 = field::sub(field::mul(U[dV], v, M), field::mul(u, V[dV - 1], M), M);
  n1 = field::neg(c1, M);
  n0 = field::neg(c0, M);
}

// U := c2 U + (n1 x + n0) V for deg U = dV + 1 whose two top coefficients the
// step cancels (as scaled_quotient makes them): only U[0..dV-1] are formed.
// Pre: dV >= 1. Returns the trimmed degree, below dV.
inline int scaled_step(u64* a, const u64* b, int dV, u64 c2, u64 n1, u64 n0, field::Mod M) {
  a[0] = field::add(field::mul(a[0], c2, M), field::mul(b[0], n0, M), M);
  if (dV < kFixedMin) {
    for (int i = 1; i < dV; ++i) a[i] = sum3(a[i], c2, b[i - 1], n1, b[i], n0, M);
  } else {
    scaled_pass(a, b, dV, c2, n1, n0, M);
  }
  return trim(a, dV - 1);
}

// The scaled step of equal degrees: U := v U - u V with u, v the leading
// coefficients, v times the remainder of U by V; its top coefficient cancels
// and only U[0..dV-1] are formed. Pre: dV >= 1. Returns the trimmed degree,
// below dV. The cofactors follow with combine(..., c2 = v, n1 = 0, n0 = -u).
inline int scaled_step0(u64* a, const u64* b, int dV, u64 v, u64 nu, field::Mod M) {
  // Both factors shifted once: each sum is then reduced without a shift.
  const u64 vs = v << M.R.shift, ns = nu << M.R.shift;
  for (int i = 0; i < dV; ++i) {
    const u128 u = static_cast<u128>(a[i]) * vs + static_cast<u128>(b[i]) * ns;
    a[i] = field::reduce_shifted(static_cast<u64>(u >> 64), static_cast<u64>(u), M.R);
  }
  return trim(a, dV - 1);
}

// The same combination for the cofactors, of any degrees: A := c2 A + (n1 x +
// n0) B. Room: A holds max(dA, dB + 1) + 1 words, zeroed above dA first.
// Returns the trimmed degree.
inline int combine(u64* a, const u64* b, u64 c2, u64 n1, u64 n0, int dA, int dB, field::Mod M) {
  if (dB < 0) {
    for (int i = 0; i <= dA; ++i) a[i] = field::mul(a[i], c2, M);
    return trim(a, dA);
  }
  const int d = widen(a, dA, dB);
  a[0] = field::add(field::mul(a[0], c2, M), field::mul(b[0], n0, M), M);
  if (dB < kFixedMin) {
    for (int i = 1; i <= dB; ++i) a[i] = sum3(a[i], c2, b[i - 1], n1, b[i], n0, M);
  } else {
    scaled_pass(a, b, dB + 1, c2, n1, n0, M);
  }
  a[dB + 1] = field::add(field::mul(a[dB + 1], c2, M), field::mul(b[dB], n1, M), M);
  for (int i = dB + 2; i <= d; ++i) a[i] = field::mul(a[i], c2, M);
  return trim(a, d);
}

}  // namespace gcd6::poly
