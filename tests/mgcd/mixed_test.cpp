// Coefficients of mixed sizes against FLINT's fmpz_mpoly_gcd: a few huge coefficients among
// small ones, in G, in a cofactor and in the content; the later primes that solve only the terms
// still changing, at each of their thresholds; and the same result at every thread count.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "mpoly/choose.hpp"
#include "mpoly/engine.hpp"
#include "mpoly/mgcd.hpp"
#include "mpoly/random.hpp"
#include "mpoly/text.hpp"
#include "mpoly/tuning.hpp"
#include "peers/flint_mpoly.hpp"
#include "support.hpp"

namespace {

using namespace gcd6::mpoly;
using gcd6::test::base_seed;
using gcd6::test::beside_flint;
using gcd6::test::flint_gcd;
using gcd6::test::texts;

MPoly ours(const MPoly& a, const MPoly& b, int threads, GcdStats& st, MPoly* abar = nullptr,
           MPoly* bbar = nullptr, int graded = -1) {
  Pool pool(threads);
  GcdOptions o;
  o.threads = threads;
  o.graded = graded;
  MPoly ua, ub;
  return gcd(a, b, pool, o, st, abar ? *abar : ua, bbar ? *bbar : ub);
}

// A random integer of exactly `bits` bits, of either sign.
mpz_class huge(int bits, SplitMix& rng) {
  mpz_class c = 1;
  for (int b = 1; b < bits; b += 32) {
    const int w = std::min(32, bits - b);
    c = (c << w) + static_cast<unsigned long>(rng.next() >> (64 - w));
  }
  return rng.next() & 1 ? -c : c;
}

// Ours equals FLINT's, the cofactors multiply back, and every thread count gives the same
// gcd by the same primes.
void expect_flint(const MPoly& A, const MPoly& B, const std::string& what, GcdStats* out = nullptr,
                  int graded = -1) {
  const MPoly want = flint_gcd(A, B);
  GcdStats st;
  MPoly abar, bbar;
  const MPoly got = ours(A, B, 2, st, &abar, &bbar, graded);
  EXPECT_TRUE(equal(got, want)) << what << beside_flint(A, B, got, want);
  EXPECT_TRUE(equal(mul(got, abar), A) && equal(mul(got, bbar), B)) << what << ": cofactors";
  for (int t : {1, 8}) {
    GcdStats s;
    EXPECT_TRUE(equal(ours(A, B, t, s, nullptr, nullptr, graded), got))
        << what << ", " << t << " threads";
    EXPECT_EQ(s.primes, st.primes) << what << ", " << t << " threads";
    EXPECT_EQ(s.lifted, st.lifted) << what << ", " << t << " threads";
  }
  if (out) *out = st;
}

TEST(MixedSizes, RandomAgainstFlint) {
  // Where the huge coefficients sit: in G (then most terms settle at the second prime and the
  // later ones solve the few left), in one cofactor (G stays small), in a factor of the content
  // (a polynomial without the first variable, or an integer).
  enum Where { kGcd, kCofactor, kContent, kInteger };
  const struct {
    const char* name;
    Where where;
    int vars, degree, gcd_terms, cofactor_terms, bits, count;
  } cases[] = {
      {"one 2000-bit coefficient in G", kGcd, 5, 6, 300, 6, 2000, 1},
      {"one 3000-bit coefficient in G of 1000 terms (the images over Z on threads)", kGcd, 5, 8,
       1000, 10, 3000, 1},
      {"three 700-bit coefficients in G", kGcd, 4, 6, 200, 5, 700, 3},
      {"twelve 300-bit coefficients in G", kGcd, 6, 4, 150, 4, 300, 12},
      {"one 130-bit coefficient in G, two variables", kGcd, 2, 12, 40, 4, 130, 1},
      {"one 2000-bit coefficient in a cofactor", kCofactor, 5, 6, 200, 6, 2000, 1},
      {"one 1500-bit coefficient in the content", kContent, 4, 5, 100, 5, 1500, 1},
      {"a 1000-bit integer content", kInteger, 4, 5, 100, 5, 1000, 1},
  };
  for (const auto& c : cases)
    for (std::uint64_t r = 0; r < 2; ++r) {
      const std::uint64_t seed = base_seed() * 101 + r;
      SplitMix rng{seed};
      MPoly G = random_poly(c.vars, c.degree, c.gcd_terms, 20, seed * 3 + 1);
      MPoly Ab = random_poly(c.vars, c.degree, c.cofactor_terms, 20, seed * 3 + 2);
      MPoly Bb = random_poly(c.vars, c.degree, c.cofactor_terms, 20, seed * 3 + 3);
      MPoly& target = c.where == kCofactor ? Ab : G;
      if (c.where == kGcd || c.where == kCofactor)
        for (int k = 0; k < c.count; ++k)
          target.coefs[rng.below(target.size())] = huge(c.bits, rng);
      if (c.where == kContent) {
        // A factor in x2..xn only: the content in x1 holds it.
        MPoly K = random_poly(c.vars - 1, 3, 4, 20, seed * 3 + 4);
        K.coefs[rng.below(K.size())] = huge(c.bits, rng);
        MPoly K1;
        K1.vars = G.vars;
        std::vector<Exp> e(G.vars.size());
        for (std::size_t t = 0; t < K.size(); ++t) {
          e[0] = 0;
          std::copy(K.exp(t), K.exp(t) + K.vars.size(), e.begin() + 1);
          K1.push(e.data(), K.coefs[t]);
        }
        normalise(K1);
        G = mul(G, K1);
      }
      MPoly A = mul(G, Ab), B = mul(G, Bb);
      if (c.where == kInteger) {
        const mpz_class k = huge(c.bits, rng);
        for (mpz_class& a : A.coefs) a *= k;
        for (mpz_class& b : B.coefs) b *= k * 3;
      }
      GcdStats st;
      expect_flint(A, B, std::string(c.name) + ", seed " + std::to_string(seed), &st);
      if (c.where == kGcd && c.count == 1 && c.bits >= 2000) {  // many primes left, one term open
        EXPECT_GT(st.lifted, 0) << c.name << ", seed " << seed << ": " << st.choice;
      }
    }
}

TEST(MixedSizes, LiftThresholds) {
  // G = x1^3 P(x3, x4, x5) + 5 x1 x2^2 - 7 x2 + 11 with cofactors monic in x1: H = G, whose
  // longest coefficient in the main variables x1, x2 is P, of T terms, u of them of 1500 bits,
  // and the only part of degree 3 in x1. After the second prime only those u still change. The
  // later primes solve them alone (at points that set x2 too) when u <= kLiftPoints (just
  // below, at and just above), from the first full prime f after which
  // the evaluations so far (N0 at the first prime, then T per full prime) reach lift_cost: f - 1
  // full primes were below it.
  constexpr int kP = tuning::kLiftPoints;
  const struct {
    int u, T;
  } cases[] = {{kP - 1, 12}, {kP, 12}, {kP + 1, 12}, {1, 3}, {1, 8}, {2, 20}};
  const std::vector<std::string> vars = {"x1", "x2", "x3", "x4", "x5"};
  for (const auto& c : cases) {
    const std::uint64_t seed = base_seed() * 7 + static_cast<std::uint64_t>(c.u * 100 + c.T);
    SplitMix rng{seed};
    MPoly G;
    G.vars = vars;
    // P's monomials: T of the 27 with exponents 0..2, drawn without repeats.
    std::vector<int> mons(27);
    for (int i = 0; i < 27; ++i) mons[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < c.T; ++i) {
      std::swap(mons[static_cast<std::size_t>(i)],
                mons[static_cast<std::size_t>(i) + rng.below(static_cast<std::uint64_t>(27 - i))]);
      const int m = mons[static_cast<std::size_t>(i)];
      const Exp e[5] = {3, 0, static_cast<Exp>(m % 3), static_cast<Exp>(m / 3 % 3),
                        static_cast<Exp>(m / 9)};
      G.push(e, i < c.u ? huge(1500, rng) : mpz_class(static_cast<long>(1 + rng.below(1 << 20))));
    }
    const Exp e1[5] = {1, 2, 0, 0, 0}, e2[5] = {0, 1, 0, 0, 0}, e3[5] = {};
    G.push(e1, 5);
    G.push(e2, -7);
    G.push(e3, 11);
    normalise(G);
    std::vector<std::string> names;
    MPoly Ab = parse_poly("x1 + 3*x2 + x3 - 2", names), Bb = parse_poly("x1 - x2^2 + 5*x4", names);
    widen(Ab, vars);
    widen(Bb, vars);
    const MPoly A = mul(G, Ab), B = mul(G, Bb);
    GcdStats st;
    const std::string what = "u = " + std::to_string(c.u) + ", T = " + std::to_string(c.T);
    expect_flint(A, B, what, &st, 0);  // P whole: no variable graded with x2
    ASSERT_EQ(st.main_var, 0) << what;
    ASSERT_EQ(st.second_var, 1) << what;
    EXPECT_EQ(st.terms_max, c.T) << what;
    EXPECT_EQ(st.lifted > 0, c.u <= kP) << what << ": " << st.lifted << " of " << st.primes;
    if (st.lifted == 0) continue;
    std::vector<Exp> top = degrees(A);
    const std::vector<Exp> db = degrees(B);
    for (std::size_t v = 0; v < top.size(); ++v) top[v] = std::max(top[v], db[v]);
    const long cost = detail::lift_cost(c.u, top, {2, 3, 4, 1});
    const long full = st.primes - 1 - st.lifted;
    const long n0 = st.probes - full * c.T - static_cast<long>(st.lifted) * c.u;
    EXPECT_GE(n0 + full * c.T, cost) << what << ", after " << full << " full primes";
    if (full > 1) {
      EXPECT_LT(n0 + (full - 1) * c.T, cost) << what << ", " << full << " full primes";
    }
  }
}

TEST(MixedSizes, LiftCostLimits) {
  // The images over Z are never taken past 256 in one substituted variable, nor where the last
  // point's monomial values pass 1024 words (16-bit coordinates: degree 1024 at four points).
  constexpr long kNever = std::numeric_limits<long>::max();
  const struct {
    std::vector<Exp> top;
    int u;
    bool finite;
  } cases[] = {
      {{9, 9, 256}, 1, true},          {{9, 9, 257}, 1, false},
      {{256, 256, 256, 256}, 4, true}, {{256, 256, 256, 256, 1}, 4, false},
      {{256, 256, 256, 255}, 4, true}, {{0, 0}, 1, true},
  };
  for (const auto& c : cases) {
    std::vector<int> others;
    for (std::size_t v = 0; v < c.top.size(); ++v) others.push_back(static_cast<int>(v));
    const long cost = detail::lift_cost(c.u, c.top, others);
    EXPECT_EQ(cost != kNever, c.finite) << c.top.size() << " variables, u = " << c.u;
  }
  EXPECT_EQ(detail::lift_cost(2, {20, 20, 20}, {0, 1, 2}),
            2 * tuning::kLiftPointCost + 3 * ((60 * tuning::kLiftBaseBits + 63) / 64));
}

TEST(MixedSizes, MethodChoice) {
  // x^3 + y^5 + z and x^3 + y^5 + c z + 2 in three variables: a dense box of 48 against
  // kDenseBoxPerTerm * 6 = 192 terms' worth, times the primes of the largest coefficient over
  // those of the rest; c of 150, 200 and 260 bits needs 3, 4 and 5 primes: the box counts 144,
  // 192 and 240, below, at and past the bound. Two variables (x^3 + c y) are never cut: no
  // variable is substituted there.
  ASSERT_EQ(tuning::kDenseBoxPerTerm, 32);
  SplitMix rng{base_seed()};
  auto [F, unused] = texts("x*y*z + 2*x + 3*z + 1", "1");
  (void)unused;
  for (int bits : {150, 200, 260}) {
    const std::string c = to_text([&] {
      MPoly k;
      k.vars = {"x"};
      const Exp e = 0;
      k.push(&e, abs(huge(bits, rng)));
      return k;
    }());
    auto [A, B] = texts("x^3 + y^5 + z", ("x^3 + y^5 + " + c + "*z + 2").c_str());
    const Choice ch = choose(A, B);
    EXPECT_EQ(ch.method, bits <= 200 ? Method::kDense : Method::kSparse)
        << bits << ": " << ch.reason;
    auto [A2, B2] = texts("x^3 + y", ("x^3 + " + c + "*y + 2").c_str());
    EXPECT_EQ(choose(A2, B2).method, Method::kDense) << bits << ", two variables";
    widen(F, A.vars);
    expect_flint(mul(F, A), mul(F, B), std::to_string(bits) + "-bit coefficient");
  }
  // The share of large coefficients: of 20, up to (20 - 1) - floor(19 (1 - kMixedShare)) of
  // them large still cut the box, one more does not. Ten terms each, one of them with z; the
  // large ones (1000 bits) sit on other terms of A.
  const int few = 19 - static_cast<int>(19 * (1 - tuning::kMixedShare));
  for (int large : {few - 1, few, few + 1}) {
    MPoly A, B;
    A.vars = B.vars = {"x", "y", "z"};
    for (int i = 0; i < 10; ++i) {
      const Exp e[3] = {static_cast<Exp>(i), static_cast<Exp>(9 - i), i == 0 ? Exp{1} : Exp{0}};
      A.push(e, i >= 1 && i <= large ? abs(huge(1000, rng)) : mpz_class(3 + i));
      B.push(e, mpz_class(5 + 2 * i));
    }
    normalise(A);
    normalise(B);
    const Choice ch = choose(A, B);
    EXPECT_EQ(ch.method, large <= few ? Method::kSparse : Method::kDense)
        << large << " large: " << ch.reason;
  }
}

}  // namespace
