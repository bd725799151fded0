// The demo's field: the primitive root and the Pohlig-Hellman logarithms, checked against powers
// computed by FLINT.
#include "kronecker.hpp"

#include <flint/ulong_extras.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/testrand.hpp"

namespace {

constexpr ulong kP = kron::kPrime;

TEST(Kronecker, PrimitiveRootHasFullOrder) {
  const ulong g = kron::primitive_root();
  EXPECT_EQ(n_powmod2(g, kP - 1, kP), 1u);
  EXPECT_NE(n_powmod2(g, (kP - 1) / 2, kP), 1u) << "g = " << g;
  EXPECT_NE(n_powmod2(g, (kP - 1) / 29, kP), 1u) << "g = " << g;
  for (ulong h = 2; h < g; ++h)  // and it is the smallest
    EXPECT_TRUE(n_powmod2(h, (kP - 1) / 2, kP) == 1 || n_powmod2(h, (kP - 1) / 29, kP) == 1)
        << "h = " << h;
}

// g^e back to e, for exponents at the digit and subgroup boundaries and at random.
TEST(Kronecker, LogarithmsRoundTrip) {
  const ulong g = kron::primitive_root();
  const kron::DiscreteLog dlog(g);
  const ulong two57 = 1ULL << 57;
  std::vector<ulong> es = {
      0,          1,           2,     255,       256,        (1 << 24) - 1,
      1ULL << 56, two57 - 1,   two57, two57 + 1, 28 * two57, 28 * two57 + (two57 - 1),
      kP - 2,     (kP - 1) / 2};
  gcd6::test::Rng rng(gcd6::test::test_seed(20261222));
  for (int i = 0; i < gcd6::test::scaled(20000); ++i) es.push_back(rng.below(kP - 1));
  for (ulong e : es)
    ASSERT_EQ(dlog(n_powmod2(g, e, kP)), e) << "seed " << rng.seed() << ", e = " << e;
}

}  // namespace
