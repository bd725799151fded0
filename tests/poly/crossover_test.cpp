// Every crossover of poly/tuning.hpp at k - 1, k and k + 1 against FLINT. A
// constant that an entry point compares with its own argument is run at those
// sizes of that argument; one that the recursion of a product compares with
// the length of a part is run where the parts have exactly those lengths.
// kMuldersSplit is a split ratio, not a crossover: the powerings below run the
// low products it splits. The crossovers of the fast division, the many
// values, the Taylor shift, the half-GCD and the windows of the powering have
// their own tests (fast_test, hgcd_test, powmod_test). Inputs alternate between random coefficients
// and all p - 1 (the largest sums), at primes of every size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcd6.h"
#include "poly/poly_support.hpp"
#include "poly/tuning.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

using peers::FlintPoly;

// k - 1, k and k + 1.
std::vector<long> around(long k) { return {k - 1, k, k + 1}; }

// The smallest s 2^j, j >= 1, at or above floor: a balanced Karatsuba product
// (or square) of that length has parts of length exactly s at depth j.
long parts_of_length(long s, long floor) {
  long n = 2 * s;
  while (n < floor) n *= 2;
  return n;
}

// A polynomial of degree d: all p - 1 when full, else random.
Poly operand(Rng& r, int d, std::uint64_t p, bool full) {
  return full ? Poly(static_cast<std::size_t>(d + 1), static_cast<long>(p - 1))
              : rand_poly(r, d, p);
}

// polmul64s into a separate array and into c = a, against FLINT.
void check_mul(const Poly& a, const Poly& b, std::uint64_t p, const std::string& ctx) {
  const Poly want = mul(a, b, p);
  const int da = deg(a), db = deg(b);
  const std::size_t n = (a.size() + b.size() - 1) & 0xffffff;  // bounded, for g++ 12's checks
  Guarded c(n), ca(n);
  int d = polmul64s(a.data(), b.data(), c.data(), da, db, static_cast<long>(p));
  const Poly got(c.data(), c.data() + d + 1);
  ASSERT_EQ(got, want) << ctx << "first difference at " << first_diff(got, want);
  std::copy(a.begin(), a.end(), ca.data());
  d = polmul64s(ca.data(), b.data(), ca.data(), da, db, static_cast<long>(p));
  ASSERT_EQ(Poly(ca.data(), ca.data() + d + 1), want) << "c = a\n" << ctx;
  ASSERT_TRUE(c.intact() && ca.intact()) << ctx;
}

// polsqr64s into a separate array and in place, against FLINT.
void check_sqr(const Poly& a, std::uint64_t p, const std::string& ctx) {
  const Poly want = mul(a, a, p);
  const int da = deg(a);
  const std::size_t n = (2 * a.size() - 1) & 0xffffff;  // bounded, for g++ 12's checks
  Guarded c(n), ca(n);
  int d = polsqr64s(a.data(), c.data(), da, static_cast<long>(p));
  const Poly got(c.data(), c.data() + d + 1);
  ASSERT_EQ(got, want) << ctx << "first difference at " << first_diff(got, want);
  std::copy(a.begin(), a.end(), ca.data());
  d = polsqr64s(ca.data(), ca.data(), da, static_cast<long>(p));
  ASSERT_EQ(Poly(ca.data(), ca.data() + d + 1), want) << "in place\n" << ctx;
  ASSERT_TRUE(c.intact() && ca.intact()) << ctx;
}

