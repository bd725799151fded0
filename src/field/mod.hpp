// The modulus handle of the internal code: p with its one-word reciprocal
// record, built once and passed by value, and the field operations on it.
//
// Defaults: p < 2^63, p != 0; operands in [0, p).
#pragma once

#include "field/field.hpp"
#include "field/inverse.hpp"

namespace gcd6::field {

struct Mod {
  u64 p;
  recip_t R;  // recip_of(p)
};

// The handle of p. Pre: 0 < p < 2^63.
inline Mod mod_prepare(u64 p) { return Mod{p, recip_of(p)}; }

inline u64 add(u64 a, u64 b, Mod M) { return addu(a, b, M.p); }
inline u64 sub(u64 a, u64 b, Mod M) { return subu(a, b, M.p); }
inline u64 neg(u64 a, Mod M) { return a == 0 ? 0 : M.p - a; }
inline u64 mul(u64 a, u64 b, Mod M) { return mulrec(a, b, M.R); }

// a^-1 mod p for a in [1, p) prime to p; 0 for a = 0.
inline u64 inv(u64 a, Mod M) { return inverse(a, M.p); }

// a^n mod p, n >= 0 (0^0 = 1).
inline u64 pow(u64 a, u64 n, Mod M) {
  u64 r = 1 % M.p;
  while (n != 0) {
    if (n & 1) r = mul(r, a, M);
    n >>= 1;
    if (n != 0) a = mul(a, a, M);
  }
  return r;
}

}  // namespace gcd6::field
