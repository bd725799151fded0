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
// R is the one-word record of p (field::recip_of(p)). Nothing here allocates,
// prints or writes memory other than the accumulator passed by reference.
// The folds compile to conditional moves at -O2 (checked with objdump on
// bench_poly and libgcd6.so); keep them branch-free when editing.
#pragma once

#include "field/field.hpp"

namespace gcd6::poly {

// Two-word accumulator, value hi*2^64 + lo.
struct Acc {
  u64 hi = 0;
  u64 lo = 0;
};

// acc += x * y, exactly (the carry out of lo enters hi).
// Pre: acc.hi + floor(x*y / 2^64) + 1 <= 2^64 - 1 (true when acc.hi < 2p - c).
inline void acc_add(Acc& acc, u64 x, u64 y) {
  const u128 t = static_cast<u128>(x) * y;
  const u128 s = ((static_cast<u128>(acc.hi) << 64) | acc.lo) + t;
  acc.hi = static_cast<u64>(s >> 64);
  acc.lo = static_cast<u64>(s);
}

// If acc.hi >= p, subtract p from it. Branch-free.
// Pre: acc.hi < 2p. Post: acc.hi < p; residue mod p unchanged.
inline void acc_fold(Acc& acc, u64 p) {
  const u64 t = acc.hi - p;
  acc.hi = acc.hi >= p ? t : acc.hi;
}

// acc += acc (the doubling of the square's cross products).
// Pre: acc.hi < p. Post: acc.hi < 2p.
inline void acc_double(Acc& acc) {
  acc.hi = (acc.hi << 1) | (acc.lo >> 63);
  acc.lo <<= 1;
}

// (hi*2^64 + lo) mod p by the record R of p: the two-word division by an
// invariant divisor, written with multiplications and conditional moves only.
// Pre: hi < p; R = recip_of(p), p < 2^63. Returns a value in [0, p).
inline u64 rem2(u64 hi, u64 lo, const recip_t& R) {
  const u64 s = R.shift;  // 1..63
  const u64 u1 = (hi << s) | (lo >> (64 - s));
  const u64 u0 = lo << s;
  const u128 q = static_cast<u128>(R.v) * u1 + (static_cast<u128>(u1 + 1) << 64) + u0;
  const u64 q1 = static_cast<u64>(q >> 64);
  const u64 q0 = static_cast<u64>(q);
  u64 r = u0 - q1 * R.d0;
  r = (r > q0) ? r + R.d0 : r;
  r = (r >= R.d0) ? r - R.d0 : r;
  return r >> s;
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

// (sum over t in [0, n) of x[t] * y[-t]) mod p, in [0, p); 0 when n <= 0.
inline u64 dot_rev(const long* x, const long* y, long n, u64 p, const recip_t& R) {
  Acc acc;
  dot_rev_add(acc, x, y, n, p);
  return acc_mod(acc, R);
}

}  // namespace gcd6::poly