// polpowmod64s with the room of its contract, against FLINT.
void check_powmod(const Poly& a, long n, const Poly& m, std::uint64_t p, const std::string& ctx) {
  FlintPoly fa(a, p), fm(m, p), fr(p);
  nmod_poly_powmod_ui_binexp(fr, fa, static_cast<ulong>(n), fm);
  const int dm = deg(m);                       // >= 1
  const std::size_t um = m.size() & 0xffffff;  // bounded, for g++ 12's checks
  Guarded A(a.size()), M(um), R(um - 1), W(2 * um - 3);
  std::copy(a.begin(), a.end(), A.data());
  std::copy(m.begin(), m.end(), M.data());
  const int d =
      polpowmod64s(A.data(), n, M.data(), deg(a), dm, R.data(), W.data(), static_cast<long>(p));
  const Poly got(R.data(), R.data() + d + 1);
  ASSERT_EQ(got, fr.coeffs()) << ctx << "first difference at " << first_diff(got, fr.coeffs());
  ASSERT_TRUE(A.intact() && M.intact() && R.intact() && W.intact()) << ctx;
}

std::string where(const char* constant, long k, long n, std::uint64_t seed, int it,
                  std::uint64_t p) {
  return std::string(constant) + " = " + std::to_string(k) + ", size " + std::to_string(n) + "\n" +
         replay(seed, it, p);
}

TEST(Crossover, EvaluationChains) {
  const std::uint64_t seed = test_seed(91);
  Rng r(seed);
  const long k = poly::kEvalTwoChainMinDegree;
  int it = 0;
  for (std::uint64_t p : primes_every_size(seed))
    for (long d : around(k)) {
      const Poly a = operand(r, static_cast<int>(d), p, it % 4 == 0);
      const long x = static_cast<long>(r.biased(p));
      FlintPoly fa(a, p);
      const long want = static_cast<long>(nmod_poly_evaluate_nmod(fa, static_cast<mp_limb_t>(x)));
      ASSERT_EQ(poleval64s(a.data(), static_cast<int>(d), x, static_cast<long>(p)), want)
          << where("kEvalTwoChainMinDegree", k, d, seed, it, p) << show("a", a) << "x = " << x;
      ++it;
    }
}

TEST(Crossover, ProductAndSquareEntries) {
  const std::uint64_t seed = test_seed(92);
  Rng r(seed);
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  int it = 0;
  for (long n : around(poly::kPolMulKaratsubaMin))
    for (int kind = 0; kind < 3; ++kind, ++it) {
      const std::uint64_t p = ps[r.below(ps.size())];
      // Balanced, the other longer, and far longer (the blocks of its length).
      const long nb = kind == 0 ? n : kind == 1 ? n + 1 + static_cast<long>(r.below(n)) : 5 * n + 3;
      const Poly a = operand(r, static_cast<int>(n - 1), p, it % 4 == 0),
                 b = operand(r, static_cast<int>(nb - 1), p, it % 4 == 0);
      const std::string ctx =
          where("kPolMulKaratsubaMin", poly::kPolMulKaratsubaMin, n, seed, it, p);
      check_mul(a, b, p, ctx);
      check_mul(b, a, p, ctx + "factors exchanged\n");
    }
  for (long n : around(poly::kPolSqrKaratsubaMin))
    for (int full = 0; full < 2; ++full, ++it) {
      const std::uint64_t p = ps[r.below(ps.size())];
      const Poly a = operand(r, static_cast<int>(n - 1), p, full);
      check_sqr(a, p, where("kPolSqrKaratsubaMin", poly::kPolSqrKaratsubaMin, n, seed, it, p));
    }
}

TEST(Crossover, KaratsubaBaseCases) {
  const std::uint64_t seed = test_seed(93);
  Rng r(seed);
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  struct Row {
    const char* constant;
    long k, entry;  // the base case's crossover, and the entry point's
    bool square;
  };
  const Row rows[] = {
      {"kKaratsubaMulMin", poly::kKaratsubaMulMin, poly::kPolMulKaratsubaMin, false},
      {"kKaratsubaSqrMin", poly::kKaratsubaSqrMin, poly::kPolSqrKaratsubaMin, true},
  };
  int it = 0;
  for (const Row& row : rows)
    for (long s : around(row.k))
      for (int full = 0; full < 2; ++full, ++it) {
        const int d = static_cast<int>(parts_of_length(s, row.entry) - 1);
        const std::uint64_t p = ps[r.below(ps.size())];
        const Poly a = operand(r, d, p, full);
        const std::string ctx = where(row.constant, row.k, s, seed, it, p);
        if (row.square)
          check_sqr(a, p, ctx);
        else
          check_mul(a, operand(r, d, p, full), p, ctx);
      }
}

