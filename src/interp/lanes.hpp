// Powers of a few field elements in lockstep, for the interpolation code's
// loops over independent values (the Vandermonde denominators, the root
// classes): B chains of dependent products overlap. And many divisions by
// one inversion.
#pragma once

#include "field/mod.hpp"

namespace gcd6::interp {

// w[j] := w[j]^s for j < B, s >= 1.
template <int B>
inline void pow_lanes(u64* w, u64 s, field::Mod M) {
  u64 r[B], b[B];
  for (int j = 0; j < B; ++j) {
    r[j] = 1;
    b[j] = w[j];
  }
  for (;;) {
    if (s & 1)
      for (int j = 0; j < B; ++j) r[j] = field::mul(r[j], b[j], M);
    s >>= 1;
    if (!s) break;
    for (int j = 0; j < B; ++j) b[j] = field::mul(b[j], b[j], M);
  }
  for (int j = 0; j < B; ++j) w[j] = r[j];
}

// w[j] := w[j]^s in Montgomery's form (field/mod.hpp) for j < B, s >= 1, from
// the top bit down: for the long exponents of the root classes, where a
// Montgomery product has the shorter chain. Pre: M.pinv != 0.
template <int B>
inline void pow_lanes_redc(u64* w, u64 s, field::Mod M) {
  u64 b[B], r[B];
  for (int j = 0; j < B; ++j) r[j] = b[j] = w[j];
  for (int bit = 62 - field::clz(s); bit >= 0; --bit) {
    for (int j = 0; j < B; ++j) r[j] = field::mul_redc(r[j], r[j], M);
    if ((s >> bit) & 1)
      for (int j = 0; j < B; ++j) r[j] = field::mul_redc(r[j], b[j], M);
  }
  for (int j = 0; j < B; ++j) w[j] = r[j];
}

// c[j] = num[j] / den[j] for j < n, 0 where den[j] is 0, with one inversion
// for all of them (pre: n words of running products). c may be num.
inline void divide_batch(u64* c, const u64* num, const u64* den, int n, u64* pre, field::Mod M) {
  u64 run = 1;
  for (int j = 0; j < n; ++j) {
    pre[j] = run;
    if (den[j] != 0) run = field::mul(run, den[j], M);
  }
  u64 ir = field::inv(run, M);
  for (int j = n - 1; j >= 0; --j) {
    if (den[j] == 0) {
      c[j] = 0;
      continue;
    }
    const u64 dinv = field::mul(ir, pre[j], M);
    ir = field::mul(ir, den[j], M);
    c[j] = field::mul(num[j], dinv, M);
  }
}

}  // namespace gcd6::interp
