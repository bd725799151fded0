// Division with remainder in place: layout, the stop, guard words, and FLINT.
#include <gtest/gtest.h>

#include <vector>

#include "gcd6.h"
#include "peers/flint_poly.hpp"
#include "poly/poly_support.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

using gcd6::peers::FlintPoly;
using namespace gcd6::test;

namespace {

// Checks poldiv64s, which divides a by b modulo p in place, with coefficients stored lowest degree
// first. When da >= db, the quotient ends up in a[db..da] and the remainder in a[0..db-1], and the
// return value is the remainder's degree, -1 when it is zero. Fixed cases pin this layout on small
// inputs, the scaled-divisor test compares two calls with each other, and the last test compares
// against FLINT's nmod_poly_divrem over many primes.
constexpr long kP63 = 9223372036854775783L;  // 2^63 - 25

TEST(PolDiv, ZeroDivisorStops) {
  for (int da : {-1, 0, 3}) {
    // A zero divisor (db = -1) ends the process with code 1, so the call runs in a child and the
    // test reads its exit code and output. The stop is expected even for da = -1, when the
    // dividend is zero too.
    const ChildResult res = run_in_child([da] {
      long a[4] = {1, 2, 3, 4};
      const long b[1] = {1};
      poldiv64s(a, b, da, -1, 101);
    });
    EXPECT_EQ(res.exit_code, 1) << "da = " << da;
    EXPECT_EQ(res.out, "division by zero\n") << "da = " << da;
  }
}

TEST(PolDiv, XSquaredMinusOneByXMinusOne) {
  long a[] = {kP63 - 1, 0, 1};
  const long b[] = {kP63 - 1, 1};
  // x^2 - 1 = (x + 1)(x - 1), so a[0] is the zero remainder and a[1], a[2] hold the quotient 1 +
  // x.
  EXPECT_EQ(poldiv64s(a, b, 2, 1, kP63), -1);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[2], 1);
}

TEST(PolDiv, ByConstantScalesEverything) {
  long a[] = {1, 2, 3, 4};
  const long b[] = {3};
  EXPECT_EQ(poldiv64s(a, b, 3, 0, 11), -1);
  // 3^-1 = 4 mod 11
  EXPECT_EQ(std::vector<long>(a, a + 4), (std::vector<long>{4, 8, 1, 5}));
}

TEST(PolDiv, ShorterDividendUnchanged) {
  for (int da : {-1, 0, 1}) {
    Guarded a(3, 7);
    const long b[] = {1, 2, 1};
    EXPECT_EQ(poldiv64s(a.data(), b, da, 2, 101), da);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 7);
    EXPECT_TRUE(a.intact());
  }
}

// A remainder whose top coefficient vanishes is trimmed, and the positions
// above its degree up to db - 1 hold 0.
TEST(PolDiv, RemainderTrimmedAndZeroFilled) {
  // (x^3 + 5) / (x^2 + 1) over Z/101: q = x, r = -x + 5.
  long a[] = {5, 0, 0, 1};
  const long b[] = {1, 0, 1};
  EXPECT_EQ(poldiv64s(a, b, 3, 2, 101), 1);
  EXPECT_EQ(std::vector<long>(a, a + 4), (std::vector<long>{5, 100, 0, 1}));
  // (x^3 + x) / (x^2 + 1): q = x, r = 0.
  long c[] = {0, 1, 0, 1};
  EXPECT_EQ(poldiv64s(c, b, 3, 2, 101), -1);
  EXPECT_EQ(std::vector<long>(c, c + 4), (std::vector<long>{0, 0, 0, 1}));
  // (x^3 + x + 7) / (x^2 + 1): q = x, r = 7, degree 0.
  long e[] = {7, 1, 0, 1};
  EXPECT_EQ(poldiv64s(e, b, 3, 2, 101), 0);
  EXPECT_EQ(std::vector<long>(e, e + 4), (std::vector<long>{7, 0, 0, 1}));
}

// Scaling the divisor by c keeps the remainder and scales the quotient by c^-1.
TEST(PolDiv, ScaledDivisor) {
  const long p = 1000003;
  Rng r(test_seed(21));
  for (int it = 0; it < scaled(20); ++it) {
    const int db = static_cast<int>(r.below(6)), da = db + static_cast<int>(r.below(6));
    std::vector<long> a = r.poly(da, p), b = r.poly(db, p);
    b[db] = 1;
    // c lies in 2..p - 1, so it is invertible and differs from the trivial factor 1.
    const long c = 2 + static_cast<long>(r.below(p - 2));
    std::vector<long> bc = b;
    polscamul64s(c, bc.data(), db, p);
    std::vector<long> a1 = a, a2 = a;
    const int r1 = poldiv64s(a1.data(), b.data(), da, db, p);
    const int r2 = poldiv64s(a2.data(), bc.data(), da, db, p);
    EXPECT_EQ(r1, r2);
    for (int i = 0; i < db; ++i) EXPECT_EQ(a1[i], a2[i]) << i;
    // Since q b + r = (q / c)(c b) + r, the second quotient times c must equal the first. It has
    // da - db + 1 coefficients, hence the degree da - db below.
    std::vector<long> q2(a2.begin() + db, a2.end());
    polscamul64s(c, q2.data(), da - db, p);
    EXPECT_EQ(std::vector<long>(a1.begin() + db, a1.end()), q2);
  }
}

TEST(PolDiv, MatchesFlint) {
  Rng r(test_seed(22));
  for (std::uint64_t p : primes_every_size(r.seed()))
    for (int it = 0; it < scaled(32); ++it) {
      int da = random_degree(r), db = random_degree(r);
      if (it % 3 == 0 && da < db) std::swap(da, db);
      // A zero divisor would end the test process, so db is raised to 0.
      if (db < 0) db = 0;
      std::vector<long> a = r.poly(da, p), b = r.poly(db, p);
      if (it % 10 == 0) {
        std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
        std::fill(b.begin(), b.end(), static_cast<long>(p - 1));
      }
      if (it % 7 == 0) b[db] = 1;  // the monic path skips the multiplication
      FlintPoly fa(a, p), fb(b, p), fq(p), fr(p);
      nmod_poly_divrem(fq, fr, fa, fb);
      Guarded g(a.size());
      std::copy(a.begin(), a.end(), g.data());
      const int dr = poldiv64s(g.data(), b.data(), da, db, static_cast<long>(p));
      const std::string ctx = replay(r.seed(), it, p) + show("a", a) + show("b", b);
      ASSERT_TRUE(g.intact()) << ctx;
      // This case must leave the loop body before the quotient range is formed: for da < db - 1
      // its start, db, would lie past its end, da + 1.
      if (da < db) {
        ASSERT_EQ(dr, da) << ctx;
        ASSERT_EQ(std::vector<long>(g.data(), g.data() + a.size()), a) << ctx;
        continue;
      }
      // A zero remainder gives dr = -1 and so an empty vector.
      const std::vector<long> rem(g.data(), g.data() + dr + 1), want_r = fr.coeffs();
      const std::vector<long> quo(g.data() + db, g.data() + da + 1), want_q = fq.coeffs();
      ASSERT_EQ(rem, want_r) << ctx << show("want r", want_r) << show("got r", rem);
      ASSERT_EQ(quo, want_q) << ctx << show("want q", want_q) << show("got q", quo);
      for (int i = dr + 1; i < db; ++i) ASSERT_EQ(g[i], 0) << ctx << "position " << i;
    }
}

}  // namespace
