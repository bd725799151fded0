// Product and square: edge cases, aliasing, guard words, and FLINT.
#include <gtest/gtest.h>

#include <vector>

#include "gcd6.h"
#include "peers/flint_poly.hpp"
#include "poly/poly_support.hpp"
#include "support/guard.hpp"

using gcd6::peers::FlintPoly;
using namespace gcd6::test;

namespace {

// Checks polmul64s and polsqr64s three ways: on small cases with known answers, against each
// other, and against FLINT on random inputs over many primes. A polynomial is a vector of
// coefficients, lowest first, and degree -1 stands for zero; a returned degree d means that the
// first d + 1 output words form the result. Outputs mostly go into guarded arrays with exactly the
// room the product needs, and intact() is checked after the call. The random tests draw their
// primes from the generator's own seed, which the replay text prints on failure where it is used.
constexpr long kP63 = 9223372036854775783L;  // 2^63 - 25

// The reference for both the product and the square, which passes the same vector twice. The
// result can be compared as a whole vector, so a wrong length fails just as a wrong coefficient
// does.
std::vector<long> flint_mul(const std::vector<long>& a, const std::vector<long>& b,
                            std::uint64_t p) {
  FlintPoly fa(a, p), fb(b, p), fc(p);
  nmod_poly_mul(fc, fa, fb);
  return fc.coeffs();
}

// Output of polmul64s into a guarded array of exactly da + db + 1 words.
std::vector<long> ours_mul(const std::vector<long>& a, const std::vector<long>& b, long p,
                           bool* intact) {
  const int da = static_cast<int>(a.size()) - 1, db = static_cast<int>(b.size()) - 1;
  // A zero factor gets no room at all. Without this case two zero factors would give -1 + -1 + 1 =
  // -1, which turns into a huge size_t.
  const std::size_t room = da < 0 || db < 0 ? 0 : static_cast<std::size_t>(da + db + 1);
  Guarded c(room);
  const int dc = polmul64s(a.data(), b.data(), c.data(), da, db, p);
  *intact = c.intact();
  // A returned degree of -1 makes this an empty range, so a zero product becomes an empty vector.
  return std::vector<long>(c.data(), c.data() + dc + 1);
}

TEST(PolMul, ZeroFactorLeavesOutputUntouched) {
  const long a[] = {1, 2, 3};
  for (int da : {-1, 0, 2})
    for (int db : {-1, 0, 2}) {
      // Leaves the five pairs in which at least one degree is -1.
      if (da >= 0 && db >= 0) continue;
      Guarded c(4, 77);
      EXPECT_EQ(polmul64s(a, a, c.data(), da, db, kP63), -1) << da << " " << db;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], 77);
      EXPECT_TRUE(c.intact());
    }
}

TEST(PolMul, Constants) {
  const long a[] = {kP63 - 1}, b[] = {kP63 - 2};
  long c[1];
  // (p - 1)(p - 2) is (-1)(-2) = 2 mod p, while the unreduced product is close to 2^126 and far
  // exceeds one 64-bit word.
  EXPECT_EQ(polmul64s(a, b, c, 0, 0, kP63), 0);
  EXPECT_EQ(c[0], 2);
  const long z[] = {3}, y[] = {4};
  EXPECT_EQ(polmul64s(z, y, c, 0, 0, 11), 0);
  EXPECT_EQ(c[0], 1);
}

// Zero divisors of Z/p do not exist, but leading terms of a product can still
// vanish when the inputs are not normalised; with normalised inputs the degree
// is da + db. Here a non-normalised factor (leading 0) shows the trimming.
TEST(PolMul, TrimsWhenLeadingTermVanishes) {
  // (1 + 0x)(2 + 5x) = 2 + 5x + 0x^2, so the returned degree is 1 rather than da + db = 2. The
  // output still needs all three words.
  const long a[] = {1, 0}, b[] = {2, 5};
  long c[3];
  EXPECT_EQ(polmul64s(a, b, c, 1, 1, 101), 1);
  EXPECT_EQ(c[0], 2);
  EXPECT_EQ(c[1], 5);
}

TEST(PolMul, AllowedAliasesMatchSeparateOutput) {
  Rng r(test_seed(11));
  for (std::uint64_t p : primes_every_size(r.seed()))
    for (int it = 0; it < scaled(4); ++it) {
      const int da = random_degree(r, 40), db = random_degree(r, 40);
      // Zero factors have their own test, and skipping them keeps n at least 1.
      if (da < 0 || db < 0) continue;
      const std::vector<long> a = r.poly(da, p), b = r.poly(db, p);
      const int n = da + db + 1;
      std::vector<long> ref(n);
      const int dref = polmul64s(a.data(), b.data(), ref.data(), da, db, static_cast<long>(p));
      // The comparisons below include the length, so words above the reported degree must go.
      ref.resize(dref + 1);
      const std::string ctx = replay(r.seed(), it, p) + show("a", a) + show("b", b);

      // Each aliased call overwrites its input, so it works on a fresh copy. The array has n
      // words, not da + 1, because it must also hold the whole product.
      Guarded ca(n);  // c = a
      std::copy(a.begin(), a.end(), ca.data());
      int d = polmul64s(ca.data(), b.data(), ca.data(), da, db, static_cast<long>(p));
      EXPECT_EQ(std::vector<long>(ca.data(), ca.data() + d + 1), ref) << "c = a\n" << ctx;
      EXPECT_TRUE(ca.intact()) << ctx;

      Guarded cb(n);  // c = b
      std::copy(b.begin(), b.end(), cb.data());
      d = polmul64s(a.data(), cb.data(), cb.data(), da, db, static_cast<long>(p));
      EXPECT_EQ(std::vector<long>(cb.data(), cb.data() + d + 1), ref) << "c = b\n" << ctx;
      EXPECT_TRUE(cb.intact()) << ctx;

      // c = a = b, against the square computed separately.
      std::vector<long> sq(2 * da + 1);
      const int dsq = polmul64s(a.data(), a.data(), sq.data(), da, da, static_cast<long>(p));
      sq.resize(dsq + 1);
      Guarded cc(2 * da + 1);
      std::copy(a.begin(), a.end(), cc.data());
      d = polmul64s(cc.data(), cc.data(), cc.data(), da, da, static_cast<long>(p));
      EXPECT_EQ(std::vector<long>(cc.data(), cc.data() + d + 1), sq) << "c = a = b\n" << ctx;
      EXPECT_TRUE(cc.intact()) << ctx;
    }
}

