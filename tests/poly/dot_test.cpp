// The internal kernels the polynomial code shares: the field vocabulary's
// reciprocal record, two-word remainder, reciprocal, Shoup and Montgomery
// products, and the delayed-reduction dot products at their largest sums,
// against plain 128-bit arithmetic.
#include "poly/dot.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "gcd6.h"
#include "poly/poly_support.hpp"
#include "support/field_mod.hpp"

using namespace gcd6::test;
using gcd6::u128;
using gcd6::u64;
namespace poly = gcd6::poly;
namespace field = gcd6::field;

namespace {

u64 naive_dot(const long* x, const long* y, long n, u64 p) {
  u64 s = 0;
  for (long t = 0; t < n; ++t)
    s = static_cast<u64>((static_cast<u128>(s) +
                          static_cast<u128>(static_cast<u64>(x[t])) * static_cast<u64>(y[-t])) %
                         p);
  return s;
}

TEST(DotKernel, RecordMatchesRecip1) {
  const u64 ds[] = {
      1, 2, 3, 11, 101, 1ULL << 62, (1ULL << 63) - 25, 1ULL << 63, ~0ULL, 4611686018427387847ULL};
  for (u64 d : ds) {
    const recip_t a = field::recip_of(d), b = recip1(d);
    EXPECT_EQ(a.shift, b.shift) << d;
    EXPECT_EQ(a.v, b.v) << d;
    EXPECT_EQ(a.d0, b.d0) << d;
    EXPECT_EQ(a.d1, b.d1) << d;
  }
}

TEST(DotKernel, RemainderAndProducts) {
  Rng r(test_seed(51));
  for (u64 p : primes_every_size(r.seed())) {
    const field::Mod M = field_mod(p);
    for (int it = 0; it < scaled(160); ++it) {
      const u64 hi = r.biased(p), lo = r.biased_word();
      const u64 two = static_cast<u64>(((static_cast<u128>(hi) << 64) | lo) % p);
      ASSERT_EQ(field::reduce(hi, lo, M), two) << "p " << p << " hi " << hi << " lo " << lo;
      const u64 a = r.biased_word(), b = r.biased(p);
      const u64 want = static_cast<u64>(static_cast<u128>(a) * b % p);
      ASSERT_EQ(field::mul(a, b, M), want) << "p " << p << " a " << a << " b " << b;
      ASSERT_EQ(field::mul_shoup(a, field::shoup_prepare(b, M), M), want)
          << "p " << p << " a " << a << " w " << b;
      if (M.pinv != 0) {
        // Montgomery's form: in and out, and the product and the reduction of
        // a two-word value (times 2^-64) in between.
        const u64 ar = a % p, inv64 = field::from_redc(1, M);  // 2^-64 mod p
        ASSERT_EQ(field::from_redc(field::to_redc(ar, M), M), ar) << "p " << p << " a " << ar;
        ASSERT_EQ(
            field::from_redc(field::mul_redc(field::to_redc(ar, M), field::to_redc(b, M), M), M),
            static_cast<u64>(static_cast<u128>(ar) * b % p))
            << "p " << p << " a " << ar << " b " << b;
        ASSERT_EQ(field::redc(hi, lo, M), static_cast<u64>(static_cast<u128>(two) * inv64 % p))
            << "p " << p << " hi " << hi << " lo " << lo;
      }
    }
  }
}

// Every length up to 40 with all operands p - 1 (the fastest growth of the
// high word) and random ones, for the single and the paired kernel.
TEST(DotKernel, DotProductsAtTheirLargestSums) {
  Rng r(test_seed(52));
  for (u64 p : primes_every_size(r.seed())) {
    const field::Mod M = field_mod(p);
    for (long n = 0; n <= 40; ++n)
      for (int kind = 0; kind < 2; ++kind) {
        std::vector<long> x(n + 1), y(n + 2);
        for (auto& v : x) v = kind ? static_cast<long>(r.below(p)) : static_cast<long>(p - 1);
        for (auto& v : y) v = kind ? static_cast<long>(r.below(p)) : static_cast<long>(p - 1);
        const long* yend = y.data() + n;  // y[-t] for t < n, y[-t-1] reaches y[-n]
        ASSERT_EQ(poly::dot_rev(x.data(), yend, n, M), naive_dot(x.data(), yend, n, p))
            << "p " << p << " n " << n << "\n"
            << show("x", x) << show("y", y);
        poly::Acc a0, a1;
        poly::dot2_rev_add(a0, a1, x.data(), yend, n, p);
        ASSERT_LT(a0.hi, p);
        ASSERT_LT(a1.hi, p);
        ASSERT_EQ(poly::acc_mod(a0, M), naive_dot(x.data(), yend, n, p)) << "p " << p << " n " << n;
        ASSERT_EQ(poly::acc_mod(a1, M), naive_dot(x.data(), yend - 1, n, p))
            << "p " << p << " n " << n;
      }
  }
}

}  // namespace
