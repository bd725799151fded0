// Field scalars: sums, differences, products, inverses and powers modulo p, the
// pseudo-random generator and its exported state, and the library's fatal stop.
#include <cstdio>
#include <cstdlib>

#include "field/field.hpp"

extern "C" {
UINT64 seed = 0;
UINT64 mult = 0;
int __int128zero = 0;
int __int128junk = 0;
UINT64 CNTR = 0;
char assert_UINT64_size[1] = {0};
}

namespace gcd6 {

void run_fatal_handler(const char* line) noexcept;  // base/handler.cpp

void fatal(const char* line) noexcept {
  run_fatal_handler(line);
  std::puts(line);
  std::exit(1);
}

void assert_fail(const char* cond, const char* file, int line) noexcept {
  std::printf("gcd6: precondition failed: %s (%s:%d)\n", cond, file, line);
  std::exit(1);
}

}  // namespace gcd6

using namespace gcd6;

extern "C" {

long add64s(long a, long b, long p) { return field::add(a, b, p); }

long sub64s(long a, long b, long p) { return field::sub(a, b, p); }

long neg64s(long a, long p) { return a == 0 ? 0 : p - a; }

// Exact for every a, b when p != 0: a high word not below p is reduced first, so
// the quotient of the final division always fits in a word.
UINT64 mul64s(UINT64 a, UINT64 b, UINT64 p) {
  if (p == 0) fatal("division by zero");
  u128 t = static_cast<u128>(a) * b;
  u64 hi = static_cast<u64>(t >> 64);
  if (__builtin_expect(hi >= p, 0)) t = (static_cast<u128>(hi % p) << 64) | static_cast<u64>(t);
  u64 q, r;
  asm("divq %4" : "=a"(q), "=d"(r) : "a"(static_cast<u64>(t)), "d"(static_cast<u64>(t >> 64)),
      "rm"(p));
  (void)q;
  return r;
}

long modinv64s(long a, long p) {
  if (p == 0) return a == 1 ? 1 : 0;
  long r0 = a, r1 = p, s0 = 1, s1 = 0;
  for (;;) {
    long q = r0 / r1;
    long r = r0 - q * r1;
    if (r == 0) break;
    long s = s0 - q * s1;
    r0 = r1;
    r1 = r;
    s0 = s1;
    s1 = s;
  }
  if (r1 != 1) return 0;
  return s1 < 0 ? s1 + p : s1;
}

long powmod64s(long a, long n, long p) {
  if (n == 0) return 1;
  if (a < 0) a += p;
  if (n == 1) return a;
  if (n < 0) return 1;
  u64 r = 1, x = static_cast<u64>(a);
  const u64 m = static_cast<u64>(p);
  for (;;) {
    if (n & 1) r = mul64s(r, x, m);
    x = mul64s(x, x, m);
    n >>= 1;
    if (n == 0) break;
  }
  return static_cast<long>(r);
}

long rand64s(long p) {
  const u64 t1 = seed * mult;
  const u64 t2 = t1 * mult;
  seed = t2;
  const long r = static_cast<long>(((t1 >> 32) << 31) | (t2 >> 32));
  if (p == 0) fatal("division by zero");
  return r % p;
}

int min32s(int a, int b) { return a <= b ? a : b; }

int max32s(int a, int b) { return a >= b ? a : b; }

}  // extern "C"
