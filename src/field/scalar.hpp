// Field scalars for any word (field/scalar.cpp): the products, inverses and
// draws whose exported forms take operands outside [0, p) or a modulus
// without a handle.
#pragma once

#include "field/mod.hpp"

namespace gcd6::field {

// (a * b) mod p for every a, b, by one hardware division (two when the high
// word of the product is p or more). Fatal: "division by zero" when p == 0.
u64 mul_any(u64 a, u64 b, u64 p);

// a^-1 mod p for signed a and p > 0 (the exported modinv64s), or 0 when a is
// not invertible; p == 0 gives 1 for a == 1, else 0.
i64 inv_any(i64 a, i64 p);

// The next draw of the generator (seed, mult) reduced mod p, as rand64s.
// Fatal: "division by zero" when p == 0, after the state has advanced.
i64 rand(i64 p);

// a^n mod p as powmodP64s takes its operands: 1 for n <= 0, a negative a
// raised by p first, a itself for n = 1, else pow(a, n, M). Inline: a short
// power would feel a call that copies the handle.
[[gnu::always_inline]] inline i64 pow_signed(i64 a, i64 n, Mod M) {
  if (n == 0) return 1;
  if (a < 0) a += static_cast<i64>(M.p);
  if (n == 1) return a;
  if (n < 0) return 1;
  return static_cast<i64>(pow(static_cast<u64>(a), static_cast<u64>(n), M));
}

}  // namespace gcd6::field
