// The extended GCD of dense polynomials over Z/p: the remainder sequence of
// poly/gcd.cpp with the cofactors carried along by the same scaled steps
// (poly/euclid.hpp), or by the quotient where a step divides.
#include "poly/gcdext.hpp"

#include "poly/basic.hpp"
#include "poly/div.hpp"
#include "poly/euclid.hpp"
#include "poly/hgcd.hpp"
#include "poly/mul.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

void gcdext_classical(u64* A, u64* B, int dA, int dB, u64* G, u64* S, u64* T, int* dG, int* dS,
                      int* dT, u64* W, field::Mod M) {
  const int n = (dA > dB ? dA : dB) + 1;
  // s_prev, s_cur are the cofactors of A of the current A and B; t likewise for B.
  u64 *sp = S, *sc = W, *tp = T, *tc = T ? W + n : nullptr;
  int dsp = 0, dsc = -1, dtp = -1, dtc = 0;
  if (S) S[0] = 1;
  if (T) W[n] = 1;
  // The general step: A := A mod B (A of degree da), the cofactors updated with
  // the quotient where the division leaves it, at A + dB with degree da - dB
  // (zero when da < dB: the cofactors then keep their values).
  auto division_step = [&](int da) {
    const int r = divrem_inplace(A, da, polymod_prepare(B, dB, M));
    if (da >= dB) {
      if (S) {
        const int dq = mul_trimmed(A + dB, sc, G, da - dB, dsc, M);
        dsp = sub(sp, G, sp, dsp, dq, M.p);
      }
      if (T) {
        const int dq = mul_trimmed(A + dB, tc, G, da - dB, dtc, M);
        dtp = sub(tp, G, tp, dtp, dq, M.p);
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
      const u64 v = B[dB], nu = field::neg(A[dA], M);
      r = scaled_step0(A, B, dB, v, nu, M);
      if (S) dsp = combine(sp, sc, v, 0, nu, dsp, dsc, M);
      if (T) dtp = combine(tp, tc, v, 0, nu, dtp, dtc, M);
    } else if (scaled && dA - dB == 1) {
      u64 c2, n1, n0;
      scaled_quotient(A, B, dB, M, c2, n1, n0);
      r = scaled_step(A, B, dB, c2, n1, n0, M);
      if (S) dsp = combine(sp, sc, c2, n1, n0, dsp, dsc, M);
      if (T) dtp = combine(tp, tc, c2, n1, n0, dtp, dtc, M);
    } else if (dB != 0 && dA - dB == 1) {
      u64 q1, q0;
      linear_quotient(A, B, dB, field::inv(B[dB], M), M, q1, q0);
      r = submul(A, B, q1, q0, dA, dB, M);
      if (S) dsp = submul(sp, sc, q1, q0, dsp, dsc, M);
      if (T) dtp = submul(tp, tc, q1, q0, dtp, dtc, M);
      // Only outside the contract (a zero leading coefficient of B, or p not
      // prime) can the degree stay at dB or above; exchanging then would bring the
      // same pair back for ever, so the division finishes the step.
      if (r >= dB) r = division_step(r);
    } else {
      r = division_step(dA);
    }
    if (r < 0) break;
    u64* t = sp;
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
  copy(B, dB, G);
  if (S && sc != S) copy(sc, dsc, S);
  if (T && tc != T) copy(tc, dtc, T);
  const u64 c = G[dB];
  if (c != 1) {
    const u64 inv = field::inv(c, M);
    scale_inplace(G, dB, inv, M);
    if (S) scale_inplace(S, dsc, inv, M);
    if (T) scale_inplace(T, dtc, inv, M);
  }
  *dG = dB;
  if (S) *dS = dsc;
  if (T) *dT = dtc;
}

void gcdext(u64* A, u64* B, int dA, int dB, u64* G, u64* S, u64* T, int* dG, int* dS, int* dT,
            u64* W, field::Mod M) {
  // The least of the crossovers first: a short call makes no other test.
  if (dA >= kGcdExtHalfMin && dB >= kGcdExtHalfMin && dA >= gcdext_half_min() &&
      dB >= gcdext_half_min() && gcdext_half(A, dA, B, dB, G, S, T, dG, dS, dT, M))
    return;
  gcdext_classical(A, B, dA, dB, G, S, T, dG, dS, dT, W, M);
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

void polgcdext64s(long* A, long* B, int dA, int dB, long* G, long* S, long* T, int* dG, int* dS,
                  int* dT, long* W, long p) {
  if (dA < 0 || dB < 0) fatal("inputs must be non-zero");
  poly::gcdext(as_u64(A), as_u64(B), dA, dB, as_u64(G), as_u64(S), as_u64(T), dG, dS, dT, as_u64(W),
               field::redc_prepare(field::mod_prepare(static_cast<u64>(p)),
                                   (dA > dB ? dA : dB) >= poly::kFixedMin));
}

}  // extern "C"
