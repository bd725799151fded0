// Shared pieces of the wide-integer tests: GMP mpn references, operand
// generators over every bit length, and replayable failure text.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "gcd6.h"
#include "support/testrand.hpp"

namespace gcd6::test::wide {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

static_assert(sizeof(mp_limb_t) == 8, "the references assume 64-bit limbs");

// "{0x.., 0x..}" of n words, least significant first.
inline std::string hex(const u64* w, int n) {
  std::ostringstream o;
  o << "{" << std::hex;
  for (int i = 0; i < n; ++i) o << (i ? ", " : "") << "0x" << w[i];
  o << "}";
  return o.str();
}
inline std::string hex(u128 x) {
  const u64 w[2] = {static_cast<u64>(x), static_cast<u64>(x >> 64)};
  return hex(w, 2);
}

inline u128 to128(const u64* w) { return (static_cast<u128>(w[1]) << 64) | w[0]; }

// Number of significant limbs of w[0..n-1], at least 1.
inline int limbs(const u64* w, int n) {
  while (n > 1 && w[n - 1] == 0) --n;
  return n;
}

// Four-word product by GMP.
inline void ref_mul(const u64* x, const u64* y, u64* z) {
  mp_limb_t a[2] = {x[0], x[1]}, b[2] = {y[0], y[1]}, p[4];
  mpn_mul_n(p, a, b, 2);
  for (int i = 0; i < 4; ++i) z[i] = p[i];
}

// Full quotient (up to four words) and remainder of X / D by GMP; D != 0.
inline void ref_divrem(const u64* X, const u64* D, u64* Q4, u64* R2) {
  const int dn = limbs(D, 2);
  mp_limb_t n[4] = {X[0], X[1], X[2], X[3]}, d[2] = {D[0], D[1]};
  mp_limb_t q[4] = {0, 0, 0, 0}, r[2] = {0, 0};
  mpn_tdiv_qr(q, r, 0, n, 4, d, dn);
  for (int i = 0; i < 4; ++i) Q4[i] = q[i];
  R2[0] = r[0];
  R2[1] = dn == 2 ? r[1] : 0;
}

// floor((2^192 - 1) / Dn) - 2^64 for a normalised Dn = (d1:d0), by GMP.
inline u64 ref_v(u64 d0, u64 d1) {
  mp_limb_t n[3] = {~0ULL, ~0ULL, ~0ULL}, d[2] = {d0, d1}, q[2], r[2];
  mpn_tdiv_qr(q, r, 0, n, 3, d, 2);
  return q[0];  // q[1] is 1: the 2^64 that v leaves out
}

// A value of exactly b bits, 1 <= b <= 128, in two words, biased towards
// runs of ones and zeros below the top bit.
inline u128 with_bits(Rng& g, int b) {
  u128 x;
  switch (g.below(6)) {
    case 0:
      x = ~u128{0};
      break;  // all ones below the top
    case 1:
      x = 0;
      break;  // a power of two
    case 2:
      x = g.below(4);
      break;  // the top bit and a tiny tail
    case 3:
      x = ~u128{0} - g.below(4);
      break;
    default:
      x = (static_cast<u128>(g.biased_word()) << 64) | g.biased_word();
  }
  if (b < 128) x &= (u128{1} << b) - 1;
  return x | (u128{1} << (b - 1));
}

// A random word, or an edge word.
inline u128 any128(Rng& g) { return (static_cast<u128>(g.biased_word()) << 64) | g.biased_word(); }

// A value below m, m > 0: edges 0, 1, m - 1, m / 2, or uniform-ish.
inline u128 below128(Rng& g, u128 m) {
  switch (g.below(6)) {
    case 0:
      return m - 1;
    case 1:
      return 0;
    case 2:
      return m > 1 ? 1 : 0;
    case 3:
      return m / 2;
    default:
      return any128(g) % m;
  }
}

// X = q * D + r as four words (no overflow for q < 2^128, r < D).
inline void compose(u128 q, u128 D, u128 r, u64* X) {
  const u64 qw[2] = {static_cast<u64>(q), static_cast<u64>(q >> 64)};
  const u64 dw[2] = {static_cast<u64>(D), static_cast<u64>(D >> 64)};
  ref_mul(qw, dw, X);
  mp_limb_t x[4] = {X[0], X[1], X[2], X[3]};
  const mp_limb_t rw[2] = {static_cast<u64>(r), static_cast<u64>(r >> 64)};
  mpn_add(x, x, 4, rw, 2);
  for (int i = 0; i < 4; ++i) X[i] = x[i];
}

}  // namespace gcd6::test::wide
