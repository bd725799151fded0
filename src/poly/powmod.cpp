// Powers of a polynomial modulo another over Z/p: left-to-right square and
// multiply over the exponent's bits (sliding windows for a base of full size),
// each square or product reduced at once: by the classical fused steps below,
// or, for a modulus of degree from kPowModInverseMin on, by the inverse of its
// reversal (poly/premod.hpp), prepared once and reused by every step.
#include <cstdlib>

#include "field/field.hpp"
#include "field/inverse.hpp"
#include "poly/dot.hpp"
#include "poly/premod.hpp"
#include "poly/steps.hpp"
#include "poly/trim.hpp"

namespace gcd6::poly {

namespace {

void copy_words(const long* a, int d, long* b) {
  for (int i = 0; i <= d; ++i) b[i] = a[i];
}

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

// w := a w mod M by whichever product pays (a's degree may be small).
int mul_step(PowerModulus& P, const long* a, int da, long* w, int d) {
  if (da < 0 || d < 0) return -1;
  return P.pays(da + d) ? P.mul(a, da, w, d) : mul_mod(a, da, w, d, P.modulus());
}

// Bits k of the sliding window for an exponent of `bits` bits and a base of
// degree da modulo a polynomial of degree dm; 1 for the binary method. The
// window costs 2^(k-1) products for the odd powers and saves about
// bits / 2 - bits / (k + 1) products: it pays for a base of full size (a base
// of low degree multiplies in time linear in dm) and long exponents.
int window_bits(int bits, int da, int dm) {
  if (dm < kPowModWindowMinDegree || 2 * da < dm) return 1;
  return bits >= kPowModWindow3Bits ? 3 : bits >= kPowModWindow2Bits ? 2 : 1;
}

// w = a^n mod M by left-to-right sliding windows of k >= 2 bits: the odd powers
// a, a^3, ..., a^(2^k - 1) are formed first (in one heap block of 2^(k-1) dm
// words, freed before return), then each window of bits ending in a 1 costs its
// squares and one product. Pre: n >= 2; 0 <= da < dm. Room: w holds 2 dm - 1
// words. Returns the degree of the result, or -2 (nothing computed) when the
// block cannot be had.
int power_window(const long* a, int da, u64 n, int k, long* w, PowerModulus& P) {
  const long dm = P.modulus().dm;
  const int odd = 1 << (k - 1);
  long* block = static_cast<long*>(std::malloc(static_cast<size_t>(odd * dm) * sizeof(long)));
  if (block == nullptr) return -2;
  const long* pw[1 << 3];
  int dp[1 << 3];
  pw[0] = a;
  dp[0] = da;
  long* a2 = block;  // a^2, then the odd powers in the slots after it
  copy_words(a, da, w);
  const int d2 = P.square(w, da);
  copy_words(w, d2, a2);
  for (int j = 1; j < odd; ++j) {
    long* slot = block + j * dm;
    copy_words(a2, d2, w);
    dp[j] = mul_step(P, pw[j - 1], dp[j - 1], w, d2);
    copy_words(w, dp[j], slot);
    pw[j] = slot;
  }
  int d = -2;  // w is empty until the first window
  for (int i = 63 - __builtin_clzll(n); i >= 0 && d != -1;) {
    if (((n >> i) & 1) == 0) {
      d = P.square(w, d);
      --i;
      continue;
    }
    int j = i - k + 1 > 0 ? i - k + 1 : 0;
    while (((n >> j) & 1) == 0) ++j;
    const int u = static_cast<int>((n >> j) & ((u64{1} << (i - j + 1)) - 1));
    if (d == -2) {
      copy_words(pw[u >> 1], dp[u >> 1], w);
      d = dp[u >> 1];
    } else {
      for (int s = j; s <= i; ++s) d = P.square(w, d);
      d = mul_step(P, pw[u >> 1], dp[u >> 1], w, d);
    }
    i = j - 1;
  }
  std::free(block);
  return d;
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
//          For a base of degree at least dM / 2 and dM >= kPowModWindowMinDegree,
//          sliding windows of 2 or 3 bits (poly/tuning.hpp) with their odd
//          powers in one more heap block of at most 4 dM words, freed before
//          return; without that block the binary method runs (same result).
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
  poly::PowerModulus P(mod);
  const int k = poly::window_bits(t + 1, dA, dM);
  int d = k > 1 ? poly::power_window(A, dA, static_cast<u64>(n), k, W, P) : -2;
  if (d == -2) {
    // The binary method: below the window's crossover, or without its block.
    polcopy64s(A, dA, W);
    d = dA;
    for (int b = t - 1; b >= 0 && d >= 0; --b) {
      d = P.square(W, d);
      if ((n >> b) & 1) d = poly::mul_step(P, A, dA, W, d);
    }
  }
  polcopy64s(W, d, R);
  return d;
}

}  // extern "C"
