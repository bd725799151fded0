// The delayed-reduction dot product: the one kernel behind the product, the
// square, the division and the GCD steps of the polynomial layer.
//
// A sum of products x_1*y_1 + ... + x_m*y_m of field elements is accumulated
// exactly in two words (hi, lo), value hi*2^64 + lo. Each product is below
// 2^126, so it raises hi by at most c = floor((p-1)^2 / 2^64) + 1 <= p/2.
// Folding (if hi >= p then hi -= p) changes the value by a multiple of p*2^64
// and keeps the residue. One fold per two products keeps hi < p after every
// fold and hi < 2p < 2^64 everywhere, and one two-word reduction per result
// replaces a division per product.
//
// Defaults: p < 2^63 (so R.shift >= 1); x and y coefficients in [0, p);
// R is the one-word record of p (recip_prepare(p), equal to recip1(p)).
// Nothing here allocates, prints or writes memory other than the accumulator
// passed by reference. The products, carries and folds are written in inline
// assembly: g++ 12 otherwise keeps 128-bit sums in memory, and at -O3 it turned
// the folds into data-dependent branches; every correction here is a
// conditional move or a mask whatever the optimisation level.
//
// Use: an Acc starts at zero; acc_add and acc_fold (one fold per two products,
// or dot_rev_add / dot2_rev_add for whole runs) build the sum; acc_mod gives
// the residue.
#pragma once

#include "field/field.hpp"

