// Powers of a few field elements in lockstep, for the interpolation code's
// loops over independent values (the Vandermonde denominators, the root
// classes): B chains of dependent products overlap.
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

}  // namespace gcd6::interp
