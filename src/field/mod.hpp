// The field vocabulary: the modulus handle Mod, built once by mod_prepare and
// passed by value, and one function per operation on elements of Z/p:
//   add sub neg mul inv pow           the field operations
//   reduce, reduce_shifted            a two-word value mod p
//   shoup_prepare / mul_shoup         products by a fixed factor (Shoup)
//   to_redc / mul_redc / from_redc    Montgomery's form, for odd p
// Every layer calls these; none defines its own.
//
// Defaults: 0 < p < 2^63; operands in [0, p) unless a function says otherwise.
#pragma once

#include "field/tuning.hpp"
#include "field/word.hpp"

namespace gcd6::field {

// ---- The reciprocal record -------------------------------------------------
// A divisor d is kept normalised, d0 = d << shift with the top bit set, with
// v = floor((2^128 - 1) / d0) - 2^64: a two-word value is then divided by two
// products and two corrections, no division. The record is the exported
// recip_t, so that the host can hold it.

// The record of a one-word divisor d != 0 (any d < 2^64). The reciprocal word
// costs one division: ~d0*2^64 + 2^64-1 has a high word below d0.
inline recip_t recip_of(u64 d) {
  const u64 s = static_cast<u64>(clz(d));
  const u64 dn = d << s;
  u64 r;
  const u64 v = div_2by1(~dn, ~u64{0}, dn, r);
  return recip_t{s, v, dn, dn};
}

namespace detail {

// Remainder of a normalised two-word value (u1*2^64 + u0) by R.d0, still
// shifted. Pre: u1 < R.d0. Returns r < R.d0.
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

// Quotient of a normalised two-word value (u1*2^64 + u0) by R.d0; r receives
// the remainder, below R.d0. Pre: u1 < R.d0. The corrections are rare, so
// they are branches.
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

// p^-1 mod 2^64 for odd p by Newton's iteration (each step doubles the
// correct bits, (3p)^2 being right to 5); 0 for even p, which has none.
inline u64 inverse_word(u64 p) {
  if ((p & 1) == 0) return 0;
  u64 x = (3 * p) ^ 2;
  for (int i = 0; i < 4; ++i) x *= 2 - p * x;
  return x;
}

// a^-1 mod p, or 0 when gcd(a, p) != 1, by the extended Euclidean algorithm
// on (p, a) in unsigned words, tracking the cofactor of a only and stopping at
// remainder 1, one step before the plain algorithm does. The route for even p.
// Pre: p > 1, 0 <= a < p.
inline u64 inverse_euclid(u64 a, u64 p) {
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

// a^-1 mod p, or 0 when gcd(a, p) != 1. Pre: 1 < p < 2^63, 0 <= a < p; pinv
// is p^-1 mod 2^64 for odd p, or 0 to have it computed here.
//
// For odd p, the binary algorithm on (p, a) with the twos taken out of each
// difference at once: the pairs (u, cu) and (v, cv) keep a cv = v 2^k and
// a cu = -u 2^k (mod p) and u cv + v cu = p, so both cofactors stay below p;
// when u = v = 1, a^-1 = cv 2^-k, and the factor 2^-k costs two Montgomery
// halvings of at most 63 bits each (k < 127). About 44 cheap steps for a
// 63-bit p against 37 divisions for Euclid's: in a dependent chain on Zen 5,
// 71 ns against 136 at 63 bits, 42 against 72 at 32, 31 against 49 at 20
// per step of the chain (bench/field.cpp inv, taskset -c 6).
inline u64 inverse(u64 a, u64 p, u64 pinv = 0) {
  if ((p & 1) == 0) return inverse_euclid(a, p);
  if (a == 0) return 0;
  const unsigned t0 = static_cast<unsigned>(__builtin_ctzll(a));
  u64 u = p, v = a >> t0, cu = 0, cv = 1, swaps = 0;
  unsigned k = t0;
  while (u != v) k += binary_step(u, v, cu, cv, swaps);
  if (u != 1) return 0;
  u64 x = (swaps & 1) != 0 ? cu : cv;  // the cofactor whose pair started as (a, 1)
  if (pinv == 0) pinv = inverse_word(p);
  while (k > 0) {  // x := x 2^-s mod p: x + m p vanishes mod 2^s for m = -x p^-1
    const unsigned s = k < 63 ? k : 63;
    const u64 mask = (u64{1} << s) - 1;
    const u64 m = (u64{0} - x * pinv) & mask;
    x = csub(static_cast<u64>((static_cast<u128>(m) * p + x) >> s), p);
    k -= s;
  }
  return x;
}

}  // namespace detail

// ---- The handle ------------------------------------------------------------

struct Mod {
  u64 p;
  recip_t R;  // recip_of(p)
  u64 pinv;   // p^-1 mod 2^64 (Montgomery's word) once redc_prepare gave it for
              // an odd p, else 0: the paths that would use Montgomery's form
              // then take the reciprocal or Shoup's product, with the same values
};

// The handle of p, without Montgomery's word. Pre: p < 2^63.
// Fatal: "division by zero" when p == 0.
inline Mod mod_prepare(u64 p) {
  if (__builtin_expect(p == 0, 0)) fatal("division by zero");
  return Mod{p, recip_of(p), 0};
}

// The handle of p from the record R = recip_of(p) a caller already holds
// (the exported functions that take one), without a division.
inline Mod mod_prepare(u64 p, const recip_t& R) { return Mod{p, R, 0}; }

// M with Montgomery's word, for the callers that repay it (long powers, the
// scaled Euclid passes): a chain of eight products, which a short call would
// feel, so the plain handle goes without.
inline Mod redc_prepare(Mod M) {
  M.pinv = detail::inverse_word(M.p);
  return M;
}

// M with Montgomery's word when `wanted`, else M unchanged.
inline Mod redc_prepare(Mod M, bool wanted) { return wanted ? redc_prepare(M) : M; }

// ---- Field operations ------------------------------------------------------
// add, sub and neg (and Shoup's product below) need p only, and take it alone
// where a caller has no handle.

inline u64 add(u64 a, u64 b, u64 p) {
  const u64 t = a + b - p;
  return t + (p & static_cast<u64>(static_cast<i64>(t) >> 63));
}
inline u64 sub(u64 a, u64 b, u64 p) {
  const u64 t = a - b;
  return t + (p & static_cast<u64>(static_cast<i64>(t) >> 63));
}
inline u64 neg(u64 a, u64 p) { return a == 0 ? 0 : p - a; }
inline u64 add(u64 a, u64 b, Mod M) { return add(a, b, M.p); }
inline u64 sub(u64 a, u64 b, Mod M) { return sub(a, b, M.p); }
inline u64 neg(u64 a, Mod M) { return neg(a, M.p); }

// (u >> R.shift) mod d for a two-word u = hi*2^64 + lo that is already
// shifted left by R.shift (a sum of products whose factors were shifted once):
// the reciprocal reduction without its own shift. Pre: u < d0 * 2^64.
inline u64 reduce_shifted(u64 hi, u64 lo, const recip_t& R) {
  return detail::rem_normalised(hi, lo, R) >> R.shift;
}

// (a * b) mod d by the record R of any divisor d != 0. Pre: b < d; then any
// a < 2^64. Two 64x64->128 products, one low product, two corrections.
inline u64 mul(u64 a, u64 b, const recip_t& R) {
  const u128 u = static_cast<u128>(a) * (b << R.shift);
  return reduce_shifted(static_cast<u64>(u >> 64), static_cast<u64>(u), R);
}
inline u64 mul(u64 a, u64 b, Mod M) { return mul(a, b, M.R); }

// (hi*2^64 + lo) mod p. Pre: hi < p. Returns a value in [0, p).
inline u64 reduce(u64 hi, u64 lo, Mod M) {
  const u64 s = M.R.shift;  // 1..63
  return detail::rem_normalised((hi << s) | (lo >> (64 - s)), lo << s, M.R) >> s;
}

// Quotient of hi*2^64 + lo by the divisor d of a one-word record (any d != 0);
// r receives the remainder. Pre: hi < d.
inline u64 divrem(u64 hi, u64 lo, const recip_t& R, u64& r) {
  const u64 s = R.shift;
  const u64 u1 = s ? (hi << s) | (lo >> (64 - s)) : hi;
  const u64 q = detail::divrem_normalised(u1, lo << s, R, r);
  r >>= s;
  return q;
}

// a^-1 mod p for a in [1, p) prime to p; 0 for a = 0 (or a not prime to p).
inline u64 inv(u64 a, Mod M) { return detail::inverse(a, M.p, M.pinv); }

// ---- Shoup's product by a fixed factor ---------------------------------------
// The factor w carries its scaled quotient wq = floor(w * 2^64 / p), so each
// product costs one high product, two low products and one conditional move.

struct Shoup {
  u64 w;   // the factor
  u64 wq;  // floor(w * 2^64 / p)
};

// The record of the factor w, by the reciprocal record (no division).
inline Shoup shoup_prepare(u64 w, Mod M) {
  u64 r;
  return Shoup{w, detail::divrem_normalised(w << M.R.shift, 0, M.R, r)};
}

// The same record by one hardware division, for a caller that has p alone
// (a single Horner pass repays no reciprocal record).
inline Shoup shoup_prepare(u64 w, u64 p) {
  u64 r;
  return Shoup{w, div_2by1(w, 0, p, r)};
}

// (a * f.w) mod p, in [0, p), for any a < 2^64. The estimated quotient
// floor(a * wq / 2^64) is the true one or one less, so a*w - q*p lies in [0, 2p).
inline u64 mul_shoup(u64 a, Shoup f, u64 p) {
  const u64 q = static_cast<u64>((static_cast<u128>(a) * f.wq) >> 64);
  return csub(a * f.w - q * p, p);
}
inline u64 mul_shoup(u64 a, Shoup f, Mod M) { return mul_shoup(a, f, M.p); }

// ---- Montgomery's form, for odd p --------------------------------------------
// x stands for x 2^64 mod p. Pre for all: M.pinv != 0 (redc_prepare, p odd).

// (hi*2^64 + lo) 2^-64 mod p. Pre: hi < p. lo - k p vanishes mod 2^64 for
// k = lo p^-1, so the value is hi minus the high word of k p, corrected once.
inline u64 redc(u64 hi, u64 lo, Mod M) {
  const u64 k = lo * M.pinv;
  const u64 h = static_cast<u64>((static_cast<u128>(k) * M.p) >> 64);
  const u64 r = hi - h;
  return hi < h ? r + M.p : r;
}

inline u64 to_redc(u64 a, Mod M) { return reduce(a, 0, M); }
inline u64 from_redc(u64 a, Mod M) { return redc(0, a, M); }

// a b 2^-64 mod p: the product of two elements in Montgomery's form.
inline u64 mul_redc(u64 a, u64 b, Mod M) {
  const u128 t = static_cast<u128>(a) * b;
  return redc(static_cast<u64>(t >> 64), static_cast<u64>(t), M);
}

// ---- Powers --------------------------------------------------------------------

// a^n mod p, n >= 0 (a^0 = 1), by squaring from the low bits: reciprocal
// products, or for odd p and n >= kMontgomeryMinExponent Montgomery's. Always
// inlined: as a call it would copy the handle through memory, a fifth of a
// short power.
[[gnu::always_inline]] inline u64 pow(u64 a, u64 n, Mod M) {
  if (n >= static_cast<u64>(kMontgomeryMinExponent) && (M.p & 1) != 0) {
    if (M.pinv == 0) M = redc_prepare(M);
    u64 b = to_redc(a, M), r = to_redc(1, M);
    for (;;) {
      if (n & 1) r = mul_redc(r, b, M);
      n >>= 1;
      if (n == 0) return from_redc(r, M);
      b = mul_redc(b, b, M);
    }
  }
  u64 r = 1;
  for (;;) {
    if (n & 1) r = mul(r, a, M);
    n >>= 1;
    if (n == 0) return r;
    a = mul(a, a, M);
  }
}

}  // namespace gcd6::field
