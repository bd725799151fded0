// GCD and extended GCD of dense polynomials over Z/p. The Euclidean remainder
// sequence runs in place in the caller's two arrays. A step whose divisor is one
// degree below the dividend (or of equal degree) needs no inverse and no general
// division: with v the divisor's leading coefficient it forms v^2 (or v) times
// the remainder in one pass (scaled_quotient, scaled_step), and the cofactors
// follow with the same factors. Remainders and cofactors are then known only up
// to one common constant per step; the gcd is made monic once at the end and the
// cofactors divided by the same leading coefficient, so every result equals the
// one of the plain sequence of monic quotients. On this machine the inverse of
// each step costs as much as some 150 products, and the scaled pass only one
// product per coefficient more (bench/gcd.cpp: the scaled pass won at every
// length from 8 to 2048 against the inverse, also with the inverse advanced
// beside the products of the step before).
// Steps with a larger degree gap divide (poldiv64s). A divisor whose leading
// coefficient is zero (outside the contract) takes the plain step with its
// inverse, which reports the failure lines.
#include <cstdio>

#include "field/field.hpp"
#include "field/inverse.hpp"
#include "poly/dot.hpp"
#include "poly/fixed.hpp"
#include "poly/hgcd.hpp"
#include "poly/steps.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

using field::subu;

// x mod p by one 128-by-64-bit division. Pre: x < p * 2^64.
inline u64 mod_div(u128 x, u64 p) {
  u64 r;
  (void)field::div_2by1(static_cast<u64>(x >> 64), static_cast<u64>(x), p, r);
  return r;
}

// (u >> R.shift) mod d, where u is a value already shifted left by R.shift:
// the reciprocal reduction of the record R without its first product.
// Pre: u < d0 * 2^64, i.e. the unshifted value is below d * 2^64.
inline u64 reduce_shifted(u128 u, const recip_t& R) {
  return field::rem_normalised(static_cast<u64>(u >> 64), static_cast<u64>(u), R) >> R.shift;
}

// Zero-extends A when dB >= dA; returns the degree to trim from.
inline int widen(u64* a, int dA, int dB) {
  if (dB < dA) return dA;
  for (int i = dA + 1; i <= dB + 1; ++i) a[i] = 0;
  return dB + 1;
}

// -p^-1 mod 2^64 for odd p (Newton's iteration, each step doubling the correct
// bits), or 0 for p = 2, which takes the passes that need no such inverse.
inline u64 neg_inverse_word(u64 p) {
  if ((p & 1) == 0) return 0;
  u64 x = p;  // correct to 3 bits: p * p = 1 mod 8
  for (int i = 0; i < 5; ++i) x *= 2 - p * x;
  return 0 - x;
}

// c 2^64 mod p, the Montgomery form of a factor c in [0, p).
inline u64 mont_form(u64 c, const recip_t& R) {
  return reduce_shifted(static_cast<u128>(c << R.shift) << 64, R);
}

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

// (x0 y0 + x1 y1 + x2 y2) 2^-64 mod p, for factors y already in Montgomery form:
// the three products summed exactly and one Montgomery reduction.
// Pre: p odd, pinv = -p^-1 mod 2^64.
inline u64 mont_sum3(u64 x0, u64 y0, u64 x1, u64 y1, u64 x2, u64 y2, u64 p, u64 pinv) {
  const Acc s = acc_sum3(x0, y0, x1, y1, x2, y2, p);
  const u64 hi = s.hi, lo = s.lo;
  const u64 k = lo * pinv;  // lo + k p = 0 mod 2^64, with a carry unless lo = 0
  const u64 t = hi + static_cast<u64>((static_cast<u128>(k) * p) >> 64) + (lo != 0);
  return t >= p ? t - p : t;  // t < 2p
}

}  // namespace

// A := A - (q1 x + q0) B (contract in poly/steps.hpp).
// The factors q1, q0 are fixed for the pass: Shoup's multiplication, with their
// quotients found by the record, so no hardware division.
int submul_recip(long* A, const long* B, u64 q1, u64 q0, int dA, int dB, u64 p, const recip_t& R) {
  if (dB < 0) return dA;
  u64* a = reinterpret_cast<u64*>(A);
  const u64* b = reinterpret_cast<const u64*>(B);
  const int d = widen(a, dA, dB);
  const Fixed f1 = fixed_prepare_recip(q1, p, R), f0 = fixed_prepare_recip(q0, p, R);
  a[0] = subu(a[0], fixed_mul(b[0], f0), p);
  for (int i = 1; i <= dB; ++i)
    a[i] = subu(subu(a[i], fixed_mul(b[i - 1], f1), p), fixed_mul(b[i], f0), p);
  a[dB + 1] = subu(a[dB + 1], fixed_mul(b[dB], f1), p);
  return trim(a, d);
}

