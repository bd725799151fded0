// Internal kernels of the wide-integer layer: the two-by-two-word product and
// the three-by-two division step by a two-word reciprocal record.
//
// Defaults: integers are arrays of 64-bit words, least significant first; a
// record R comes from recip2 (R.d1 has its top bit set).
#pragma once

#include "field/mod.hpp"

namespace gcd6::wide {

// Four-word product z = (x1:x0) * (y1:y0), exact. Reads every operand before
// it returns, so the caller may store z over its factors.
struct U256 {
  u64 w[4];
};

inline U256 mul_2x2(u64 x0, u64 x1, u64 y0, u64 y1) {
  const u128 p00 = static_cast<u128>(x0) * y0;
  const u128 p11 = static_cast<u128>(x1) * y1;
  const u128 p10 = static_cast<u128>(x1) * y0;
  const u128 p01 = static_cast<u128>(x0) * y1;
  // Middle column: high(p00) + low(p10) + low(p01), at most 3 * (2^64 - 1).
  const u128 mid = (p00 >> 64) + static_cast<u64>(p10) + static_cast<u64>(p01);
  // Upper columns: p11 + high(p10) + high(p01) + carry of mid; below 2^128
  // because the whole product is below 2^256.
  const u128 top = p11 + (p10 >> 64) + (p01 >> 64) + (mid >> 64);
  return U256{{static_cast<u64>(p00), static_cast<u64>(mid), static_cast<u64>(top),
               static_cast<u64>(top >> 64)}};
}

// Three-by-two step on a normalised numerator: divides (a2:a1:a0) by
// Dn = (d1:d0) with v = floor((2^192 - 1) / Dn) - 2^64.
// Pre:     d1 >= 2^63; (a2:a1) < Dn.
// Returns: the quotient word; *r1:*r0 gets the remainder, below Dn.
inline u64 div32_norm(u64 a2, u64 a1, u64 a0, u64 v, u64 d0, u64 d1, u64* r1, u64* r0) {
  const u128 q = static_cast<u128>(v) * a2 + ((static_cast<u128>(a2) << 64) | a1);
  u64 q1 = static_cast<u64>(q >> 64);
  const u64 q0 = static_cast<u64>(q);
  const u64 rr1 = a1 - q1 * d1;
  const u128 d = (static_cast<u128>(d1) << 64) | d0;
  u128 r = ((static_cast<u128>(rr1) << 64) | a0) - static_cast<u128>(d0) * q1 - d;
  q1 += 1;
  // Branch-free first correction: taken about half the time.
  const u64 m = static_cast<u64>(0) - static_cast<u64>(static_cast<u64>(r >> 64) >= q0);
  q1 += m;
  r += (static_cast<u128>(d1 & m) << 64) | (d0 & m);
  if (__builtin_expect(r >= d, 0)) {
    q1 += 1;
    r -= d;
  }
  *r1 = static_cast<u64>(r >> 64);
  *r0 = static_cast<u64>(r);
  return q1;
}

// The same step keeping only the remainder: (a2:a1:a0) mod Dn.
// Pre: as div32_norm.
inline u128 mod32_norm(u64 a2, u64 a1, u64 a0, u64 v, u64 d0, u64 d1) {
  const u128 q = static_cast<u128>(v) * a2 + ((static_cast<u128>(a2) << 64) | a1);
  const u64 q1 = static_cast<u64>(q >> 64);
  const u64 q0 = static_cast<u64>(q);
  const u64 rr1 = a1 - q1 * d1;
  const u128 d = (static_cast<u128>(d1) << 64) | d0;
  u128 r = ((static_cast<u128>(rr1) << 64) | a0) - static_cast<u128>(d0) * q1 - d;
  const u64 m = static_cast<u64>(0) - static_cast<u64>(static_cast<u64>(r >> 64) >= q0);
  r += (static_cast<u128>(d1 & m) << 64) | (d0 & m);
  if (__builtin_expect(r >= d, 0)) r -= d;
  return r;
}

// Long division of a four-word X by a two-word D != 0: Q = floor(X / D) mod 2^128
// and R = X mod D, exact for every X (the quotient's upper words are dropped).
// Room:  Q and R hold 2 words each. Alias: X and D are read before Q, R are
// written, so Q or R may overlap X or D.
// Fatal: "division by zero" when D = 0.
void div42(const u64* X, const u64* D, u64* Q, u64* R) noexcept;

}  // namespace gcd6::wide
