// The delayed-reduction dot product: the one kernel behind the product, the
// square, the division and the GCD steps of the polynomial layer, and behind
// the root finder, Berlekamp-Massey and the Vandermonde solve built on them.
//
// A sum of products x_1*y_1 + ... + x_m*y_m of field elements is accumulated
// exactly in two words (hi, lo), value hi*2^64 + lo. Each product is below
// 2^126, so it raises hi by at most c = floor((p-1)^2 / 2^64) + 1 <= p/2.
// Folding (if hi >= p then hi -= p) changes the value by a multiple of p*2^64
// and keeps the residue. One fold per two products keeps hi < p after every
// fold and hi < 2p < 2^64 everywhere, and one two-word reduction per result
// replaces a division per product.
//
// Defaults: p < 2^63; x and y coefficients in [0, p); M the handle of p.
// Nothing here allocates, prints or writes memory other than the accumulator
// passed by reference. The products, carries and folds are the word
// primitives of field/word.hpp: every correction is a conditional move or a
// mask whatever the optimisation level.
//
// Use: an Acc starts at zero; acc_add and acc_fold (one fold per two products,
// or dot_rev_add / dot2_rev_add for whole runs) build the sum; acc_mod gives
// the residue.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// Two-word accumulator, value hi*2^64 + lo.
struct Acc {
  u64 hi = 0;
  u64 lo = 0;
};

// acc += x * y, exactly (the carry out of lo enters hi).
// Pre: acc.hi + floor(x*y / 2^64) + 1 < 2^64; with x, y < p that holds for
// every acc.hi < p + c, the most a fold-per-two-products schedule leaves.
// The words go through locals: g++ 12 otherwise keeps them in memory across
// the dot-product loops, a store-to-load delay on every product.
inline void acc_add(Acc& acc, u64 x, u64 y) {
  u64 lo = acc.lo, hi = acc.hi;
  field::mul_add(hi, lo, x, y);
  acc.lo = lo;
  acc.hi = hi;
}

// If acc.hi >= p, subtract p from it, by a conditional move.
// Pre: acc.hi < 2p. Post: acc.hi < p; residue mod p unchanged.
inline void acc_fold(Acc& acc, u64 p) { acc.hi = field::csub(acc.hi, p); }

// acc += acc (the doubling of the square's cross products).
// Pre: acc.hi < p. Post: acc.hi < 2p.
inline void acc_double(Acc& acc) {
  acc.hi = (acc.hi << 1) | (acc.lo >> 63);
  acc.lo <<= 1;
}

// acc += a for one word a, exactly. Pre: acc.hi < 2^64 - 1 (true for acc.hi < 2p).
inline void acc_add_word(Acc& acc, u64 a) {
  const u128 t = static_cast<u128>(acc.lo) + a;
  acc.lo = static_cast<u64>(t);
  acc.hi += static_cast<u64>(t >> 64);
}

// The residue of an accumulator. Pre: acc.hi < p. Returns a value in [0, p).
inline u64 acc_mod(const Acc& acc, field::Mod M) { return field::reduce(acc.hi, acc.lo, M); }

// acc += sum over t in [0, n) of x[t] * y[t], both read forwards.
// Pre: acc.hi < p; n >= 0 (n <= 0 adds nothing); x[0..n-1], y[0..n-1] readable.
// Post: acc.hi < p.
template <class W>
inline void dot_add(Acc& acc, const W* x, const W* y, long n, u64 p) {
  long t = 0;
  for (; t + 1 < n; t += 2) {
    acc_add(acc, static_cast<u64>(x[t]), static_cast<u64>(y[t]));
    acc_fold(acc, p);
    acc_add(acc, static_cast<u64>(x[t + 1]), static_cast<u64>(y[t + 1]));
  }
  if (t < n) acc_add(acc, static_cast<u64>(x[t]), static_cast<u64>(y[t]));
  acc_fold(acc, p);
}

// acc += sum over t in [0, n) of x[t] * y[-t]: x read forwards, y backwards
// from y[0], the shape of every convolution coefficient.
// Pre: acc.hi < p; n >= 0 (n <= 0 adds nothing); x[0..n-1], y[-(n-1)..0] readable.
// Post: acc.hi < p.
// W is long (the exported arrays) or u64 (the interpolation code's view of them).
template <class W>
inline void dot_rev_add(Acc& acc, const W* x, const W* y, long n, u64 p) {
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
template <class W>
inline void dot2_rev_add(Acc& acc0, Acc& acc1, const W* x, const W* y, long n, u64 p) {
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
template <class W>
inline u64 dot_rev(const W* x, const W* y, long n, field::Mod M) {
  Acc acc;
  dot_rev_add(acc, x, y, n, M.p);
  return acc_mod(acc, M);
}

}  // namespace gcd6::poly