// The reduction by the inverse of the reversed modulus from kPowModInverseMin
// on, for products whose quotient has kPowModInverseMinQuotient coefficients or
// more (a base of degree q has quotients of about q coefficients), with the
// inverse by Newton's iteration above kInverseNewtonMin coefficients (a
// modulus of degree one more).
TEST(Crossover, PowersModuloAPolynomial) {
  const std::uint64_t seed = test_seed(94);
  Rng r(seed);
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  struct Row {
    const char* constant;
    long k;
    std::vector<long> dm, da;  // the moduli's degrees, and the bases'
  };
  const long q = poly::kPowModInverseMinQuotient;
  const long dq = std::max<long>(poly::kPowModInverseMin, 2 * q) + 9;
  const long ki = poly::kInverseNewtonMin;
  const Row rows[] = {
      {"kPowModInverseMin", poly::kPowModInverseMin, around(poly::kPowModInverseMin), {1, -2}},
      {"kPowModInverseMinQuotient", q, {dq}, around(q)},
      {"kInverseNewtonMin", ki, around(ki + 1), {1}},
  };
  int it = 0;
  for (const Row& row : rows)
    for (long dm : row.dm)
      for (long da : row.da)
        for (int monic = 0; monic < 2; ++monic, ++it) {
          const std::uint64_t p = ps[r.below(ps.size())];
          Poly m = rand_poly(r, static_cast<int>(dm), p);
          if (monic) m.back() = 1;
          // A negative da in the table stands for a base of degree dm + da.
          const int dA = static_cast<int>(da >= 0 ? da : dm + da);
          const Poly a = rand_poly(r, dA, p);
          long n = static_cast<long>(r.word() >> (dm > 300 ? 52 : 24));
          if (n < 2) n = 2 + it;
          check_powmod(
              a, n, m, p,
              where(row.constant, row.k, da >= 0 && row.da.size() > 1 ? da : dm, seed, it, p) +
                  "deg A = " + std::to_string(dA) + ", deg M = " + std::to_string(dm) +
                  ", n = " + std::to_string(n) + "\n");
        }
}

// The scaled Euclid passes switch to Montgomery's (for p = 2 Shoup's) products
// from kFixedMin coefficients on: remainder sequences through the divisor
// degrees k + 1, k, k - 1 (and every one below), for the gcd and for the
// extended gcd, whose cofactors pass the same lengths.
TEST(Crossover, ScaledEuclidPasses) {
  const std::uint64_t seed = test_seed(95);
  Rng r(seed);
  const int k = poly::kFixedMin;
  int it = 0;
  for (std::uint64_t p : primes_every_size(seed))
    for (int top : {k + 2, k + 3}) {
      std::vector<int> degs;
      for (int d = top; d >= 0; --d) degs.push_back(d);
      const auto [a, b] = with_remainder_degrees(r, degs, p);
      const std::string ctx =
          where("kFixedMin", k, top, seed, it++, p) + show("A", a) + show("B", b);
      FlintPoly fa(a, p), fb(b, p), fg(p);
      nmod_poly_gcd(fg, fa, fb);
      const Poly want = fg.coeffs();
      Poly A = a, B = b;
      const int g = polgcd64s(A.data(), B.data(), deg(a), deg(b), static_cast<long>(p));
      ASSERT_EQ(Poly(A.begin(), A.begin() + g + 1), want) << ctx;
      const std::size_t n = a.size();
      Poly X = a, Y = b, G(n), S(n), T(n), W(2 * n);
      int dG = -2, dS = -2, dT = -2;
      polgcdext64s(X.data(), Y.data(), deg(a), deg(b), G.data(), S.data(), T.data(), &dG, &dS, &dT,
                   W.data(), static_cast<long>(p));
      ASSERT_EQ(Poly(G.begin(), G.begin() + dG + 1), want) << ctx;
      const Poly sa = mul(Poly(S.begin(), S.begin() + dS + 1), a, p);
      const Poly tb = mul(Poly(T.begin(), T.begin() + dT + 1), b, p);
      ASSERT_EQ(add(sa, tb, p), want) << ctx << "s A + t B";
    }
}