// The linear quotient q1 x + q0 of U (degree dV + 1) by V (degree dV >= 1), given
// inv = V[dV]^-1. Pre: R = recip1(p).
inline void linear_quotient(const long* U, const long* V, int dV, u64 inv, u64 p, const recip_t& R,
                            u64& q1, u64& q0) {
  const u64 invs = inv << R.shift;
  q1 = field::mulrec_shifted(static_cast<u64>(U[dV + 1]), invs, R);
  const u64 t = subu(static_cast<u64>(U[dV]), field::mulrec(q1, static_cast<u64>(V[dV - 1]), R), p);
  q0 = field::mulrec_shifted(t, invs, R);
}

// Scaled passes of at least this many coefficients reduce by Montgomery's method
// (or, for p = 2, multiply by Shoup's); shorter ones do not repay converting their
// three factors. (bench/gcd.cpp, lengths 8 to 32, thresholds 6 and 16.)
constexpr int kFixedMin = 6;

// (x0 y0 + x1 y1 + x2 y2) mod p in one reduction. Pre: all operands in [0, p).
inline u64 sum3(u64 x0, u64 y0, u64 x1, u64 y1, u64 x2, u64 y2, u64 p, const recip_t& R) {
  return acc_mod(acc_sum3(x0, y0, x1, y1, x2, y2, p), R);
}

// The scaled linear step: with u = U's leading and v = V's leading coefficient
// (deg U = dV + 1), c2 = v^2 and v^2 times the linear quotient being c1 x + c0,
//   c1 = u v,  c0 = v U[dV] - u V[dV - 1],
// c2 U - (c1 x + c0) V is v^2 times the remainder of U by V. The step returns
// c2 and the negated n1 = -c1, n0 = -c0.
inline void scaled_quotient(const long* U, const long* V, int dV, u64 p, const recip_t& R, u64& c2,
                            u64& n1, u64& n0) {
  const u64 u = static_cast<u64>(U[dV + 1]), v = static_cast<u64>(V[dV]);
  const u64 vs = v << R.shift;
  c2 = field::mulrec_shifted(v, vs, R);
  const u64 c1 = field::mulrec_shifted(u, vs, R);
  const u64 c0 = subu(field::mulrec_shifted(static_cast<u64>(U[dV]), vs, R),
                      field::mulrec(u, static_cast<u64>(V[dV - 1]), R), p);
  n1 = c1 ? p - c1 : 0;
  n0 = c0 ? p - c0 : 0;
}

// U := c2 U + (n1 x + n0) V for deg U = dV + 1 whose two top coefficients the
// step cancels (as scaled_quotient makes them): only U[0..dV-1] are formed.
// Pre: dV >= 1. Returns the trimmed degree, below dV.
inline int scaled_step(long* U, const long* V, int dV, u64 c2, u64 n1, u64 n0, u64 p,
                       const recip_t& R, u64 pinv) {
  u64* a = reinterpret_cast<u64*>(U);
  const u64* b = reinterpret_cast<const u64*>(V);
  if (dV < kFixedMin) {
    a[0] = field::addu(field::mulrec(a[0], c2, R), field::mulrec(b[0], n0, R), p);
    for (int i = 1; i < dV; ++i) a[i] = sum3(a[i], c2, b[i - 1], n1, b[i], n0, p, R);
    return trim(a, dV - 1);
  }
  a[0] = field::addu(field::mulrec(a[0], c2, R), field::mulrec(b[0], n0, R), p);
  if (pinv) {
    const u64 m2 = mont_form(c2, R), m1 = mont_form(n1, R), m0 = mont_form(n0, R);
    for (int i = 1; i < dV; ++i) a[i] = mont_sum3(a[i], m2, b[i - 1], m1, b[i], m0, p, pinv);
  } else {
    const Fixed f2 = fixed_prepare_recip(c2, p, R), f1 = fixed_prepare_recip(n1, p, R),
                f0 = fixed_prepare_recip(n0, p, R);
    for (int i = 1; i < dV; ++i)
      a[i] = field::addu(field::addu(fixed_mul(a[i], f2), fixed_mul(b[i - 1], f1), p),
                         fixed_mul(b[i], f0), p);
  }
  return trim(a, dV - 1);
}

