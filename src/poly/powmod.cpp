// Powers of a polynomial modulo another over Z/p: left-to-right square and
// multiply over the exponent's bits (sliding windows for a base of full size),
// each square or product reduced at once: by the classical fused steps below,
// or, for a modulus of degree from kPowModInverseMin on, by the inverse of its
// reversal (poly/polymod.hpp), prepared once and reused by every step.
#include "poly/powmod.hpp"

#include "base/scratch.hpp"
#include "poly/basic.hpp"
#include "poly/div.hpp"
#include "poly/dot.hpp"
#include "poly/mul.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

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

namespace {

// w := a w mod P by whichever product pays (a's degree may be small).
// Two long factors with a short quotient take the fast product and the
// classical division, whose cost follows the quotient; the fused classical
// step would cost da d products.
int mul_step(PowerModulus& P, const u64* a, int da, u64* w, int d) {
  if (da < 0 || d < 0) return -1;
  const long e = static_cast<long>(da) + d;
  if (P.pays(e)) return P.mul(a, da, w, d);
  const PolyMod& m = P.modulus();
  if ((da < d ? da : d) >= kPowModInverseMinQuotient && e >= m.dm)
    return divrem_inplace(w, mul_trimmed(a, w, w, da, d, m.M), m);
  return mul_mod(a, da, w, d, m);
}

// Bits k of the sliding window for an exponent of `bits` bits and a base of
// degree da modulo a polynomial of degree dm; 1 for the binary method. The
// window costs 2^(k-1) products for the odd powers and saves about
// bits / 2 - bits / (k + 1) products: it pays for a base of full size (a base
// of low degree multiplies in time linear in dm) and long exponents.
int window_bits(int bits, int da, int dm) {
  if (dm < kPowModWindowMinDegree || 2L * da < dm) return 1;
  return bits >= kPowModWindow3Bits ? 3 : bits >= kPowModWindow2Bits ? 2 : 1;
}

// w = a^n mod P by left-to-right sliding windows of k >= 2 bits: the odd powers
// a, a^3, ..., a^(2^k - 1) are formed first (in one block of 2^(k-1) dm words,
// freed before return), then each window of bits ending in a 1 costs its
// squares and one product. Pre: n >= 2; 0 <= da < dm. Room: w holds 2 dm - 1
// words. Returns the degree of the result, or -2 (nothing computed) when the
// block cannot be had.
int power_window(const u64* a, int da, u64 n, int k, u64* w, PowerModulus& P) {
  const long dm = P.modulus().dm;
  const int odd = 1 << (k - 1);
  Scratch mem(odd * dm, std::nothrow);
  u64* block = mem.data();
  if (block == nullptr) return -2;
  const u64* pw[1 << 3];
  int dp[1 << 3];
  pw[0] = a;
  dp[0] = da;
  u64* a2 = block;  // a^2, then the odd powers in the slots after it
  copy(a, da, w);
  const int d2 = P.square(w, da);
  copy(w, d2, a2);
  for (int j = 1; j < odd; ++j) {
    u64* slot = block + j * dm;
    copy(a2, d2, w);
    dp[j] = mul_step(P, pw[j - 1], dp[j - 1], w, d2);
    copy(w, dp[j], slot);
    pw[j] = slot;
  }
  int d = -2;  // w is empty until the first window
  for (int i = 63 - field::clz(n); i >= 0 && d != -1;) {
    if (((n >> i) & 1) == 0) {
      d = P.square(w, d);
      --i;
      continue;
    }
    int j = i - k + 1 > 0 ? i - k + 1 : 0;
    while (((n >> j) & 1) == 0) ++j;
    const int u = static_cast<int>((n >> j) & ((u64{1} << (i - j + 1)) - 1));
    if (d == -2) {
      copy(pw[u >> 1], dp[u >> 1], w);
      d = dp[u >> 1];
    } else {
      for (int s = j; s <= i; ++s) d = P.square(w, d);
      d = mul_step(P, pw[u >> 1], dp[u >> 1], w, d);
    }
    i = j - 1;
  }
  return d;
}

}  // namespace

int powmod(u64* A, long n, const u64* m, int dA, int dM, u64* R, u64* W, field::Mod M) {
  const PolyMod mod = polymod_prepare(m, dM, M);
  if (dA >= dM) dA = divrem_inplace(A, dA, mod);
  if (n < 0 || n == 1 || dA < 0) {
    copy(A, dA, R);
    return dA;
  }
  // dM >= 1 from here: a base of degree >= 0 below dM.
  const int t = 63 - field::clz(static_cast<u64>(n));
  PowerModulus P(mod);
  const int k = window_bits(t + 1, dA, dM);
  int d = k > 1 ? power_window(A, dA, static_cast<u64>(n), k, W, P) : -2;
  if (d == -2) {
    // The binary method: below the window's crossover, or without its block.
    copy(A, dA, W);
    d = dA;
    for (int b = t - 1; b >= 0 && d >= 0; --b) {
      d = P.square(W, d);
      if ((n >> b) & 1) d = mul_step(P, A, dA, W, d);
    }
  }
  copy(W, d, R);
  return d;
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

// The current power lives in W: each square or product is formed in place and
// reduced, so only the final remainder is copied into R. From degree
// kPowModInverseMin on the reductions go by the inverse of rev(M)
// (PowerModulus, on the transforms from their crossover); for a base of degree at least dM / 2 and
// dM >= kPowModWindowMinDegree, sliding windows of 2 or 3 bits.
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
