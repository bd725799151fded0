// Powers of a polynomial modulo another over Z/p: left-to-right square and
// multiply over the exponent's bits, each square or product reduced at once:
// by the classical fused steps below, or, for a modulus of degree from
// kPowModInverseMin on, by the inverse of its reversal (poly/polymod.hpp).
#include "poly/powmod.hpp"

#include "poly/basic.hpp"
#include "poly/div.hpp"
#include "poly/dot.hpp"
#include "poly/mul.hpp"
#include "poly/trim.hpp"

namespace gcd6::poly {

namespace {

// (s - m) mod p for two accumulators with high words below p: s plus the
// complement p 2^64 - m, which is congruent to -m, stays below 2p 2^64.
inline u64 acc_sub_mod(const Acc& s, const Acc& m, field::Mod M) {
  const u128 P = static_cast<u128>(M.p) << 64;
  const u128 x =
      ((static_cast<u128>(s.hi) << 64) | s.lo) + (P - ((static_cast<u128>(m.hi) << 64) | m.lo));
  u64 hi = static_cast<u64>(x >> 64);
  hi = hi >= M.p ? hi - M.p : hi;
  return field::reduce(hi, static_cast<u64>(x), M);
}

// w := (the polynomial whose coefficient i is coef(i), i <= e) mod M, in place in
// w, with one reduction per coefficient: coefficient i of the product and the
// dot product of the division that subtracts the quotient found so far share it.
// coef(i) may read w[0..i] only (the input lives there, below dm, and is
// overwritten from the top down), and adds its products to an accumulator that
// it leaves with the high word below p. The values and layout are those of the
// product formed in full and then divided by poldiv64s: the quotient above the
// remainder. Returns the degree of the remainder (trimmed).
// Degrees and offsets are longs: e reaches 2 dm - 2 and i + db three times dm.
template <class Coef>
int fused_reduce(u64* w, long e, PolyMod P, Coef coef) {
  const long db = P.dm;
  const u64* b = P.m;
  const long dq = e - db;  // >= 0
  for (long i = e; i >= 0; --i) {
    Acc s;
    coef(i, s);
    const long lo = i - dq > 0 ? i - dq : 0;
    const long hi = db - 1 < i ? db - 1 : i;
    Acc m;
    dot_rev_add(m, b + lo, w + (i + db - lo), hi - lo + 1, P.M.p);
    const u64 t = acc_sub_mod(s, m, P.M);
    w[i] = i >= db && P.inv != 1 ? field::mul_shoup(t, P.inv_shoup, P.M) : t;
  }
  return trim(w, db - 1);
}

}  // namespace

int square_mod(u64* w, int d, PolyMod P) {
  if (d < 0) return d;
  const u64 p = P.M.p;
  auto coef = [w, d, p](long k, Acc& acc) {
    const long i = k > d ? k - d : 0;
    dot_rev_add(acc, w + i, w + (k - i), (k - i - i + 1) / 2, p);
    acc_double(acc);
    acc_fold(acc, p);
    if ((k & 1) == 0) {
      const u64 m = w[k >> 1];
      acc_add(acc, m, m);
      acc_fold(acc, p);
    }
  };
  if (2L * d < P.dm) return sqr_trimmed(w, w, d, P.M);  // nothing to reduce
  return fused_reduce(w, 2L * d, P, coef);
}

int mul_mod(const u64* a, int da, u64* w, int d, PolyMod P) {
  if (da < 0 || d < 0) return -1;
  const u64 p = P.M.p;
  auto coef = [a, da, w, d, p](long k, Acc& acc) {
    const long lo = k > d ? k - d : 0;
    const long hi = k < da ? k : da;
    dot_rev_add(acc, a + lo, w + (k - lo), hi - lo + 1, p);
  };
  const long e = static_cast<long>(da) + d;
  if (e < P.dm) return mul_trimmed(a, w, w, da, d, P.M);  // nothing to reduce
  return fused_reduce(w, e, P, coef);
}

int powmod(u64* A, long n, const u64* m, int dA, int dM, u64* R, u64* W, field::Mod M) {
  const PolyMod mod = polymod_prepare(m, dM, M);
  if (dA >= dM) dA = divrem_inplace(A, dA, mod);
  if (n < 0 || n == 1 || dA < 0) {
    copy(A, dA, R);
    return dA;
  }
  // dM >= 1 from here: a base of degree >= 0 below dM.
  const int t = 63 - field::clz(static_cast<u64>(n));
  copy(A, dA, W);
  int d = dA;
  PowerModulus P(mod);
  for (int k = t - 1; k >= 0 && d >= 0; --k) {
    d = P.square(W, d);
    if ((n >> k) & 1)
      d = P.pays(static_cast<long>(dA) + d) ? P.mul(A, dA, W, d) : mul_mod(A, dA, W, d, mod);
  }
  copy(W, d, R);
  return d;
}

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
  return poly::powmod(as_u64(A), n, as_u64(M), dA, dM, as_u64(R), as_u64(W),
                      field::mod_prepare(static_cast<u64>(p)));
}

}  // extern "C"