// The scaled step of equal degrees: U := v U - u V with u, v the leading
// coefficients, v times the remainder of U by V; its top coefficient cancels and
// only U[0..dV-1] are formed. Pre: dV >= 1. Returns the trimmed degree, below dV.
// The coefficients of the cofactors follow with combine(..., c2 = v, n1 = 0, n0 = -u).
inline int scaled_step0(long* U, const long* V, int dV, u64 v, u64 nu, const recip_t& R) {
  u64* a = reinterpret_cast<u64*>(U);
  const u64* b = reinterpret_cast<const u64*>(V);
  const u64 vs = v << R.shift, ns = nu << R.shift;
  for (int i = 0; i < dV; ++i)
    a[i] = reduce_shifted(static_cast<u128>(a[i]) * vs + static_cast<u128>(b[i]) * ns, R);
  return trim(a, dV - 1);
}

// The same combination for the cofactors, of any degrees: A := c2 A + (n1 x + n0) B.
// Room: A holds max(dA, dB + 1) + 1 words, zeroed above dA first. Returns the
// trimmed degree.
inline int combine(long* A, const long* B, u64 c2, u64 n1, u64 n0, int dA, int dB, u64 p,
                   const recip_t& R, u64 pinv) {
  u64* a = reinterpret_cast<u64*>(A);
  const u64* b = reinterpret_cast<const u64*>(B);
  if (dB < 0) {
    for (int i = 0; i <= dA; ++i) a[i] = field::mulrec(a[i], c2, R);
    return trim(a, dA);
  }
  const int d = widen(a, dA, dB);
  a[0] = field::addu(field::mulrec(a[0], c2, R), field::mulrec(b[0], n0, R), p);
  if (dB < kFixedMin) {
    for (int i = 1; i <= dB; ++i) a[i] = sum3(a[i], c2, b[i - 1], n1, b[i], n0, p, R);
  } else if (pinv) {
    const u64 m2 = mont_form(c2, R), m1 = mont_form(n1, R), m0 = mont_form(n0, R);
    for (int i = 1; i <= dB; ++i) a[i] = mont_sum3(a[i], m2, b[i - 1], m1, b[i], m0, p, pinv);
  } else {
    const Fixed f2 = fixed_prepare_recip(c2, p, R), f1 = fixed_prepare_recip(n1, p, R),
                f0 = fixed_prepare_recip(n0, p, R);
    for (int i = 1; i <= dB; ++i)
      a[i] = field::addu(field::addu(fixed_mul(a[i], f2), fixed_mul(b[i - 1], f1), p),
                         fixed_mul(b[i], f0), p);
  }
  a[dB + 1] = field::addu(field::mulrec(a[dB + 1], c2, R), field::mulrec(b[dB], n1, R), p);
  for (int i = dB + 2; i <= d; ++i) a[i] = field::mulrec(a[i], c2, R);
  return trim(a, d);
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

int polsubmul(long* A, const long* B, long q1, long q0, int dA, int dB, long p) {
  if (dB < 0) return dA;
  u64* a = reinterpret_cast<u64*>(A);
  const u64* b = reinterpret_cast<const u64*>(B);
  const u64 m = static_cast<u64>(p), x1 = static_cast<u64>(q1), x0 = static_cast<u64>(q0);
  const int d = poly::widen(a, dA, dB);
  a[0] = field::subu(a[0], mul64s(x0, b[0], m), m);
  for (int i = 1; i <= dB; ++i) {
    u128 u = static_cast<u128>(x1) * b[i - 1] + static_cast<u128>(x0) * b[i];
    const u64 hi = static_cast<u64>(u >> 64);
    if (hi >= m) u = (static_cast<u128>(hi % m) << 64) | static_cast<u64>(u);
    a[i] = field::subu(a[i], poly::mod_div(u, m), m);
  }
  a[dB + 1] = field::subu(a[dB + 1], mul64s(x1, b[dB], m), m);
  return poly::trim(a, d);
}

int polsubmulP(long* A, const long* B, long q1, long q0, int dA, int dB, long p, recip_t R) {
  if (dB < 0) return dA;
  const int r = poly::submul_recip(A, B, static_cast<u64>(q1), static_cast<u64>(q0), dA, dB,
                                   static_cast<u64>(p), R);
  if (r == dA) std::printf("polsubmul failure: dAin=%d dAout=%d\n", dA, r);
  return r;
}

}  // extern "C"

