// Inverse modulo a word-size prime for the inner loops of the polynomial GCDs.
//
// Defaults: p < 2^63; 0 <= a < p.
#pragma once

#include "field/field.hpp"

namespace gcd6::field {

// a^-1 mod p, or 0 when gcd(a, p) != 1: the value modinv64s(a, p) returns.
// Pre:     p > 1, 0 <= a < p.
// Returns: the inverse in [0, p), or 0.
// The extended Euclidean algorithm on (p, a) in unsigned words, tracking the
// cofactor of a only and stopping at remainder 1, one step before the plain
// algorithm does. (Shortcuts for small quotients lose more to mispredicted
// branches than they save in divisions on the machines we measured.)
inline u64 inverse(u64 a, u64 p) {
  u64 r0 = p, r1 = a;
  i64 s0 = 0, s1 = 1;  // s0 * a = r0 and s1 * a = r1 (mod p)
  while (r1 > 1) {
    const u64 q = r0 / r1;
    const u64 r = r0 - q * r1;
    const i64 s = s0 - static_cast<i64>(q) * s1;
    r0 = r1;
    r1 = r;
    s0 = s1;
    s1 = s;
  }
  if (r1 == 0) return 0;
  return static_cast<u64>(s1 < 0 ? s1 + static_cast<i64>(p) : s1);
}

}  // namespace gcd6::field
