// Powers of a polynomial modulo another over Z/p: left-to-right square and
// multiply over the exponent's bits, each square or product reduced at once:
// by the classical fused steps below, or, for a modulus of degree from
// kPowModInverseMin on, by the inverse of its reversal (poly/premod.hpp).
#include "field/field.hpp"
#include "field/inverse.hpp"
#include "poly/dot.hpp"
#include "poly/premod.hpp"
#include "poly/steps.hpp"
#include "poly/trim.hpp"

namespace gcd6::poly {

namespace {

// (s - m) mod p for two accumulators with high words below p: s plus the
// complement p 2^64 - m, which is congruent to -m, stays below 2p 2^64.
inline u64 acc_sub_mod(const Acc& s, const Acc& m, const Modulus& M) {
  const u128 P = static_cast<u128>(M.p) << 64;
  const u128 x =
      ((static_cast<u128>(s.hi) << 64) | s.lo) + (P - ((static_cast<u128>(m.hi) << 64) | m.lo));
  u64 hi = static_cast<u64>(x >> 64);
  hi = hi >= M.p ? hi - M.p : hi;
  return rem2(hi, static_cast<u64>(x), M.R);
}

// w := (the polynomial whose coefficient i is coef(i), i <= e) mod M, in place in
// w, with one reduction per coefficient: coefficient i of the product and the
// dot product of the division that subtracts the quotient found so far share it.
// coef(i) may read w[0..i] only (the input lives there, below dm, and is
// overwritten from the top down), and adds its products to an accumulator that
// it leaves with the high word below p. The values and layout are those of the
// product formed in full and then divided by poldiv64s: the quotient above the
// remainder. Returns the degree of the remainder (trimmed).
template <class Coef>
int fused_reduce(long* w, int e, const Modulus& M, Coef coef) {
  const int db = M.dm;
  const long* b = M.m;
  const int dq = e - db;  // >= 0
  for (int i = e; i >= 0; --i) {
    Acc s;
    coef(i, s);
    const int lo = i - dq > 0 ? i - dq : 0;
    const int hi = db - 1 < i ? db - 1 : i;
    Acc m;
    dot_rev_add(m, b + lo, w + (i + db - lo), hi - lo + 1, M.p);
    const u64 t = acc_sub_mod(s, m, M);
    w[i] = static_cast<long>(i >= db && M.inv != 1 ? fixed_mul(t, M.inv_fixed) : t);
  }
  return trim(w, db - 1);
}

}  // namespace

// w := w^2 mod M in place, w of degree d < dm. Room: w holds max(2d + 1, dm)
// words. Returns the degree of the remainder.
int square_mod(long* w, int d, const Modulus& M) {
  if (d < 0) return d;
  const u64 p = M.p;
  auto coef = [w, d, p](int k, Acc& acc) {
    const int i = k > d ? k - d : 0;
    dot_rev_add(acc, w + i, w + (k - i), (k - i - i + 1) / 2, p);
    acc_double(acc);
    acc_fold(acc, p);
    if ((k & 1) == 0) {
      const u64 m = static_cast<u64>(w[k >> 1]);
      acc_add(acc, m, m);
      acc_fold(acc, p);
    }
  };
  if (2 * d < M.dm) return polsqr64s(w, w, d, static_cast<long>(p));  // nothing to reduce
  return fused_reduce(w, 2 * d, M, coef);
}

namespace {

// w := a w mod M in place, a of degree da and w of degree d, both below dm.
// Room: w holds max(da + d + 1, dm) words. Returns the degree of the remainder.
int mul_mod(const long* a, int da, long* w, int d, const Modulus& M) {
  if (da < 0 || d < 0) return -1;
  const u64 p = M.p;
  auto coef = [a, da, w, d, p](int k, Acc& acc) {
    const int lo = k > d ? k - d : 0;
    const int hi = k < da ? k : da;
    dot_rev_add(acc, a + lo, w + (k - lo), hi - lo + 1, p);
  };
  if (da + d < M.dm) return polmul64s(a, w, w, da, d, static_cast<long>(p));  // nothing to reduce
  return fused_reduce(w, da + d, M, coef);
}

}  // namespace
}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

// R = A^n mod M over Z/p.
// Pre:     dM >= 0 unless n = 0; M[dM] invertible; coefficients in [0, p).
// Room:    R holds dM words (1 when dM = 0); when dA >= dM, A is reduced in
//          place first (remainder below dM, quotient above, as poldiv64s).
// Alias:   A, M, R and W distinct.
// Scratch: W, 2 dM - 1 words: the current power lives there, each square or
//          product formed in place and reduced, so only the final remainder is
//          copied into R. From degree kPowModInverseMin on, also the inverse of
//          rev(M) and the products' scratch, about 12 dM words, on the stack up
//          to degree about 190 and in one heap block above, freed before return.
// Returns: the degree of the result; 0 with R[0] = 1 when n = 0; for n < 0
//          the reduced base.
// Fatal:   "division by zero" when dM < 0 and n != 0; "out of memory" when the
//          heap block cannot be had.
int polpowmod64s(long* A, long n, const long* M, int dA, int dM, long* R, long* W, long p) {
  if (n == 0) {
    R[0] = 1;
    return 0;
  }
  if (dM < 0) fatal("division by zero");
  const u64 pu = static_cast<u64>(p);
  const poly::Modulus mod = poly::modulus_prepare(M, dM, pu, field::recip_of(pu));
  if (dA >= dM) dA = poly::divrem_inplace(A, dA, mod);
  if (n < 0 || n == 1 || dA < 0) {
    polcopy64s(A, dA, R);
    return dA;
  }
  // dM >= 1 from here: a base of degree >= 0 below dM.
  const int t = 63 - __builtin_clzl(static_cast<unsigned long>(n));
  polcopy64s(A, dA, W);
  int d = dA;
  poly::PowerModulus P(mod);
  for (int k = t - 1; k >= 0 && d >= 0; --k) {
    d = P.square(W, d);
    if ((n >> k) & 1) d = P.pays(dA + d) ? P.mul(A, dA, W, d) : poly::mul_mod(A, dA, W, d, mod);
  }
  polcopy64s(W, d, R);
  return d;
}

}  // extern "C"
