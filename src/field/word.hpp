// Word primitives: the 128-by-64-bit division, the conditional subtraction,
// the two-word multiply-accumulate, the leading-zero count and the step of the
// binary inverse. Each exists here once, and this is the one file of the
// library with inline assembly: on x86-64 all but the count are assembly
// (g++ 12 otherwise calls a library division, turns the conditional moves
// into branches at -O3, and keeps 128-bit sums in memory across loops);
// elsewhere, or when the build defines GCD6_PORTABLE, they are plain C++ on
// unsigned __int128 with the same results. scripts/check-map.sh fails on asm
// anywhere else, or here outside the `#if GCD6_X86_64_ASM` branch.
#pragma once

#include "base/base.hpp"

#if defined(__x86_64__) && !defined(GCD6_PORTABLE)
#define GCD6_X86_64_ASM 1
#else
#define GCD6_X86_64_ASM 0
#endif

namespace gcd6::field {

// Number of leading zero bits of x. Pre: x != 0.
inline int clz(u64 x) { return __builtin_clzll(x); }

// Quotient of the two-word value hi*2^64 + lo by d; r receives the remainder.
// Pre: hi < d (so the quotient fits in a word).
inline u64 div_2by1(u64 hi, u64 lo, u64 d, u64& r) {
#if GCD6_X86_64_ASM
  u64 q;
  asm("divq %[d]" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), [d] "rm"(d) : "cc");
  return q;
#else
  const u128 n = (static_cast<u128>(hi) << 64) | lo;
  const u64 q = static_cast<u64>(n / d);
  r = lo - q * d;
  return q;
#endif
}

// r - d when r >= d, else r, without a branch. Any r, d.
inline u64 csub(u64 r, u64 d) {
#if GCD6_X86_64_ASM
  u64 t;
  asm("movq %[r], %[t]\n\t"
      "subq %[d], %[t]\n\t"
      "cmovaeq %[t], %[r]"
      : [r] "+r"(r), [t] "=&r"(t)
      : [d] "r"(d)
      : "cc");
  return r;
#else
  const u64 t = r - d;
  return t + (d & (u64{0} - static_cast<u64>(r < d)));
#endif
}

// (hi:lo) += x * y, exactly: the carry out of lo enters hi.
// Pre: hi + floor(x*y / 2^64) + 1 < 2^64 (hi is not meant to wrap).
inline void mul_add(u64& hi, u64& lo, u64 x, u64 y) {
#if GCD6_X86_64_ASM
  u64 rdx;
  asm("mulq %[y]\n\t"
      "addq %%rax, %[lo]\n\t"
      "adcq %%rdx, %[hi]"
      : [lo] "+r"(lo), [hi] "+r"(hi), "+a"(x), "=d"(rdx)
      : [y] "rm"(y)
      : "cc");
#else
  const u128 t = static_cast<u128>(x) * y + lo;
  lo = static_cast<u64>(t);
  hi += static_cast<u64>(t >> 64);
#endif
}

// One step of the binary inverse on odd u != v with cofactors cu, cv: the
// larger of u, v becomes |u - v| with its odd part taken (u), the smaller
// stays (v); the larger's cofactor becomes cu + cv (cu) and the smaller's is
// doubled t times (cv), t the twos taken. swaps counts the exchanges. Without
// branches: the comparison is a coin toss, and a mispredicted branch costs
// more than the whole step. Returns t.
// Pre: u, v odd and distinct (the difference is even and nonzero: 1 <= t <= 63,
// every shift below the word); the new cofactors cu + cv and cv 2^t fit in a
// word (in the inverse, u cv + v cu = p holds before and after, so every
// cofactor stays at most p < 2^63).
inline unsigned binary_step(u64& u, u64& v, u64& cu, u64& cv, u64& swaps) {
#if GCD6_X86_64_ASM
  u64 e, t, d, cs;
  // tzcnt runs as bsf where it is missing: the same count for e != 0.
  asm("movq %[v], %[e]\n\t"
      "subq %[u], %[e]\n\t"
      "tzcntq %[e], %[t]\n\t"
      "movq %[cv], %[cs]\n\t"
      "movq %[u], %[d]\n\t"
      "subq %[v], %[d]\n\t"
      "cmovbq %[e], %[d]\n\t"
      "cmovbq %[u], %[v]\n\t"
      "cmovbq %[cu], %[cs]\n\t"
      "adcq $0, %[sw]\n\t"
      "addq %[cv], %[cu]\n\t"
      "shrq %%cl, %[d]\n\t"
      "shlq %%cl, %[cs]"
      : [e] "=&r"(e), [t] "=&c"(t), [d] "=&r"(d), [cs] "=&r"(cs), [v] "+r"(v), [cu] "+r"(cu),
        [sw] "+r"(swaps)
      : [u] "r"(u), [cv] "r"(cv)
      : "cc");
  u = d;
  cv = cs;
  return static_cast<unsigned>(t);
#else
  const u64 d = u - v;
  const unsigned t = static_cast<unsigned>(__builtin_ctzll(d));
  const u64 m = u64{0} - static_cast<u64>(u < v);
  const u64 smaller = v ^ ((u ^ v) & m), cs = cv ^ ((cu ^ cv) & m);
  swaps += m & 1;
  u = ((d ^ m) - m) >> t;
  v = smaller;
  cu += cv;
  cv = cs << t;
  return t;
#endif
}

}  // namespace gcd6::field
