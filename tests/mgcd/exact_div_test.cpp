// The exact division in words against FLINT's fmpz_mpoly_divides: random quotients of every
// coefficient size on the dense array (term by term and in blocks) and in the hashed table,
// divisors that do not divide (2 G, G with one coefficient off, A + 1), the thresholds of the
// word sizes and of the blocks at k - 1, k and k + 1, and the cofactors at 1, 2 and 8 threads.
#include "mpoly/exact_div.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpoly/mgcd.hpp"
#include "mpoly/random.hpp"
#include "peers/flint_mpoly.hpp"
#include "support.hpp"

namespace {

using namespace gcd6::mpoly;
using gcd6::test::base_seed;
using gcd6::test::FlintCtx;
using gcd6::test::texts;

// FLINT's op(out, f, g) on f and g, its result in r; the op's return value.
template <class Op>
int flint(const MPoly& f, const MPoly& g, MPoly& r, Op op) {
  FlintCtx C(f.n());
  fmpz_mpoly_t F, G, R;
  fmpz_mpoly_init(F, C.ctx);
  fmpz_mpoly_init(G, C.ctx);
  fmpz_mpoly_init(R, C.ctx);
  gcd6::test::to_flint(F, f, C.ctx);
  gcd6::test::to_flint(G, g, C.ctx);
  const int v = op(R, F, G, C.ctx);
  r = gcd6::test::from_flint(R, f.vars, C.ctx);
  fmpz_mpoly_clear(F, C.ctx);
  fmpz_mpoly_clear(G, C.ctx);
  fmpz_mpoly_clear(R, C.ctx);
  return v;
}

// Whether g divides a over Z, and the quotient, by FLINT.
bool flint_divides(const MPoly& a, const MPoly& g, MPoly& q) {
  return flint(a, g, q, fmpz_mpoly_divides) != 0;
}

MPoly product(const MPoly& f, const MPoly& g) {
  MPoly p;
  flint(f, g, p,
        [](fmpz_mpoly_t R, const fmpz_mpoly_t F, const fmpz_mpoly_t G, const fmpz_mpoly_ctx_t ctx) {
          fmpz_mpoly_mul(R, F, G, ctx);
          return 0;
        });
  return p;
}

MPoly plus_one(MPoly f) {
  f.push(std::vector<Exp>(f.vars.size(), 0).data(), 1);
  normalise(f);
  return f;
}

// Ours against FLINT on a / g: the word division either answers as FLINT does or is unfit (then
// only where `unfit_ok`), and divide_exact always answers as FLINT does.
void expect_flint(const MPoly& a, const MPoly& g, const std::string& what, bool unfit_ok = false) {
  MPoly want, got;
  const bool divides = flint_divides(a, g, want);
  const exactdiv::Result r = exactdiv::divide(a, g, got);
  if (r == exactdiv::Result::kUnfit) {
    EXPECT_TRUE(unfit_ok) << what << ": unfit";
  } else {
    ASSERT_EQ(r == exactdiv::Result::kDivides, divides)
        << what << "\n  a = " << to_text(a) << "\n  g = " << to_text(g);
    if (divides) {
      EXPECT_TRUE(equal(got, want)) << what << "\n  ours  = " << to_text(got);
    }
  }
  MPoly q;
  ASSERT_EQ(divide_exact(a, g, q), divides) << what;
  if (divides) {
    EXPECT_TRUE(equal(q, want)) << what << ": divide_exact";
  }
}

// Exact quotients and the three wrong divisors of each.
void expect_all(const MPoly& G, const MPoly& Q, const std::string& what, bool unfit_ok = false) {
  const MPoly A = product(G, Q);
  expect_flint(A, G, what, unfit_ok);
  expect_flint(plus_one(A), G, what + ", A + 1", unfit_ok);
  MPoly G2 = G, G1 = G;
  for (mpz_class& c : G2.coefs) c *= 2;
  mpz_class& c1 = G1.coefs[G1.size() / 2];
  c1 += c1 == -1 ? 2 : 1;
  expect_flint(A, G2, what + ", 2 G", unfit_ok);
  expect_flint(A, G1, what + ", G + 1 in one coefficient", unfit_ok);
}

TEST(ExactDiv, RandomAgainstFlint) {
  // vars, degree, #G, #Q, coefficient bits: small boxes (the dense array, in blocks and term by
  // term), large ones (few products a term of A: left to divide_exact's heap), 64-bit values,
  // 128-bit values, and coefficients too large for words (divide_exact's own division).
  struct Case {
    RandomShape s;
    bool unfit_ok;
  };
  const std::uint64_t seed = base_seed();
  const Case cases[] = {
      {{1, 40, 12, 15, 20, seed}, false}, {{2, 12, 30, 25, 10, seed}, false},
      {{3, 8, 60, 40, 30, seed}, false},  {{3, 8, 60, 40, 48, seed}, false},
      {{6, 12, 80, 50, 12, seed}, true},  {{6, 12, 80, 50, 40, seed}, true},
      {{9, 20, 100, 30, 25, seed}, true}, {{3, 6, 30, 20, 70, seed}, true},
      {{6, 10, 30, 20, 70, seed}, true},
  };
  for (const Case& c : cases)
    for (std::uint64_t k = 0; k < 3; ++k) {
      RandomShape s = c.s;
      s.seed = seed + k;
      const RandomInput in = random_input(s);
      expect_all(in.G, in.Abar,
                 "vars " + std::to_string(s.vars) + ", bits " + std::to_string(s.coeff_bits) +
                     ", seed " + std::to_string(s.seed),
                 c.unfit_ok);
    }
}

TEST(ExactDiv, Thresholds) {
  // G = x y^g + x + 1: its two leading keys are g apart, so the dense division runs term by
  // term at g = 63 and in blocks from 64. The quotient (x + 2)(1 + y + ... + y^70) - 3 has
  // products enough for the dense array.
  std::string sum = "1";
  for (int i = 1; i <= 70; ++i) sum += " + y^" + std::to_string(i);
  auto [Q, R] = texts(("(x + 2)*(" + sum + ") - 3").c_str(), "1");
  (void)R;
  for (int g : {63, 64, 65}) {
    auto [G, unused] = texts(("x*y^" + std::to_string(g) + " + x + 1").c_str(), "x*y");
    widen(Q, G.vars);
    expect_all(G, Q, "gap " + std::to_string(g));
  }
  // 64-bit values while |G| < 2^bg with bg + lg + 8 <= 62 (lg = 2 for three terms); past that,
  // 128-bit ones. And a quotient coefficient at 2^(62 - bg - lg) in 64-bit values: the division
  // starts again in 128-bit ones.
  for (int bg : {51, 52, 53}) {
    const std::string c = mpz_class(mpz_class(1) << (bg - 1)).get_str();
    auto [G, Q2] = texts((c + "*x^3*y + x*y^2 - " + c).c_str(), "2*x^2 - x*y + 5*y^3 + 1");
    expect_all(G, Q2, "bg " + std::to_string(bg));
  }
  for (int qb : {39, 40, 41}) {
    const std::string c = mpz_class(mpz_class(1) << 19).get_str();
    const std::string q = mpz_class(mpz_class(1) << qb).get_str();
    auto [G, Q2] =
        texts((c + "*x^3*y + x*y^2 - 7").c_str(), (q + "*x^2 - x*y + 5*y^3 + 1").c_str());
    expect_all(G, Q2, "quotient coefficient 2^" + std::to_string(qb));
  }
  // A quotient coefficient of 2^62 (and one below): past the 128-bit bound, divide_exact's
  // own division answers.
  for (int qb : {61, 62}) {
    const std::string q = mpz_class(mpz_class(1) << qb).get_str();
    auto [G, Q2] = texts("x^2 + 3*x*y - 1", ("-" + q + "*x*y + y - 1").c_str());
    MPoly got;
    const MPoly A = product(G, Q2);
    EXPECT_EQ(exactdiv::divide(A, G, got),
              qb == 62 ? exactdiv::Result::kUnfit : exactdiv::Result::kDivides)
        << qb;
    expect_flint(A, G, "quotient 2^" + std::to_string(qb), qb == 62);
  }
}

TEST(ExactDiv, FixturesThatDoNotDivide) {
  // a, g: (3x + 2) / (2x + 2) leaves no remainder once 3/2 is cut to 1, so only the test that
  // lc(G) divides each value refuses it; (x - y^3) / (y - 1) is y^3 in the packing, which
  // matches with no remainder, so only the quotient's degree in y (at most 2) refuses it.
  const char* fixtures[][2] = {{"3*x + 2", "2*x + 2"}, {"x - y^3", "y - 1"}};
  for (const auto& f : fixtures) {
    auto [a, g] = texts(f[0], f[1]);
    MPoly q;
    EXPECT_EQ(exactdiv::divide(a, g, q), exactdiv::Result::kNot) << f[0] << " / " << f[1];
    expect_flint(a, g, std::string(f[0]) + " / " + f[1]);
  }
}

TEST(ExactDiv, HashedTable) {
  // (x - y) (1 + z)^9 into (x^N - y^N) (1 + z)^18: A has 38 terms in a box of 19 (N + 1)^2, the
  // products look many (400 against 38 terms), and the division passes N keys in each of 19
  // degrees in z that A does not hold, so the table grows from its first size many times over.
  const int N = 300;
  const std::string xn = "(x^" + std::to_string(N) + " - y^" + std::to_string(N) + ")";
  auto [G, A] = texts("(x - y)*(1 + z)^9", (xn + "*(1 + z)^18").c_str());
  expect_flint(A, G, "x^N - y^N");
  expect_flint(plus_one(A), G, "x^N - y^N + 1");
  MPoly q;
  ASSERT_EQ(exactdiv::divide(A, G, q), exactdiv::Result::kDivides);
  EXPECT_EQ(q.size(), static_cast<std::size_t>(10 * N));
  // G = (1 + x1 + ... + x7)^5 + 1 and Q = G + 1: 19 448 terms of A in a box of 11^7.
  auto [P, unused] = texts("(1 + x1 + x2 + x3 + x4 + x5 + x6 + x7)^5", "1");
  (void)unused;
  const MPoly G7 = plus_one(P);
  ASSERT_EQ(exactdiv::divide(product(G7, plus_one(G7)), G7, q), exactdiv::Result::kDivides);
  expect_all(G7, plus_one(G7), "power 7, 5");
}

TEST(ExactDiv, CofactorsAtEveryThreadCount) {
  // A random input (side by side), and G = (1 + x + y + z)^16 + 1 with cofactors of the same
  // shape, whose quotient terms of one degree in x form blocks of more than 10^5 products: at 8
  // threads each division spreads its blocks over the pool.
  RandomShape s{4, 8, 200, 60, 30, base_seed()};
  const RandomInput rnd = random_input(s);
  auto [P, unused] = texts("(1 + x + y + z)^16", "1");
  (void)unused;
  RandomInput pw;
  pw.G = plus_one(P);
  pw.Abar = plus_one(pw.G);
  pw.Bbar = plus_one(pw.Abar);
  pw.A = product(pw.G, pw.Abar);
  pw.B = product(pw.G, pw.Bbar);
  for (const RandomInput& in : {rnd, pw})
    for (int threads : {1, 2, 8}) {
      Pool pool(threads);
      MPoly qa, qb;
      ASSERT_EQ(exactdiv::cofactors(in.A, in.B, in.G, qa, qb, &pool), exactdiv::Result::kDivides)
          << threads;
      EXPECT_TRUE(equal(qa, in.Abar)) << threads << " threads";
      EXPECT_TRUE(equal(qb, in.Bbar)) << threads << " threads";
      EXPECT_EQ(exactdiv::cofactors(plus_one(in.A), in.B, in.G, qa, qb, &pool),
                exactdiv::Result::kNot)
          << threads;
      MPoly zero;
      zero.vars = in.A.vars;
      ASSERT_EQ(exactdiv::cofactors(zero, in.B, in.G, qa, qb, &pool), exactdiv::Result::kDivides);
      EXPECT_TRUE(qa.is_zero());
      EXPECT_TRUE(equal(qb, in.Bbar));
    }
}

TEST(ExactDiv, PowersOfSumsAgainstFlint) {
  // The gcd of ((1 + x1 + ... + xn)^k + c) times two cofactors: the certificate divides by
  // words, dense and hashed, and every thread count gives FLINT's gcd and exact cofactors.
  for (auto [n, k] : {std::pair{4, 4}, std::pair{6, 3}}) {
    std::string s = "1";
    for (int i = 1; i <= n; ++i) s += " + x" + std::to_string(i);
    const std::string g = "(" + s + ")^" + std::to_string(k);
    auto [A, B] = texts(("(" + g + " + 1)*(" + g + " + 2)").c_str(),
                        ("(" + g + " + 1)*(" + g + " + 3)").c_str());
    const MPoly want = gcd6::test::flint_gcd(A, B);
    for (int threads : {1, 2, 8}) {
      Pool pool(threads);
      GcdOptions o;
      o.threads = threads;
      GcdStats st;
      MPoly abar, bbar;
      const MPoly got = gcd(A, B, pool, o, st, abar, bbar);
      EXPECT_TRUE(equal(got, want)) << n << ", " << k << ", " << threads << " threads";
      EXPECT_TRUE(equal(product(got, abar), A) && equal(product(got, bbar), B))
          << n << ", " << k << ", " << threads << " threads: cofactors";
    }
  }
}

}  // namespace