int gcd6::poly::gcd_classical(long* A, long* B, int dA, int dB, long p) {
  const u64 m = static_cast<u64>(p);
  const recip_t R = field::recip_of(m);
  const u64 pinv = poly::neg_inverse_word(m);
  long *U = A, *V = B;
  int dU = dA, dV = dB;
  if (dB > dA) {
    U = B;
    V = A;
    dU = dB;
    dV = dA;
  }
  for (;;) {
    int r;
    // A nonzero constant divides everything: the gcd is 1, with no division.
    if (dV == 0 && V[0] != 0) {
      A[0] = 1;
      return 0;
    }
    if (dV > 0 && dU == dV && V[dV] != 0) {
      const u64 u = static_cast<u64>(U[dU]);
      r = poly::scaled_step0(U, V, dV, static_cast<u64>(V[dV]), m - u, R);
    } else if (dV > 0 && dU - dV == 1 && V[dV] != 0) {
      u64 c2, n1, n0;
      poly::scaled_quotient(U, V, dV, m, R, c2, n1, n0);
      r = poly::scaled_step(U, V, dV, c2, n1, n0, m, R, pinv);
    } else if (dV > 0 && dU - dV == 1) {
      u64 q1, q0;
      poly::linear_quotient(U, V, dV, field::inverse(static_cast<u64>(V[dV]), m), m, R, q1, q0);
      r = poly::submul_recip(U, V, q1, q0, dU, dV, m, R);
      if (r >= dV) {
        // Only for inputs outside the contract (a zero leading coefficient, or a
        // modulus that is not prime). A general division of what is left brings
        // the remainder below dV, so the degrees keep falling and the loop ends.
        if (r == dU) std::printf("polsubmul failure: dAin=%d dAout=%d\n", dU, r);
        std::puts("failure");
        r = poldiv64s(U, V, r, dV, p);
      }
    } else {
      r = poldiv64s(U, V, dU, dV, p);
    }
    if (r < 0) break;
    long* t = U;
    U = V;
    dU = dV;
    V = t;
    dV = r;
  }
  if (V != A) polcopy64s(V, dV, A);
  const u64 c = static_cast<u64>(A[dV]);
  if (c != 1) {
    poly::scale_inplace(A, dV - 1, field::inverse(c, m), R);
    A[dV] = 1;
  }
  return dV;
}

