// The early answers on inputs large enough that their images are summed in slices of terms on
// the pool: the same answer and report on 1, 2 and 8 threads, equal to FLINT's fmpz_mpoly_gcd.
#include <gtest/gtest.h>

#include <string>

#include "mgcd.hpp"
#include "peers/flint_mpoly.hpp"
#include "random.hpp"
#include "support.hpp"
#include "text.hpp"

namespace {

using namespace gcd6::mpoly;
using gcd6::test::base_seed;
using gcd6::test::beside_flint;

TEST(EarlyAnswers, SlicedImagesOnEveryThreadCount) {
  const std::uint64_t s = base_seed() * 977;
  // Products of two polynomials of 200 terms in six variables: about 40 000 terms each.
  const MPoly P = mul(random_poly(6, 9, 200, 20, s), random_poly(6, 9, 200, 20, s + 1));
  const MPoly Q = mul(random_poly(6, 9, 200, 20, s + 2), random_poly(6, 9, 200, 20, s + 3));
  const MPoly R = random_poly(6, 3, 6, 20, s + 4);
  ASSERT_GT(P.size(), 32768u);
  const struct {
    const char* name;
    MPoly a, b;
    const char* choice;  // the start of the report's choice line
  } cases[] = {
      {"gcd 1", P, Q, "early: gcd 1"},
      {"A divides B", P, mul(P, R), "early: A divides B"},
      {"a common factor", mul(P, R), mul(Q, R), "sparse"},
  };
  for (const auto& c : cases) {
    const MPoly want = gcd6::test::flint_gcd(c.a, c.b);
    for (int threads : {1, 2, 8}) {
      Pool pool(threads);
      GcdOptions o;
      o.threads = threads;
      GcdStats st;
      const MPoly got = gcd(c.a, c.b, pool, o, st);
      const std::string what = std::string(c.name) + ", " + std::to_string(threads) +
                               " threads (seed " + std::to_string(base_seed()) + ")";
      EXPECT_TRUE(equal(got, want)) << what << beside_flint(c.a, c.b, got, want);
      EXPECT_EQ(st.choice.rfind(c.choice, 0), 0u) << what << ": " << st.choice;
    }
  }
}

}  // namespace
