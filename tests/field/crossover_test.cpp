// The crossover of field/tuning.hpp at k - 1, k and k + 1: powers by the
// record switch to Montgomery's product for odd moduli from
// kMontgomeryMinExponent on. Checked against square-and-multiply in 128-bit
// arithmetic at primes of every size, p = 2 (which never switches) included.
#include <gtest/gtest.h>

#include <cstdint>

#include "field/tuning.hpp"
#include "gcd6.h"
#include "support/testrand.hpp"

namespace gcd6::test {
namespace {

std::uint64_t plain_pow(std::uint64_t a, long n, std::uint64_t p) {
  unsigned __int128 r = 1 % p, b = a % p;
  for (; n > 0; n >>= 1) {
    if (n & 1) r = r * b % p;
    b = b * b % p;
  }
  return static_cast<std::uint64_t>(r);
}

TEST(Crossover, MontgomeryPowers) {
  const std::uint64_t seed = test_seed(0x6101);
  Rng r(seed);
  const long k = field::kMontgomeryMinExponent;
  for (std::uint64_t p : primes_every_size(seed))
    for (long n : {k - 1, k, k + 1})
      for (int it = 0; it < 3; ++it) {
        const std::uint64_t a = r.biased(p);
        const recip_t R = recip1(p);
        const std::uint64_t want = plain_pow(a, n, p);
        ASSERT_EQ(static_cast<std::uint64_t>(
                      powmodP64s(static_cast<long>(a), n, static_cast<long>(p), R)),
                  want)
            << "kMontgomeryMinExponent = " << k << ", n = " << n << ", a = " << a << ", p = " << p
            << ", seed " << seed;
        long x[1] = {n};
        evalinit64s(x, 1, static_cast<long>(a), p);
        ASSERT_EQ(static_cast<std::uint64_t>(x[0]), want)
            << "evalinit64s, n = " << n << ", a = " << a << ", p = " << p << ", seed " << seed;
      }
}

}  // namespace
}  // namespace gcd6::test
