// Internal kernels of the field layer, shared by every subsystem.
//
// Defaults: p < 2^63; operands reduced mod p unless a function says otherwise.
#pragma once

#include <cstdint>

#include "gcd6.h"

namespace gcd6 {

using u64 = std::uint64_t;
using i64 = std::int64_t;
using u128 = unsigned __int128;

#if defined(GCD6_CHECKED)
#define GCD6_ASSERT(c) ((c) ? (void)0 : ::gcd6::assert_fail(#c, __FILE__, __LINE__))
#else
#define GCD6_ASSERT(c) ((void)0)
#endif

// Prints line and a newline to standard output and ends the process with exit(1).
[[noreturn]] void fatal(const char* line) noexcept;
[[noreturn]] void assert_fail(const char* cond, const char* file, int line) noexcept;

namespace field {

// (a + b) mod p without a branch. Pre: a, b in [0, p), p < 2^63.
inline i64 add(i64 a, i64 b, i64 p) {
  i64 t = static_cast<i64>(static_cast<u64>(a) + static_cast<u64>(b) - static_cast<u64>(p));
  return static_cast<i64>(static_cast<u64>(t) + (static_cast<u64>(p) & static_cast<u64>(t >> 63)));
}

// (a - b) mod p without a branch. Pre: a, b in [0, p).
inline i64 sub(i64 a, i64 b, i64 p) {
  i64 t = static_cast<i64>(static_cast<u64>(a) - static_cast<u64>(b));
  return static_cast<i64>(static_cast<u64>(t) + (static_cast<u64>(p) & static_cast<u64>(t >> 63)));
}

inline u64 addu(u64 a, u64 b, u64 p) {
  return static_cast<u64>(add(static_cast<i64>(a), static_cast<i64>(b), static_cast<i64>(p)));
}
inline u64 subu(u64 a, u64 b, u64 p) {
  return static_cast<u64>(sub(static_cast<i64>(a), static_cast<i64>(b), static_cast<i64>(p)));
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

// Remainder of a normalised two-word value (u1*2^64 + u0) by the normalised
// divisor R.d0, still shifted: the core of the reciprocal product.
// Pre: u1 < R.d0. Returns r < R.d0 with r == (u1*2^64 + u0) mod R.d0.
inline u64 rem_normalised(u64 u1, u64 u0, const recip_t& R) {
  const u128 m = static_cast<u128>(R.v) * u1;
  const u64 q0 = static_cast<u64>(m) + u0;
  const u64 q1 = static_cast<u64>(m >> 64) + u1 + 1 + static_cast<u64>(q0 < u0);
  u64 r = u0 - q1 * R.d0;
  // The first correction is taken 55 to 100 per cent of the time depending on
  // the divisor, so it is a mask; the second is rare, so it is a branch.
  r += R.d0 & (u64{0} - static_cast<u64>(r > q0));
  if (__builtin_expect(r >= R.d0, 0)) r -= R.d0;
  return r;
}

// Quotient and remainder of a normalised two-word value (u1*2^64 + u0) by the
// normalised divisor R.d0: the two-word division by the record.
// Pre: u1 < R.d0. Returns the quotient; r receives the remainder, below R.d0.
// The corrections are rare, so they are branches.
inline u64 divrem_normalised(u64 u1, u64 u0, const recip_t& R, u64& r) {
  const u128 q = static_cast<u128>(R.v) * u1 + (static_cast<u128>(u1 + 1) << 64) + u0;
  u64 q1 = static_cast<u64>(q >> 64);
  const u64 q0 = static_cast<u64>(q);
  r = u0 - q1 * R.d0;
  if (r > q0) {
    q1 -= 1;
    r += R.d0;
  }
  if (r >= R.d0) {
    q1 += 1;
    r -= R.d0;
  }
  return q1;
}

// Reciprocal product with a factor that the caller has already shifted:
// returns (a * b) mod d where bs = b << R.shift, for the record R of d.
// Pre: bs < 2^64 without overflow and a * b < d * 2^64 (true when b < d).
// Room/Alias/Scratch: none. Costs two 64x64->128 products, one low product
// and two corrections; no division.
inline u64 mulrec_shifted(u64 a, u64 bs, const recip_t& R) {
  const u128 u = static_cast<u128>(a) * bs;
  return rem_normalised(static_cast<u64>(u >> 64), static_cast<u64>(u), R) >> R.shift;
}

// Reciprocal product (a * b) mod d for the record R of d. Pre: b < d.
inline u64 mulrec(u64 a, u64 b, const recip_t& R) { return mulrec_shifted(a, b << R.shift, R); }

// Record of a one-word divisor d != 0. The reciprocal word comes from one
// inline divq: the dividend ~dn*2^64 + 2^64-1 has a high word below dn, so the
// quotient fits and no library division is called.
inline recip_t recip_of(u64 d) {
  const u64 s = static_cast<u64>(__builtin_clzll(d));
  const u64 dn = d << s;
  u64 v, r;
  asm("divq %[dn]" : "=a"(v), "=d"(r) : "a"(~u64{0}), "d"(~dn), [dn] "rm"(dn) : "cc");
  (void)r;
  return recip_t{s, v, dn, dn};
}

}  // namespace field
}  // namespace gcd6
