// Representation and elementary operations: printing, comparing, filling,
// random monic polynomials, sums, differences, scaling and making monic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcd6.h"
#include "peers/flint_poly.hpp"
#include "poly/poly_support.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

using gcd6::peers::FlintPoly;
using namespace gcd6::test;

namespace {

constexpr long kP63 = 9223372036854775783L;  // 2^63 - 25

struct PrintCase {
  const char* name;
  std::vector<long> a;
  int d;
  const char* line;
};

TEST(PolPrint, Lines) {
  const PrintCase cases[] = {
      {"zero", {}, -1, "0;\n"},
      {"constant", {7}, 0, "7;\n"},
      {"zero constant", {0}, 0, "0;\n"},
      {"x^3+2x", {0, 2, 0, 1}, 3, "1*x^3+2*x^1+0;\n"},
      {"x", {0, 1}, 1, "1*x^1+0;\n"},
      {"3x^2+5", {5, 0, 3}, 2, "3*x^2+5;\n"},
      {"top bit set",
       {-1, static_cast<long>(0x8000000000000000UL)},
       1,
       "-9223372036854775808*x^1+-1;\n"},
  };
  for (const PrintCase& c : cases) {
    const ChildResult res = run_in_child([&c] { polprint64s(c.a.data(), c.d); });
    EXPECT_EQ(res.exit_code, 0) << c.name;
    EXPECT_EQ(res.out, c.line) << c.name;
  }
}

TEST(VecPrint, Lines) {
  const PrintCase cases[] = {
      {"empty", {}, 0, "[];\n"},
      {"negative count", {1}, -3, "[];\n"},
      {"one", {5}, 1, "[5];\n"},
      {"three", {1, 2, 3}, 3, "[1, 2, 3];\n"},
      {"top bit set", {-2, kP63}, 2, "[-2, 9223372036854775783];\n"},
  };
  for (const PrintCase& c : cases) {
    const ChildResult res = run_in_child([&c] { vecprint64s(c.a.data(), c.d); });
    EXPECT_EQ(res.exit_code, 0) << c.name;
    EXPECT_EQ(res.out, c.line) << c.name;
  }
}

TEST(PolBasics, FillCopyEqual) {
  Guarded v(5);
  vecfill64s(9, v.data(), 5);
  vecfill64s(1, v.data(), 0);
  vecfill64s(1, v.data(), -2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], 9);
  EXPECT_TRUE(v.intact());

  const long a[] = {1, 2, 3, 4};
  Guarded b(3);
  polcopy64s(a, 2, b.data());
  EXPECT_TRUE(b.intact());
  EXPECT_EQ(polequal64s(a, b.data(), 2), 1);
  EXPECT_EQ(vecequal64s(a, b.data(), 3), 1);
  polcopy64s(a, -1, b.data());
  polcopy64s(b.data(), 2, b.data());
  EXPECT_EQ(vecequal64s(a, b.data(), 3), 1);

  const long c[] = {1, 2, 5};
  EXPECT_EQ(polequal64s(a, c, 2), 0);
  EXPECT_EQ(polequal64s(a, c, 1), 1);
  EXPECT_EQ(vecequal64s(a, c, 3), 0);
  EXPECT_EQ(polequal64s(a, c + 1, -1), 1);
  EXPECT_EQ(vecequal64s(a, c + 1, 0), 1);
}

TEST(PolRand, DrawsDCoefficientsFromTheGenerator) {
  seed = 1;
  mult = 0x5851f42d4c957f2bULL;
  Guarded a(1);
  polrand64s(a.data(), 0, 101);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(seed, 1u);
  EXPECT_TRUE(a.intact());

  Guarded b(4);
  polrand64s(b.data(), 3, 101);
  EXPECT_EQ(std::vector<long>(b.data(), b.data() + 4), (std::vector<long>{40, 63, 68, 1}));
  EXPECT_TRUE(b.intact());
  const UINT64 after = seed;
  seed = 1;
  for (int i = 0; i < 3; ++i) rand64s(101);
  EXPECT_EQ(seed, after);
  seed = 0;
  mult = 0;
}

struct AddCase {
  const char* name;
  std::vector<long> a, b;
  long p;
  std::vector<long> sum, diff;  // a + b and a - b, trimmed
};

