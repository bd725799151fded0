// Internal kernels of the interpolation toolkit: reduction of 128-bit sums by
// the reciprocal record, delayed-reduction accumulators, fixed-factor
// products, word inverses, and the dense-polynomial steps that root finding
// and Berlekamp-Massey run in their inner loops.
//
// Defaults: p an odd prime below 2^63 (p = 2 only where a function says so);
// coefficients in [0, p); degrees trimmed; arrays identical or disjoint.
#pragma once

#include <cstdint>

#include "field/field.hpp"

namespace gcd6::interp {

// The modulus with its reciprocal record, built once per call.
struct Mod {
  u64 p;
  recip_t R;
  explicit Mod(u64 q) : p(q), R(field::recip_of(q)) {}

  // (h * 2^64 + l) mod p. Pre: h < p.
  u64 reduce(u64 h, u64 l) const {
    const u64 s = R.shift;  // >= 1 because p < 2^63
    const u64 u1 = (h << s) | (l >> (64 - s));
    const u64 u0 = l << s;
    const u128 q = static_cast<u128>(R.v) * u1 + (static_cast<u128>(u1 + 1) << 64) + u0;
    const u64 q1 = static_cast<u64>(q >> 64);
    const u64 q0 = static_cast<u64>(q);
    u64 r = u0 - q1 * R.d0;
    // Both corrections by masks: as ternaries g++ 12 turns the first into a
    // branch that mispredicts on random data.
    r += R.d0 & (0 - static_cast<u64>(r > q0));
    r -= R.d0 & (0 - static_cast<u64>(r >= R.d0));
    return r >> s;
  }
  // x mod p for an accumulator whose high word is below 2p.
  u64 reduce(u128 x) const {
    u64 h = static_cast<u64>(x >> 64);
    h = h >= p ? h - p : h;
    return reduce(h, static_cast<u64>(x));
  }
  u64 mul(u64 a, u64 b) const { return reduce(static_cast<u128>(a) * b); }
  u64 add(u64 a, u64 b) const { return field::addu(a, b, p); }
  u64 sub(u64 a, u64 b) const { return field::subu(a, b, p); }
  u64 neg(u64 a) const { return a == 0 ? 0 : p - a; }
  // floor(w * 2^64 / p) for w < p: the precomputed word of a fixed factor w.
  u64 shoup(u64 w) const {
    const u64 s = R.shift;
    const u64 u1 = w << s;  // the dividend w * 2^64, normalised: (w << s, 0)
    const u128 q = static_cast<u128>(R.v) * u1 + (static_cast<u128>(u1 + 1) << 64);
    u64 q1 = static_cast<u64>(q >> 64);
    const u64 q0 = static_cast<u64>(q);
    u64 r = 0 - q1 * R.d0;
    if (r > q0) { --q1; r += R.d0; }
    if (r >= R.d0) { ++q1; }
    return q1;
  }
};

// Delayed-reduction accumulator: the high word is kept below 2p by one
// conditional subtraction per two products, done with a mask (as a branch it
// mispredicts about every other time on random data).
struct Acc {
  u64 lo = 0, hi = 0;
  void add(u64 a, u64 b) {
#if defined(__x86_64__)
    // mul, add, adc: what the C below should compile to, but g++ 12 spills.
    u64 d;
    asm("mulq %[b]\n\taddq %%rax, %[lo]\n\tadcq %%rdx, %[hi]"
        : [lo] "+r"(lo), [hi] "+r"(hi), "+a"(a), "=d"(d)
        : [b] "rm"(b)
        : "cc");
#else
    const u128 t = static_cast<u128>(a) * b + lo;
    lo = static_cast<u64>(t);
    hi += static_cast<u64>(t >> 64);
#endif
  }
  void add_word(u64 a) {
    const u128 t = static_cast<u128>(lo) + a;
    lo = static_cast<u64>(t);
    hi += static_cast<u64>(t >> 64);
  }
  void fold(u64 p) { hi -= p & (0 - static_cast<u64>(hi >= p)); }
  void dbl() {
    hi = (hi << 1) | (lo >> 63);
    lo <<= 1;
  }
  u128 v() const { return (static_cast<u128>(hi) << 64) | lo; }
};

// a * w mod p with ws = shoup(w). Any a < 2^64.
inline u64 mul_shoup(u64 a, u64 w, u64 ws, u64 p) {
  const u64 q = static_cast<u64>((static_cast<u128>(a) * ws) >> 64);
  u64 r = a * w - q * p;
  return r >= p ? r - p : r;
}

// a^-1 mod p for a in [1, p); 0 for a = 0.
inline u64 inv(u64 a, u64 p) {
  if (a == 0) return 0;
  u64 r0 = p, r1 = a;
  i64 s0 = 0, s1 = 1;
  while (r1 > 1) {
    u64 q = r0 / r1;
    u64 r = r0 - q * r1;
    i64 s = s0 - static_cast<i64>(q) * s1;
    r0 = r1;
    r1 = r;
    s0 = s1;
    s1 = s;
  }
  if (r1 == 0) return 0;  // not invertible
  return s1 < 0 ? static_cast<u64>(s1 + static_cast<i64>(p)) : static_cast<u64>(s1);
}

// a^n mod p by square-and-multiply, n >= 0.
inline u64 pow(u64 a, u64 n, const Mod& M) {
  u64 r = 1;
  while (n) {
    if (n & 1) r = M.mul(r, a);
    n >>= 1;
    if (n) a = M.mul(a, a);
  }
  return r;
}

// Degree after trimming from d.
inline int trim(const u64* a, int d) {
  while (d >= 0 && a[d] == 0) --d;
  return d;
}

// w[0..2d] = a^2, a of degree d >= 0; returns 2d (p prime: a[d]^2 != 0).
// w must not overlap a.
void sqr(const u64* a, int d, u64* w, const Mod& M);

// Reduces w (degree dw) modulo the monic f of degree df >= 1 in place: the
// remainder, trimmed, is returned; it lies in w[0..df-1]. Positions df..dw
// receive the quotient. Pre: dw <= 2 df - 2 or dw < df.
int rem_monic(u64* w, int dw, const u64* f, int df, const Mod& M);

// A <- A - (q1 x + q0) B in place, where deg A = dB + 1 and the two top
// coefficients cancel by construction: only A[0..dB-1] are formed. Returns the
// trimmed degree of the remainder.
int submul_step(u64* A, const u64* B, int dB, u64 q1, u64 q0, const Mod& M);

// T0 <- T0 - (q1 x + q0) T1 where only T0[0..e0] are meaningful; positions
// above e0 are treated as zero. Returns the trimmed degree.
int submul_ext(u64* T0, int e0, const u64* T1, int e1, u64 q1, u64 q0, const Mod& M);

// Division of w (degree dw) by b (degree db >= 0) whose leading coefficient
// has the inverse hinv: the quotient into w[db..dw], the remainder into
// w[0..db-1]; returns the trimmed remainder degree (dw when dw < db, w unchanged).
int divrem(u64* w, int dw, const u64* b, int db, u64 hinv, const Mod& M);

// T0 <- T0 - q T1, q of degree dq, where only T0[0..e0] are meaningful.
// Returns the trimmed degree. q and T1 must not overlap T0.
int submul_poly(u64* T0, int e0, const u64* q, int dq, const u64* T1, int e1, const Mod& M);

// Monic gcd of A (degree dA) and B (degree dB), both >= 0; left in A[0..g],
// g returned. Both arrays are overwritten.
int gcd(u64* A, int dA, u64* B, int dB, const Mod& M);

// Divides a (degree da) in place by the monic b (degree db <= da), writing only
// the quotient into a[db..da]; the remainder is known to be zero and is not
// formed, so a[0..db-1] keep their input values.
void divexact_monic(u64* a, int da, const u64* b, int db, const Mod& M);

}  // namespace gcd6::interp
