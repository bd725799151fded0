// A first look at the library: a few computations in Z/p for p = 2^63 - 25.
#include <gcd6.h>

#include <cstdio>

int main() {
  const long p = 9223372036854775783L;  // 2^63 - 25
  // R belongs to this p alone; mulrec64 takes it in place of the modulus.
  const recip_t R = recip1(static_cast<UINT64>(p));
  // Both are below p. Their sum, 2222222212111111110, is too, so it needs no reduction, and a > b
  // keeps the difference positive.
  const long a = 1234567890123456789L, b = 987654321987654321L;
  std::printf("p = %ld\n", p);
  std::printf("a + b     = %ld\n", add64s(a, b, p));
  std::printf("a - b     = %ld\n", sub64s(a, b, p));
  std::printf("a * b     = %lu\n", static_cast<unsigned long>(mul64s(a, b, p)));
  std::printf("a * b     = %lu (reciprocal product)\n",
              static_cast<unsigned long>(mulrec64(a, b, R)));
  // The inverse exists because p is prime and a is not a multiple of it.
  const long inv = modinv64s(a, p);
  std::printf("1 / a     = %ld, check a * (1/a) = %lu\n", inv,
              static_cast<unsigned long>(mul64s(a, inv, p)));
  std::printf("a^(p-1)   = %ld (Fermat)\n", powmodP64s(a, p - 1, p, R));
  return mul64s(a, inv, p) == 1 && powmodP64s(a, p - 1, p, R) == 1 ? 0 : 1;
}
