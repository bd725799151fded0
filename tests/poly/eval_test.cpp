// Evaluation, derivative and Taylor shift: edge cases and FLINT.
#include <gtest/gtest.h>

#include <vector>

#include "gcd6.h"
#include "peers/flint_poly.hpp"
#include "poly/poly_support.hpp"
#include "support/guard.hpp"

using gcd6::peers::FlintPoly;
using namespace gcd6::test;

namespace {

// Checks evaluation at one point and at many, the derivative and the shift f(x + s), all modulo p
// on coefficients stored lowest degree first, where degree -1 means the zero polynomial.
// Hand-computed cases fix the results at the edges, and the last test runs single-point
// evaluation, derivative and shift on the same random polynomial against FLINT. Outputs mostly go
// to Guarded arrays of the exact size, so that intact() can report a write beyond them.
constexpr long kP63 = 9223372036854775783L;  // 2^63 - 25

TEST(PolEval, EdgeCases) {
  // a is 3 - x - x^2 + 5x^3, with p - 1 in the place of -1.
  const long a[] = {3, kP63 - 1, kP63 - 1, 5};
  EXPECT_EQ(poleval64s(a, -1, 17, kP63), 0);
  EXPECT_EQ(poleval64s(a, 0, 17, kP63), 3);
  EXPECT_EQ(poleval64s(a, 3, 0, kP63), 3);
  EXPECT_EQ(poleval64s(a, 3, 1, kP63), 6);                    // 3 - 1 - 1 + 5
  EXPECT_EQ(poleval64s(a, 3, kP63 - 1, kP63), kP63 - 3 + 1);  // 3 + 1 - 1 - 5 = -2
}

TEST(PolMultiEval, MatchesSingleCallsAndWritesOnlyN) {
  Rng r(test_seed(41));
  const long p = kP63;
  const std::vector<long> a = r.poly(20, p);
  std::vector<long> X(9);
  for (auto& x : X) x = static_cast<long>(r.biased(p));
  Guarded Y(9);
  polmultieval64s(a.data(), 20, X.data(), Y.data(), 9, p);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Y[i], poleval64s(a.data(), 20, X[i], p));
  EXPECT_TRUE(Y.intact());
  // With n = 0 the single word of Z must keep its fill value 4.
  Guarded Z(1, 4);
  polmultieval64s(a.data(), 20, X.data(), Z.data(), 0, p);
  EXPECT_EQ(Z[0], 4);
  EXPECT_TRUE(Z.intact());
}

TEST(PolDiff, EdgeCases) {
  const long a[] = {1, 0, 1};
  Guarded c(2);
  EXPECT_EQ(poldiff64s(a, 2, c.data(), 101), 1);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], 2);
  EXPECT_TRUE(c.intact());
  // The derivative of a constant or of zero has no coefficients, so the output has no room at all
  // and the degree returned is -1.
  Guarded none(0);
  EXPECT_EQ(poldiff64s(a, 0, none.data(), 101), -1);
  EXPECT_EQ(poldiff64s(a, -1, none.data(), 101), -1);
  EXPECT_TRUE(none.intact());
  // Over Z/11 the derivative of x^11 + 3x is the constant 3 (11 x^10 = 0),
  // and that of x^11 + x^10 + 3x has degree 9.
  std::vector<long> b(12, 0);
  b[11] = 1;
  b[1] = 3;
  Guarded e(11);
  EXPECT_EQ(poldiff64s(b.data(), 11, e.data(), 11), 0);
  EXPECT_EQ(e[0], 3);
  EXPECT_TRUE(e.intact());
  b[10] = 1;
  EXPECT_EQ(poldiff64s(b.data(), 11, e.data(), 11), 9);
}

TEST(PolTranslate, EdgeCases) {
  const long p = kP63;
  const long sq[] = {0, 0, 1};
  Guarded c(3);
  poltranslate64s(sq, 2, 1, c.data(), p);
  EXPECT_EQ(std::vector<long>(c.data(), c.data() + 3), (std::vector<long>{1, 2, 1}));
  EXPECT_TRUE(c.intact());
  const long k[] = {42};
  Guarded c0(1);
  poltranslate64s(k, 0, 5, c0.data(), p);
  EXPECT_EQ(c0[0], 42);
  EXPECT_TRUE(c0.intact());
  Rng r(test_seed(42));
  const std::vector<long> a = r.poly(30, p);
  std::vector<long> t(31), back(31);
  poltranslate64s(a.data(), 30, 0, t.data(), p);
  EXPECT_EQ(t, a);
  const long s = static_cast<long>(r.below(p));
  poltranslate64s(a.data(), 30, s, t.data(), p);
  // Shifting by s and then by p - s adds p, which is 0 mod p, so the original coefficients must
  // come back.
  poltranslate64s(t.data(), 30, p - s, back.data(), p);
  EXPECT_EQ(back, a);
}

// Evaluation at random and edge points, the derivative (also in place) and
// the Taylor shift, against FLINT over degrees -1..300.
TEST(PolEvalDiffTranslate, MatchFlint) {
  Rng r(test_seed(43));
  for (std::uint64_t p : primes_every_size(r.seed()))
    for (int it = 0; it < scaled(12); ++it) {
      const int d = random_degree(r);
      std::vector<long> a = r.poly(d, p);
      if (it % 10 == 0) std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
      const long x = static_cast<long>(r.biased(p));
      FlintPoly fa(a, p);
      const std::string ctx = replay(r.seed(), it, p) + show("a", a);
      ASSERT_EQ(poleval64s(a.data(), d, x, static_cast<long>(p)),
                static_cast<long>(nmod_poly_evaluate_nmod(fa, static_cast<ulong>(x))))
          << ctx << "x = " << x;

      // A degree of -1 becomes 2^64 - 1 when cast to unsigned and fails the first comparison; the
      // second one lets the zero polynomial through.
      if (static_cast<std::uint64_t>(d) < p || d < 0) {
        FlintPoly fd(p);
        nmod_poly_derivative(fd, fa);
        // The derivative of a degree d polynomial needs d words, one fewer than its input, and
        // none for d <= 0.
        Guarded c(d > 0 ? d : 0);
        const int dc = poldiff64s(a.data(), d, c.data(), static_cast<long>(p));
        ASSERT_EQ(std::vector<long>(c.data(), c.data() + dc + 1), fd.coeffs()) << ctx;
        ASSERT_TRUE(c.intact()) << ctx;
        // The in-place call overwrites its input, so it works on a copy: the shift below still
        // needs a.
        std::vector<long> in = a;
        const int di = poldiff64s(in.data(), d, in.data(), static_cast<long>(p));
        ASSERT_EQ(std::vector<long>(in.begin(), in.begin() + (di + 1)), fd.coeffs()) << ctx;
      }

      if (d >= 0) {
        FlintPoly ft(p);
        nmod_poly_taylor_shift(ft, fa, static_cast<mp_limb_t>(x));
        Guarded c(d + 1);
        poltranslate64s(a.data(), d, x, c.data(), static_cast<long>(p));
        // A shift keeps the leading coefficient, so with a nonzero one both vectors have d + 1
        // entries and need no padding or trimming.
        std::vector<long> got(c.data(), c.data() + d + 1);
        std::vector<long> want = ft.coeffs();
        ASSERT_EQ(got, want) << ctx << "s = " << x;
        ASSERT_TRUE(c.intact()) << ctx;
      }
    }
}

}  // namespace