void gcd6::poly::gcdext_classical(long* A, long* B, int dA, int dB, long* G, long* S, long* T,
                                  int* dG, int* dS, int* dT, long* W, long p) {
  const u64 m = static_cast<u64>(p);
  const recip_t R = field::recip_of(m);
  const u64 pinv = poly::neg_inverse_word(m);
  const int n = (dA > dB ? dA : dB) + 1;
  // s_prev, s_cur are the cofactors of A of the current A and B; t likewise for B.
  long *sp = S, *sc = W, *tp = T, *tc = T ? W + n : nullptr;
  int dsp = 0, dsc = -1, dtp = -1, dtc = 0;
  if (S) S[0] = 1;
  if (T) W[n] = 1;
  // The general step: A := A mod B (A of degree da), the cofactors updated with
  // the quotient where the division leaves it, at A + dB with degree da - dB
  // (zero when da < dB: the cofactors then keep their values).
  auto division_step = [&](int da) {
    const int r = poldiv64s(A, B, da, dB, p);
    if (da >= dB) {
      if (S) {
        const int dq = polmul64s(A + dB, sc, G, da - dB, dsc, p);
        dsp = polsub64s(sp, G, sp, dsp, dq, p);
      }
      if (T) {
        const int dq = polmul64s(A + dB, tc, G, da - dB, dtc, p);
        dtp = polsub64s(tp, G, tp, dtp, dq, p);
      }
    }
    return r;
  };
  for (;;) {
    int r;
    // A nonzero constant B divides A: the remainder is zero, and the cofactors
    // this step would form are not needed.
    if (dB == 0 && B[0] != 0) break;
    const bool scaled = dB > 0 && B[dB] != 0;
    if (scaled && dA == dB) {
      const u64 v = static_cast<u64>(B[dB]), nu = m - static_cast<u64>(A[dA]);
      r = poly::scaled_step0(A, B, dB, v, nu, R);
      if (S) dsp = poly::combine(sp, sc, v, 0, nu, dsp, dsc, m, R, pinv);
      if (T) dtp = poly::combine(tp, tc, v, 0, nu, dtp, dtc, m, R, pinv);
    } else if (scaled && dA - dB == 1) {
      u64 c2, n1, n0;
      poly::scaled_quotient(A, B, dB, m, R, c2, n1, n0);
      r = poly::scaled_step(A, B, dB, c2, n1, n0, m, R, pinv);
      if (S) dsp = poly::combine(sp, sc, c2, n1, n0, dsp, dsc, m, R, pinv);
      if (T) dtp = poly::combine(tp, tc, c2, n1, n0, dtp, dtc, m, R, pinv);
    } else if (dB != 0 && dA - dB == 1) {
      u64 q1, q0;
      poly::linear_quotient(A, B, dB, field::inverse(static_cast<u64>(B[dB]), m), m, R, q1, q0);
      r = poly::submul_recip(A, B, q1, q0, dA, dB, m, R);
      if (S) dsp = poly::submul_recip(sp, sc, q1, q0, dsp, dsc, m, R);
      if (T) dtp = poly::submul_recip(tp, tc, q1, q0, dtp, dtc, m, R);
      // Only outside the contract (a zero leading coefficient of B, or p not
      // prime) can the degree stay at dB or above; exchanging then would bring the
      // same pair back for ever, so the division finishes the step.
      if (r >= dB) r = division_step(r);
    } else {
      r = division_step(dA);
    }
    if (r < 0) break;
    long* t = sp;
    sp = sc;
    sc = t;
    int e = dsp;
    dsp = dsc;
    dsc = e;
    t = tp;
    tp = tc;
    tc = t;
    e = dtp;
    dtp = dtc;
    dtc = e;
    t = A;
    A = B;
    dA = dB;
    B = t;
    dB = r;
  }
  polcopy64s(B, dB, G);
  if (S && sc != S) polcopy64s(sc, dsc, S);
  if (T && tc != T) polcopy64s(tc, dtc, T);
  const u64 c = static_cast<u64>(G[dB]);
  if (c != 1) {
    const u64 inv = field::inverse(c, m);
    poly::scale_inplace(G, dB, inv, R);
    if (S) poly::scale_inplace(S, dsc, inv, R);
    if (T) poly::scale_inplace(T, dtc, inv, R);
  }
  *dG = dB;
  if (S) *dS = dsc;
  if (T) *dT = dtc;
}

extern "C" {

// From kGcdHalfMin (both degrees; kGcdExtHalfMin for the extended GCD) the
// half-GCD, with one heap block of about kHalfGcdWordsPerDegree words per degree
// (poly/tuning.hpp) freed before return; below, or when that block cannot be
// had, the classical sequence in place. The results are the same words.
int polgcd64s(long* A, long* B, int dA, int dB, long p) {
  if (dB < 0) fatal("division by zero");
  if (dA >= poly::kGcdHalfMin && dB >= poly::kGcdHalfMin) {
    int g;
    if (poly::gcd_half(reinterpret_cast<const u64*>(A), dA, reinterpret_cast<const u64*>(B), dB,
                       reinterpret_cast<u64*>(A), &g, field::mod_prepare(static_cast<u64>(p))))
      return g;
  }
  return poly::gcd_classical(A, B, dA, dB, p);
}

void polgcdext64s(long* A, long* B, int dA, int dB, long* G, long* S, long* T, int* dG, int* dS,
                  int* dT, long* W, long p) {
  if (dA < 0 || dB < 0) fatal("inputs must be non-zero");
  if (dA >= poly::kGcdExtHalfMin && dB >= poly::kGcdExtHalfMin &&
      poly::gcdext_half(reinterpret_cast<const u64*>(A), dA, reinterpret_cast<const u64*>(B), dB,
                        reinterpret_cast<u64*>(G), reinterpret_cast<u64*>(S),
                        reinterpret_cast<u64*>(T), dG, dS, dT,
                        field::mod_prepare(static_cast<u64>(p))))
    return;
  poly::gcdext_classical(A, B, dA, dB, G, S, T, dG, dS, dT, W, p);
}

}  // extern "C"