// Values at many points: kMultiEvalLanes points in one pass below the tree's
// crossover, so n = k - 1, k, k + 1 points (and twice that, two passes); and
// above it, n = 7t - 1, 7t, 7t + 1 points for t = kMulmidDirectMax: the tree's
// last node above 4t points joins 2t points to t - 1, t and t + 1, the middle
// products on either side of their switch.
TEST(Crossover, ManyValues) {
  const std::uint64_t seed = test_seed(96);
  Rng r(seed);
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  struct Row {
    const char* constant;
    long k;
    std::vector<long> n;  // numbers of points
    int d;                // degree
  };
  const long l = poly::kMultiEvalLanes, t = poly::kMulmidDirectMax;
  const Row rows[] = {
      {"kMultiEvalLanes", l, {l - 1, l, l + 1, 2 * l - 1, 2 * l + 1}, 20},
      {"kMulmidDirectMax", t, {7 * t - 1, 7 * t, 7 * t + 1}, static_cast<int>(7 * t)},
  };
  int it = 0;
  for (const Row& row : rows)
    for (long n : row.n) {
      const std::uint64_t p = ps[r.below(ps.size())];
      const Poly a = operand(r, row.d, p, it % 3 == 0);
      std::vector<long> X(static_cast<std::size_t>(n));
      for (auto& x : X) x = static_cast<long>(r.biased(p));
      Guarded Y(X.size());
      polmultieval64s(a.data(), row.d, X.data(), Y.data(), static_cast<int>(n),
                      static_cast<long>(p));
      const std::string ctx = where(row.constant, row.k, n, seed, it++, p) + show("a", a);
      FlintPoly fa(a, p);
      for (long i = 0; i < n; ++i)
        ASSERT_EQ(Y[i],
                  static_cast<long>(nmod_poly_evaluate_nmod(fa, static_cast<mp_limb_t>(X[i]))))
            << ctx << "point " << i << " = " << X[i];
      ASSERT_TRUE(Y.intact()) << ctx;
    }
}

// The Taylor shift by divide and conquer (a modulus below the degree, so that
// d! is not invertible) on blocks of kTranslateBlock coefficients: lengths one
// below, at and one above a multiple of the block.
TEST(Crossover, TaylorShiftBlocks) {
  const std::uint64_t seed = test_seed(97);
  Rng r(seed);
  const long b = poly::kTranslateBlock;
  long m = b;
  while (m < poly::kTranslateDivideMin + 2) m += b;
  int it = 0;
  for (std::uint64_t p : {2ULL, 3ULL, 101ULL, 251ULL})
    for (long n : {m - 1, m, m + 1}) {
      const int d = static_cast<int>(n - 1);
      const Poly a = operand(r, d, p, it % 3 == 0);
      const long s = static_cast<long>(r.below(p));
      Guarded c(a.size());
      poltranslate64s(a.data(), d, s, c.data(), static_cast<long>(p));
      FlintPoly fa(a, p), fc(p);
      nmod_poly_taylor_shift(fc, fa, static_cast<mp_limb_t>(s));
      ASSERT_EQ(Poly(c.data(), c.data() + d + 1), fc.coeffs())
          << where("kTranslateBlock", b, n, seed, it++, p) << "s = " << s << "\n"
          << show("a", a);
      ASSERT_TRUE(c.intact());
    }
}

}  // namespace
}  // namespace gcd6::test
