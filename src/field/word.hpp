// Word primitives: the 128-by-64-bit division, the conditional subtraction,
// the two-word multiply-accumulate and the leading-zero count. Each exists
// here once. On x86-64 the first three are inline assembly (g++ 12 otherwise
// calls a library division, turns the conditional moves into branches at -O3,
// and keeps 128-bit sums in memory across loops); elsewhere, or when the build
// defines GCD6_PORTABLE, they are plain C++ on unsigned __int128 with the same
// results.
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

}  // namespace gcd6::field
