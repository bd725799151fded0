// Field scalars: sums, differences, products, inverses and powers modulo p, and
// the pseudo-random generator. Each exported function is a shim over the field
// vocabulary (field/mod.hpp) or holds the exported semantics for inputs
// outside it (any a, b for mul64s, signed operands for modinv64s).
#include "field/scalar.hpp"

using namespace gcd6;

namespace gcd6::field {

// (a * b) mod p for every a, b when p != 0: a high word not below p is reduced
// first, so the quotient of the final division always fits in a word.
u64 mul_any(u64 a, u64 b, u64 p) {
  if (p == 0) fatal("division by zero");
  const u128 t = static_cast<u128>(a) * b;
  u64 hi = static_cast<u64>(t >> 64);
  if (__builtin_expect(hi >= p, 0)) hi %= p;
  u64 r;
  (void)div_2by1(hi, static_cast<u64>(t), p, r);
  return r;
}

i64 inv_any(i64 a, i64 p) {
  if (p > 1 && a >= 0 && a < p)
    return static_cast<i64>(detail::inverse(static_cast<u64>(a), static_cast<u64>(p)));
  if (p == 0) return a == 1 ? 1 : 0;
  i64 r0 = a, r1 = p, s0 = 1, s1 = 0;
  for (;;) {
    i64 q = r0 / r1;
    i64 r = r0 - q * r1;
    if (r == 0) break;
    i64 s = s0 - q * s1;
    r0 = r1;
    r1 = r;
    s0 = s1;
    s1 = s;
  }
  if (r1 != 1) return 0;
  return s1 < 0 ? s1 + p : s1;
}

i64 rand(i64 p) {
  const u64 t1 = seed * mult;
  const u64 t2 = t1 * mult;
  seed = t2;
  const i64 r = static_cast<i64>(((t1 >> 32) << 31) | (t2 >> 32));
  if (p == 0) fatal("division by zero");
  return r % p;
}

}  // namespace gcd6::field

extern "C" {

long add64s(long a, long b, long p) {
  return static_cast<long>(
      field::add(static_cast<u64>(a), static_cast<u64>(b), static_cast<u64>(p)));
}

long sub64s(long a, long b, long p) {
  return static_cast<long>(
      field::sub(static_cast<u64>(a), static_cast<u64>(b), static_cast<u64>(p)));
}

long neg64s(long a, long p) {
  return static_cast<long>(field::neg(static_cast<u64>(a), static_cast<u64>(p)));
}

UINT64 mul64s(UINT64 a, UINT64 b, UINT64 p) { return field::mul_any(a, b, p); }

long modinv64s(long a, long p) { return field::inv_any(a, p); }

long powmod64s(long a, long n, long p) {
  if (n == 0) return 1;
  if (a < 0) a += p;
  if (n == 1) return a;
  if (n < 0) return 1;
  u64 r = 1, x = static_cast<u64>(a);
  const u64 m = static_cast<u64>(p);
  for (;;) {
    if (n & 1) r = field::mul_any(r, x, m);
    x = field::mul_any(x, x, m);
    n >>= 1;
    if (n == 0) break;
  }
  return static_cast<long>(r);
}

long rand64s(long p) { return field::rand(p); }

int min32s(int a, int b) { return a <= b ? a : b; }

int max32s(int a, int b) { return a >= b ? a : b; }

}  // extern "C"
