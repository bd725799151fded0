// The exact product of the portable transforms without fused multiply-add
// (ntt/v2e.hpp, rounding by the magic constant) against 128-bit integers, for
// each of their primes: at the largest product the transforms form,
// |a b| = 6.25 q^2 (forward values up to 2.5 q), at the corners and at
// random. The result is an integer congruent to a b, |r| <= q/2 + |a b| 2^-52.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ntt/exact_primes.hpp"
#include "support/testrand.hpp"

#if defined(__x86_64__)
#include <smmintrin.h>

#include <cstring>
namespace exact {
using gcd6::u64;
#include "ntt/v2.hpp"
#include "ntt/v2e.hpp"
}  // namespace exact

namespace gcd6::test {
namespace {

TEST(NttSelf, ExactProductsAtTheirBounds) {
  using V = exact::Exact<exact::V2>;  // the rounding of SSE4.1 gives the same integers
  const std::uint64_t seed = test_seed(143);
  Rng r(seed);
  for (const u64 q : ntt::kExactPrimes) {
    const double Q = static_cast<double>(q), pinv = 1.0 / Q;
    const auto check = [&](double a, double b) {
      double got[2];
      V::store(got, V::mul_mod(V::set1(a), V::set1(b), V::set1(Q), V::set1(pinv)));
      const __int128 ab = static_cast<__int128>(a) * static_cast<__int128>(b);
      const auto ctx = [&] {
        return "seed " + std::to_string(seed) + ", q = " + std::to_string(q) +
               ", a = " + std::to_string(static_cast<long>(a)) +
               ", b = " + std::to_string(static_cast<long>(b));
      };
      ASSERT_EQ(got[0], std::nearbyint(got[0])) << ctx();
      ASSERT_EQ((ab - static_cast<__int128>(got[0])) % static_cast<__int128>(q), 0) << ctx();
      ASSERT_LE(std::fabs(got[0]), Q / 2 + std::fabs(a * b) * 0x1p-52) << ctx();
    };
    const double A = std::floor(2.5 * Q), H = std::floor(Q / 2);
    const double corners[][2] = {{A, A}, {-A, A},    {A, -A}, {-A, -A}, {Q - 1, Q - 1},
                                 {H, H}, {H + 1, H}, {0, A},  {1, 1},   {A, 1}};
    for (const auto& c : corners) {
      check(c[0], c[1]);
      if (::testing::Test::HasFatalFailure()) return;
    }
    for (int i = 0; i < scaled(20000); ++i) {
      const double a = static_cast<double>(r.below(static_cast<u64>(A) + 1));
      const double b = static_cast<double>(r.below(static_cast<u64>(A) + 1));
      check(r.below(2) ? a : -a, r.below(2) ? b : -b);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace gcd6::test
#endif