TEST(PolAddSub, Cases) {
  const long q = kP63;
  const AddCase cases[] = {
      {"zero plus b", {}, {1, 2}, 11, {1, 2}, {10, 9}},
      {"a plus zero", {3, 4}, {}, 11, {3, 4}, {3, 4}},
      {"both zero", {}, {}, 11, {}, {}},
      {"cancel to zero", {1, 2, 3}, {10, 9, 8}, 11, {}, {2, 4, 6}},
      {"cancel to constant", {5, 2, 3}, {1, 9, 8}, 11, {6}, {4, 4, 6}},
      {"cancel to linear", {5, 3, 3}, {1, 9, 8}, 11, {6, 1}, {4, 5, 6}},
      {"longer a", {1, 2, 3}, {q - 1}, q, {0, 2, 3}, {2, 2, 3}},
      {"longer b", {q - 1}, {1, 2, q - 3}, q, {0, 2, q - 3}, {q - 2, q - 2, 3}},
      {"extremes", {q - 1, q - 1}, {q - 1, 1}, q, {q - 2}, {0, q - 2}},
  };
  for (const AddCase& c : cases) {
    const int da = static_cast<int>(c.a.size()) - 1, db = static_cast<int>(c.b.size()) - 1;
    const std::size_t room = static_cast<std::size_t>(std::max(0, std::max(da, db) + 1));
    Guarded s(room), t(room);
    int ds = poladd64s(c.a.data(), c.b.data(), s.data(), da, db, c.p);
    int dt = polsub64s(c.a.data(), c.b.data(), t.data(), da, db, c.p);
    EXPECT_EQ(std::vector<long>(s.data(), s.data() + ds + 1), c.sum) << c.name;
    EXPECT_EQ(std::vector<long>(t.data(), t.data() + dt + 1), c.diff) << c.name;
    EXPECT_TRUE(s.intact() && t.intact()) << c.name;
    // The result may be a or b.
    std::vector<long> a = c.a, b = c.b;
    a.resize(room);
    b.resize(room);
    std::vector<long> a2 = a;
    ds = poladd64s(a.data(), c.b.data(), a.data(), da, db, c.p);
    EXPECT_EQ(std::vector<long>(a.begin(), a.begin() + (ds + 1)), c.sum) << c.name << " c = a";
    dt = polsub64s(c.a.data(), b.data(), b.data(), da, db, c.p);
    EXPECT_EQ(std::vector<long>(b.begin(), b.begin() + (dt + 1)), c.diff) << c.name << " c = b";
    dt = polsub64s(a2.data(), a2.data(), a2.data(), da, da, c.p);
    EXPECT_EQ(dt, -1) << c.name;
    for (int i = 0; i <= da; ++i) EXPECT_EQ(a2[i], 0) << c.name;
  }
}

TEST(PolAddSub, MatchesFlint) {
  Rng r(test_seed(31));
  for (std::uint64_t p : primes_every_size(r.seed()))
    for (int it = 0; it < scaled(8); ++it) {
      const int da = random_degree(r, 40), db = random_degree(r, 40);
      std::vector<long> a = r.poly(da, p), b = r.poly(db, p);
      if (it % 4 == 0 && da == db) {
        // Equal leading parts make the sum cancel at the top.
        for (int i = da; i > da / 2; --i) b[i] = a[i] == 0 ? 0 : static_cast<long>(p) - a[i];
      }
      FlintPoly fa(a, p), fb(b, p), fs(p), fd(p);
      nmod_poly_add(fs, fa, fb);
      nmod_poly_sub(fd, fa, fb);
      const std::size_t room = static_cast<std::size_t>(std::max(0, std::max(da, db) + 1));
      Guarded s(room), t(room);
      const int ds = poladd64s(a.data(), b.data(), s.data(), da, db, static_cast<long>(p));
      const int dt = polsub64s(a.data(), b.data(), t.data(), da, db, static_cast<long>(p));
      const std::string ctx = replay(r.seed(), it, p) + show("a", a) + show("b", b);
      ASSERT_EQ(std::vector<long>(s.data(), s.data() + ds + 1), fs.coeffs()) << ctx;
      ASSERT_EQ(std::vector<long>(t.data(), t.data() + dt + 1), fd.coeffs()) << ctx;
      ASSERT_TRUE(s.intact() && t.intact()) << ctx;
    }
}

TEST(PolScaMul, ScalarsAndNegation) {
  for (std::uint64_t pu : primes_every_size(test_seed(32))) {
    const long p = static_cast<long>(pu);
    Rng r(test_seed(32));
    const int d = 9;
    const std::vector<long> a = r.poly(d, pu);
    std::vector<long> neg = a, pm1 = a, one = a, zero = a;
    polscamul64s(-1, neg.data(), d, p);
    polscamul64s(p - 1, pm1.data(), d, p);
    polscamul64s(1, one.data(), d, p);
    polscamul64s(0, zero.data(), d, p);
    EXPECT_EQ(neg, pm1) << p;
    EXPECT_EQ(one, a) << p;
    EXPECT_EQ(zero, std::vector<long>(d + 1, 0)) << p;
    for (int it = 0; it < 20; ++it) {
      const long s = static_cast<long>(r.biased(pu));
      std::vector<long> b = a;
      Guarded g(d + 1);
      std::copy(a.begin(), a.end(), g.data());
      polscamul64s(s, g.data(), d, p);
      for (int i = 0; i <= d; ++i)
        ASSERT_EQ(g[i], static_cast<long>(mul64s(s, a[i], pu))) << "p " << p << " s " << s;
      ASSERT_TRUE(g.intact());
    }
  }
}

TEST(Monic, Cases) {
  for (std::uint64_t pu : primes_every_size(test_seed(33))) {
    const long p = static_cast<long>(pu);
    Rng r(test_seed(33));
    std::vector<long> a = r.poly(7, pu);
    a[7] = 1;
    std::vector<long> m = a;
    monic64s(m.data(), 7, p);
    EXPECT_EQ(m, a) << "monic input untouched, p " << p;
    const long c = 1 + static_cast<long>(r.below(pu - 1));
    std::vector<long> s = a;
    polscamul64s(c, s.data(), 7, p);
    Guarded g(8);
    std::copy(s.begin(), s.end(), g.data());
    monic64s(g.data(), 7, p);
    EXPECT_EQ(std::vector<long>(g.data(), g.data() + 8), a) << "p " << p << " c " << c;
    EXPECT_TRUE(g.intact());
    long k[] = {p - 1};
    monic64s(k, 0, p);
    EXPECT_EQ(k[0], 1);
    long z[] = {5};
    monic64s(z, -1, p);
    EXPECT_EQ(z[0], 5);
  }
}

}  // namespace