TEST(PolMul, MatchesFlint) {
  Rng r(test_seed(12));
  for (std::uint64_t p : primes_every_size(r.seed()))
    for (int it = 0; it < scaled(32); ++it) {
      const int da = random_degree(r), db = random_degree(r);
      std::vector<long> a = r.poly(da, p), b = r.poly(db, p);
      // Iteration 0 qualifies, so each prime gets this case. With both degrees 3, the middle
      // coefficient sums four products (p - 1)^2 before reduction.
      if (it % 10 == 0) {  // the largest accumulations: every coefficient p - 1
        std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
        std::fill(b.begin(), b.end(), static_cast<long>(p - 1));
      }
      bool intact = false;
      const std::vector<long> got = ours_mul(a, b, static_cast<long>(p), &intact);
      const std::vector<long> want = flint_mul(a, b, p);
      ASSERT_EQ(got, want) << replay(r.seed(), it, p) << show("a", a) << show("b", b)
                           << show("want", want) << show("got", got) << "first difference at "
                           << first_diff(got, want);
      ASSERT_TRUE(intact) << replay(r.seed(), it, p) << show("a", a) << show("b", b);
    }
}

TEST(PolSqr, ZeroPolynomial) {
  Guarded c(2, 9);
  const long a[] = {5};
  EXPECT_EQ(polsqr64s(a, c.data(), -1, 101), -1);
  EXPECT_EQ(c[0], 9);
  EXPECT_EQ(c[1], 9);
  EXPECT_TRUE(c.intact());
}

// Every degree up to 12 with all coefficients p - 1 (the largest sums), and
// random inputs, against the product with itself; in place as well.
TEST(PolSqr, MatchesProductAndWorksInPlace) {
  Rng r(test_seed(13));
  for (std::uint64_t p : primes_every_size(r.seed()))
    for (int d = 0; d <= 12; ++d)
      for (int kind = 0; kind < 3; ++kind) {
        // Kind 0 is the fixed extreme and the other two kinds are separate random draws. For d = 2
        // and p = 5 the extreme is 4, 4, 4; the middle coefficient of its square is 3 * 16 = 48,
        // which reduces to 3.
        std::vector<long> a =
            kind == 0 ? std::vector<long>(d + 1, static_cast<long>(p - 1)) : r.poly(d, p);
        std::vector<long> ref(2 * d + 1);
        const int dref = polmul64s(a.data(), a.data(), ref.data(), d, d, static_cast<long>(p));
        ref.resize(dref + 1);
        Guarded c(2 * d + 1);
        int dc = polsqr64s(a.data(), c.data(), d, static_cast<long>(p));
        EXPECT_EQ(std::vector<long>(c.data(), c.data() + dc + 1), ref) << "p = " << p << "\n"
                                                                       << show("a", a);
        EXPECT_TRUE(c.intact());
        // The input fills just d + 1 words, but the array needs 2d + 1 for the square that
        // replaces it.
        Guarded ci(2 * d + 1);
        std::copy(a.begin(), a.end(), ci.data());
        dc = polsqr64s(ci.data(), ci.data(), d, static_cast<long>(p));
        EXPECT_EQ(std::vector<long>(ci.data(), ci.data() + dc + 1), ref)
            << "in place, p = " << p << "\n"
            << show("a", a);
        EXPECT_TRUE(ci.intact());
      }
}

TEST(PolSqr, MatchesFlint) {
  Rng r(test_seed(14));
  for (std::uint64_t p : primes_every_size(r.seed()))
    for (int it = 0; it < scaled(32); ++it) {
      const int d = random_degree(r);
      std::vector<long> a = r.poly(d, p);
      if (it % 10 == 0) std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
      // Degree -1 would otherwise ask for 2 * -1 + 1 = -1 words, a huge size once converted.
      Guarded c(d < 0 ? 0 : 2 * d + 1);
      const int dc = polsqr64s(a.data(), c.data(), d, static_cast<long>(p));
      const std::vector<long> got(c.data(), c.data() + dc + 1);
      const std::vector<long> want = flint_mul(a, a, p);
      ASSERT_EQ(got, want) << replay(r.seed(), it, p) << show("a", a) << show("want", want)
                           << show("got", got) << "first difference at " << first_diff(got, want);
      ASSERT_TRUE(c.intact()) << replay(r.seed(), it, p) << show("a", a);
    }
}

}  // namespace