namespace gcd6::poly {

// The one-word record of a divisor d != 0 (the same record as recip1), with
// its reciprocal word from one inline divq: the dividend ~dn*2^64 + 2^64-1
// has a high word below dn, so the quotient fits and no library call is made.
// Fatal: "division by zero" when d == 0 (d = 0 is passed on to recip1).
inline recip_t recip_prepare(u64 d) {
  if (__builtin_expect(d == 0, 0)) return recip1(d);
  const u64 s = static_cast<u64>(__builtin_clzll(d));
  const u64 dn = d << s;
  u64 v, r;
  asm("divq %[dn]" : "=a"(v), "=d"(r) : "a"(~u64{0}), "d"(~dn), [dn] "rm"(dn) : "cc");
  (void)r;
  return recip_t{s, v, dn, dn};
}

// Two-word accumulator, value hi*2^64 + lo.
struct Acc {
  u64 hi = 0;
  u64 lo = 0;
};

// acc += x * y, exactly (the carry out of lo enters hi).
// Pre: acc.hi + floor(x*y / 2^64) + 1 < 2^64; with x, y < p that holds for
// every acc.hi < p + c, the most a fold-per-two-products schedule leaves.
// Written as mul/add/adc: g++ 12 keeps a 128-bit sum in memory across the
// dot-product loops, which puts a store-to-load delay on every product.
inline void acc_add(Acc& acc, u64 x, u64 y) {
  u64 lo = acc.lo, hi = acc.hi, rdx;
  asm("mulq %[y]\n\t"
      "addq %%rax, %[lo]\n\t"
      "adcq %%rdx, %[hi]"
      : [lo] "+r"(lo), [hi] "+r"(hi), "+a"(x), "=d"(rdx)
      : [y] "rm"(y)
      : "cc");
  acc.lo = lo;
  acc.hi = hi;
}

// r - d when r >= d, else r, by a conditional move (never a branch, at any
// optimisation level). Any r, d.
inline u64 csub(u64 r, u64 d) {
  u64 t;
  asm("movq %[r], %[t]\n\t"
      "subq %[d], %[t]\n\t"
      "cmovaeq %[t], %[r]"
      : [r] "+r"(r), [t] "=&r"(t)
      : [d] "r"(d)
      : "cc");
  return r;
}

// If acc.hi >= p, subtract p from it, by a conditional move.
// Pre: acc.hi < 2p. Post: acc.hi < p; residue mod p unchanged.
inline void acc_fold(Acc& acc, u64 p) { acc.hi = csub(acc.hi, p); }

// acc += acc (the doubling of the square's cross products).
// Pre: acc.hi < p. Post: acc.hi < 2p.
inline void acc_double(Acc& acc) {
  acc.hi = (acc.hi << 1) | (acc.lo >> 63);
  acc.lo <<= 1;
}

// Remainder of a normalised two-word value (u1*2^64 + u0) by the normalised
// divisor R.d0, still shifted: the core of the reciprocal product, with both
// corrections as masks or conditional moves (no data-dependent branch).
// Pre: u1 < R.d0. Returns r < R.d0 with r == (u1*2^64 + u0) mod R.d0.
inline u64 rem_normalised(u64 u1, u64 u0, const recip_t& R) {
  const u128 m = static_cast<u128>(R.v) * u1;
  const u64 q0 = static_cast<u64>(m) + u0;
  const u64 q1 = static_cast<u64>(m >> 64) + u1 + 1 + static_cast<u64>(q0 < u0);
  u64 r = u0 - q1 * R.d0;
  r += R.d0 & (u64{0} - static_cast<u64>(r > q0));
  return csub(r, R.d0);
}

// (hi*2^64 + lo) mod p by the record R of p: the two-word division by an
// invariant divisor, written with multiplications and conditional moves only.
// Pre: hi < p; R = recip_of(p), p < 2^63. Returns a value in [0, p).
inline u64 rem2(u64 hi, u64 lo, const recip_t& R) {
  const u64 s = R.shift;  // 1..63
  return rem_normalised((hi << s) | (lo >> (64 - s)), lo << s, R) >> s;
}

// The reciprocal product (a * b) mod p with bs = b << R.shift prepared by the
// caller, branch-free. Pre: b < p (so bs < R.d0); any a < 2^64.
inline u64 mulrec_bf(u64 a, u64 bs, const recip_t& R) {
  const u128 u = static_cast<u128>(a) * bs;
  return rem_normalised(static_cast<u64>(u >> 64), static_cast<u64>(u), R) >> R.shift;
}

// The residue of an accumulator. Pre: acc.hi < p. Returns a value in [0, p).
inline u64 acc_mod(const Acc& acc, const recip_t& R) { return rem2(acc.hi, acc.lo, R); }

// acc += sum over t in [0, n) of x[t] * y[-t]: x read forwards, y backwards
// from y[0], the shape of every convolution coefficient.
// Pre: acc.hi < p; n >= 0 (n <= 0 adds nothing); x[0..n-1], y[-(n-1)..0] readable.
// Post: acc.hi < p.
inline void dot_rev_add(Acc& acc, const long* x, const long* y, long n, u64 p) {
  long t = 0;
  for (; t + 1 < n; t += 2) {
    acc_add(acc, static_cast<u64>(x[t]), static_cast<u64>(y[-t]));
    acc_fold(acc, p);
    acc_add(acc, static_cast<u64>(x[t + 1]), static_cast<u64>(y[-t - 1]));
  }
  if (t < n) acc_add(acc, static_cast<u64>(x[t]), static_cast<u64>(y[-t]));
  acc_fold(acc, p);
}

// Two neighbouring convolution coefficients in one pass, sharing the loads:
// acc0 += sum over t in [0, n) of x[t] * y[-t] and
// acc1 += sum over t in [0, n) of x[t] * y[-t-1].
// Pre: acc0.hi, acc1.hi < p; n >= 0; x[0..n-1], y[-n..0] readable.
// Post: acc0.hi, acc1.hi < p.
inline void dot2_rev_add(Acc& acc0, Acc& acc1, const long* x, const long* y, long n, u64 p) {
  if (n <= 0) return;
  u64 y0 = static_cast<u64>(y[0]);
  long t = 0;
  for (; t + 1 < n; t += 2) {
    const u64 x0 = static_cast<u64>(x[t]), x1 = static_cast<u64>(x[t + 1]);
    const u64 y1 = static_cast<u64>(y[-t - 1]), y2 = static_cast<u64>(y[-t - 2]);
    acc_add(acc0, x0, y0);
    acc_add(acc1, x0, y1);
    acc_fold(acc0, p);
    acc_fold(acc1, p);
    acc_add(acc0, x1, y1);
    acc_add(acc1, x1, y2);
    y0 = y2;
  }
  if (t < n) {
    const u64 x0 = static_cast<u64>(x[t]);
    acc_add(acc0, x0, y0);
    acc_add(acc1, x0, static_cast<u64>(y[-t - 1]));
  }
  acc_fold(acc0, p);
  acc_fold(acc1, p);
}

// (sum over t in [0, n) of x[t] * y[-t]) mod p, in [0, p); 0 when n <= 0.
inline u64 dot_rev(const long* x, const long* y, long n, u64 p, const recip_t& R) {
  Acc acc;
  dot_rev_add(acc, x, y, n, p);
  return acc_mod(acc, R);
}

}  // namespace gcd6::poly
