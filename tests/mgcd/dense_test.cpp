// The dense modular gcd, its certificate and the method choice, against FLINT's fmpz_mpoly_gcd
// (both normalised to a positive leading coefficient, lexicographic order, x1 first).
#include "mpoly/dense.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mpoly/choose.hpp"
#include "mpoly/mgcd.hpp"
#include "mpoly/modcheck.hpp"
#include "mpoly/modular.hpp"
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

struct Cofactors {
  MPoly a, b;
};

MPoly ours(const MPoly& a, const MPoly& b, GcdOptions::Force force, GcdStats* out = nullptr,
           Cofactors* cof = nullptr) {
  Pool pool(2);
  GcdOptions o;
  o.threads = 2;
  o.force = force;
  GcdStats st;
  Cofactors unused;
  MPoly g = gcd(a, b, pool, o, st, cof ? cof->a : unused.a, cof ? cof->b : unused.b);
  if (out) *out = st;
  return g;
}

// Ours equals FLINT's, and the cofactors multiply back to A and B.
void expect_flint(const MPoly& A, const MPoly& B, const std::string& what,
                  GcdOptions::Force force = GcdOptions::Force::kDense, bool want_dense = true) {
  const MPoly want = flint_gcd(A, B);
  GcdStats st;
  Cofactors cof;
  const MPoly got = ours(A, B, force, &st, &cof);
  EXPECT_TRUE(equal(got, want)) << what << beside_flint(A, B, got, want);
  if (!got.is_zero()) {
    EXPECT_TRUE(equal(mul(got, cof.a), A)) << what << ": A / G";
    EXPECT_TRUE(equal(mul(got, cof.b), B)) << what << ": B / G";
  }
  if (want_dense) {
    EXPECT_TRUE(st.dense) << what << ": " << st.choice;
  }
}

TEST(DenseGcd, RandomAgainstFlint) {
  // Shapes dense in 1-3 variables (most monomials of the box present), coefficients of one word,
  // of several, and of one bit.
  const struct {
    const char* name;
    RandomShape shape;
  } cases[] = {
      {"univariate", {1, 40, 30, 30, 20, 0}},
      {"univariate, 200-bit", {1, 30, 25, 20, 200, 0}},
      {"two variables", {2, 7, 50, 40, 30, 0}},
      {"two variables, one-bit", {2, 6, 40, 30, 1, 0}},
      {"two variables, 130-bit", {2, 5, 30, 20, 130, 0}},
      {"three variables", {3, 4, 100, 60, 20, 0}},
      {"three variables, sparse cofactors", {3, 4, 100, 3, 62, 0}},
      {"one-term cofactors", {2, 6, 40, 1, 30, 0}},
  };
  for (const auto& c : cases)
    for (std::uint64_t r = 0; r < 3; ++r) {
      RandomShape s = c.shape;
      s.seed = base_seed() + r * 977;
      const RandomInput in = random_input(s);
      // One-term cofactors leave A and B equal once their contents are off: no method runs.
      expect_flint(in.A, in.B, std::string(c.name) + ", seed " + std::to_string(s.seed),
                   GcdOptions::Force::kDense, s.cofactor_terms > 1);
    }
}

TEST(DenseGcd, SameAtEveryThreadCount) {
  // Boxes past the size at which the points run on the pool, with coefficients needing one
  // prime (the points of that prime on the pool) and several (the primes on the pool), in two
  // variables and in three (the images below the top are 2-variable gcds): at 1, 2 and 8
  // threads, FLINT's gcd and cofactors that multiply back.
  const RandomShape shapes[] = {{2, 46, 200, 150, 20, base_seed()},
                                {2, 46, 200, 150, 100, base_seed() + 1},
                                {3, 12, 150, 100, 20, base_seed() + 2}};
  for (const RandomShape& s : shapes) {
    const RandomInput in = random_input(s);
    const MPoly want = flint_gcd(in.A, in.B);
    for (int threads : {1, 2, 8}) {
      Pool pool(threads);
      GcdOptions o;
      o.threads = threads;
      o.force = GcdOptions::Force::kDense;
      GcdStats st;
      MPoly qa, qb;
      const MPoly got = gcd(in.A, in.B, pool, o, st, qa, qb);
      const std::string what = std::to_string(s.vars) + " variables, " +
                               std::to_string(s.coeff_bits) + " bits, " + std::to_string(threads) +
                               " threads, seed " + std::to_string(s.seed);
      EXPECT_TRUE(st.dense) << what << ": " << st.choice;
      ASSERT_TRUE(equal(got, want)) << what << beside_flint(in.A, in.B, got, want);
      EXPECT_TRUE(equal(mul(got, qa), in.A)) << what;
      EXPECT_TRUE(equal(mul(got, qb), in.B)) << what;
    }
  }
}

TEST(DenseGcd, ContentsLeadingCoefficientsAndZeros) {
  const struct {
    const char* name;
    const char* a;
    const char* b;
  } cases[] = {
      // (y^2 + 1)(x + y) against (y^2 + 1)(x - y): a content in y only.
      {"content in the last variable", "x*y^2 + x + y^3 + y", "x*y^2 + x - y^3 - y"},
      // G = y*x^2 + 1: its leading coefficient in x is y, Gamma = y^2 (y x + 1)...
      {"leading coefficient a polynomial", "y^3*x^3 + y^2*x + y*x^2 + 1",
       "y^2*x^3 - y*x^2 + y*x - 1"},
      {"gcd 1", "x^3*y + 2*y^2 - 7", "x*y^2 + 3*x - y"},
      {"integer content only", "6*x^2*y + 4*y", "9*x*y^3 - 15*y^2"},
      {"monomial gcd", "x^3*y^2 + x^2*y^3", "x^2*y^4 - x^4*y"},
      {"variable in one input only", "x^2*y - y", "x^3 - x"},
      {"negative leading coefficients", "-x^2*y + y^3", "-x*y + y^2"},
      {"G = A", "x*y - y^2 + 3", "x^2*y^2 - x*y^3 + 3*x*y + 2*x*y - 2*y^2 + 6"},
      {"three variables, content in z", "x*z^2 - x + y*z^2 - y", "x*z + x - y*z - y"},
  };
  for (const auto& c : cases) {
    auto [A, B] = texts(c.a, c.b);
    expect_flint(A, B, c.name, GcdOptions::Force::kDense, false);
  }
}

TEST(DenseGcd, UnluckyPrimesAndPoints) {
  // Cofactors x + p q and x + 2 p q for the first two primes of the method: modulo either, the
  // images share x + 0 (times a unit), a gcd of too high a degree, which must be skipped.
  modular::Primes primes;
  const mpz_class p = static_cast<unsigned long>(primes.next());
  const mpz_class q = static_cast<unsigned long>(primes.next());
  const std::string pq = mpz_class(p * q).get_str(), pq2 = mpz_class(2 * p * q).get_str();
  auto [G, Ab] = texts("x^2*y + 3*x*y^2 - 5*y + 1", ("x + " + pq).c_str());
  auto [G2, Bb] = texts("x^2*y + 3*x*y^2 - 5*y + 1", ("x + " + pq2).c_str());
  widen(Ab, G.vars);
  widen(Bb, G.vars);
  const MPoly A = mul(G, Ab), B = mul(G, Bb);
  GcdStats st;
  expect_flint(A, B, "unlucky primes");
  ours(A, B, GcdOptions::Force::kDense, &st);
  EXPECT_GE(st.unlucky, 2);
  EXPECT_GE(st.primes, 1);
}

TEST(Certificate, DividesOrNot) {
  auto [G, Ab] = texts("3*x^2*y - 5*x*y^2 + 7*y - 1", "x*y + 2*x - y^3 + 11");
  widen(Ab, G.vars);
  const MPoly A = mul(G, Ab), B = mul(G, G);
  MPoly qa, qb;
  ASSERT_EQ(modcheck::cofactors(A, B, G, qa, qb), modcheck::Result::kDivides);
  EXPECT_TRUE(equal(qa, Ab));
  EXPECT_TRUE(equal(qb, G));
  EXPECT_TRUE(modcheck::may_divide(A, G));
  // A + 1: the remainder modulo the first prime is nonzero.
  MPoly A1 = A;
  A1.push(std::vector<Exp>(2, 0).data(), 1);
  normalise(A1);
  EXPECT_EQ(modcheck::cofactors(A1, B, G, qa, qb), modcheck::Result::kNot);
  EXPECT_FALSE(modcheck::may_divide(A1, G));
  // 2 G does not divide A over Z, though it does over Q: the quotient is not integral, which
  // no prime sees, and the coefficient bound ends it.
  MPoly G2 = G;
  for (mpz_class& c : G2.coefs) c *= 2;
  EXPECT_EQ(modcheck::cofactors(A, B, G2, qa, qb), modcheck::Result::kNot);
  // A degree of G above A's.
  auto [H, unused] = texts("x^9 + 1", "1");
  (void)unused;
  widen(H, G.vars);
  EXPECT_EQ(modcheck::cofactors(A, B, H, qa, qb), modcheck::Result::kNot);
}

TEST(Certificate, CoefficientsOfSeveralPrimes) {
  // 400-bit coefficients: the quotient needs seven primes or more, and the bound decides.
  for (int bits : {63, 200, 400}) {
    RandomShape s{2, 5, 20, 15, bits, base_seed()};
    const RandomInput in = random_input(s);
    MPoly qa, qb;
    ASSERT_EQ(modcheck::cofactors(in.A, in.B, in.G, qa, qb), modcheck::Result::kDivides) << bits;
    EXPECT_TRUE(equal(qa, in.Abar)) << bits;
    EXPECT_TRUE(equal(qb, in.Bbar)) << bits;
  }
}

TEST(Certificate, DivisionByTermsAndByTransforms) {
  // Dense in one variable (#G #Q = 40 000 against a packed length of 400: the transform
  // division) and sparse in a box (the division by terms), each exact and each with A + 1.
  const RandomShape shapes[] = {{1, 199, 200, 200, 40, base_seed()},
                                {3, 9, 30, 30, 40, base_seed()}};
  for (const RandomShape& s : shapes) {
    const RandomInput in = random_input(s);
    MPoly qa, qb;
    ASSERT_EQ(modcheck::cofactors(in.A, in.B, in.G, qa, qb), modcheck::Result::kDivides) << s.vars;
    EXPECT_TRUE(equal(qa, in.Abar)) << s.vars;
    EXPECT_TRUE(equal(qb, in.Bbar)) << s.vars;
    MPoly A1 = in.A;
    A1.push(std::vector<Exp>(static_cast<std::size_t>(s.vars), 0).data(), 1);
    normalise(A1);
    EXPECT_EQ(modcheck::cofactors(A1, in.B, in.G, qa, qb), modcheck::Result::kNot) << s.vars;
  }
  // G = (1 + x)^50, A = (1 - x^2)^50: A fills half its box, so the quotient (1 - x)^50 looks
  // within the budget of the division by terms (1 313 products against 16 x 101 = 1 616) and is
  // not (2 601): the division by terms gives up and the transforms finish, on one thread and
  // on 8.
  auto [G, S] = texts("1 + x", "1 - x^2");
  MPoly P = G, A = S;
  for (int k = 1; k < 50; ++k) {
    P = mul(P, G);
    A = mul(A, S);
  }
  auto [Q, unused] = texts("1 + x^2", "1");
  (void)unused;
  const MPoly B = mul(P, Q);
  for (int threads : {1, 8}) {
    Pool pool(threads);
    MPoly qa, qb;
    ASSERT_EQ(modcheck::cofactors(A, B, P, qa, qb, &pool), modcheck::Result::kDivides) << threads;
    EXPECT_TRUE(equal(mul(P, qa), A)) << threads << " threads";
    EXPECT_TRUE(equal(qb, Q)) << threads << " threads";
  }
}

TEST(Certificate, ShortPackingsStartByTransforms) {
  // G of 100 terms up to x^8000 and Q of 130 up to the rest of a packed length L just below, at
  // and just above 2^15 words: the division by terms looks like some 30 L products, past the
  // budget of a short packing (16 L) and within that of a long one (48 L), so the division
  // starts by transforms below the bound and by terms from it. Each way, at 1, 2 and 8 threads,
  // the true cofactors, and "does not divide" for A + 1.
  SplitMix rng{base_seed() * 7 + 3};
  auto sparse = [&](Exp deg, int terms) {
    MPoly f;
    f.vars = {"x"};
    f.push(&deg, mpz_class(static_cast<long>(rng.below(1000)) + 1));
    for (int t = 1; t < terms; ++t) {
      const Exp e = static_cast<Exp>(rng.below(deg));
      f.push(&e, mpz_class((static_cast<long>(rng.below(1000)) + 1) * (rng.below(2) ? 1 : -1)));
    }
    normalise(f);
    return f;
  };
  for (const Exp length : {Exp{32767}, Exp{32768}, Exp{32769}}) {
    const MPoly G = sparse(8000, 100), Q = sparse(length - 1 - 8000, 130), R = sparse(100, 20);
    const MPoly A = mul(G, Q), B = mul(G, R);
    MPoly A1 = A;
    const Exp zero = 0;
    A1.push(&zero, 1);
    normalise(A1);
    for (int threads : {1, 2, 8}) {
      Pool pool(threads);
      MPoly qa, qb;
      ASSERT_EQ(modcheck::cofactors(A, B, G, qa, qb, &pool), modcheck::Result::kDivides)
          << length << ", " << threads << " threads";
      EXPECT_TRUE(equal(qa, Q) && equal(qb, R)) << length << ", " << threads << " threads";
      EXPECT_EQ(modcheck::cofactors(A1, B, G, qa, qb, &pool), modcheck::Result::kNot)
          << length << ", " << threads << " threads";
    }
  }
}

TEST(Certificate, PrimesOnThePool) {
  // Packed lengths and primes enough for the divisions to run on the pool: one variable of
  // degree 2^14 with 300-bit coefficients (the transform division, a dozen primes) and two
  // variables in a 2^15 box with 200-bit ones (the division by terms). At 1, 2 and 8 threads:
  // the true cofactors, and "does not divide" for A + 1 and, in the box, for 2 G (integral over
  // Q only, which only the coefficient bound ends: past 2^(deg A) in one variable, hundreds of
  // primes).
  const RandomShape shapes[] = {{1, 8192, 2000, 2000, 300, base_seed()},
                                {2, 90, 60, 60, 200, base_seed() + 1}};
  for (const RandomShape& s : shapes) {
    const RandomInput in = random_input(s);
    MPoly A1 = in.A, G2 = in.G;
    A1.push(std::vector<Exp>(static_cast<std::size_t>(s.vars), 0).data(), 1);
    normalise(A1);
    for (mpz_class& c : G2.coefs) c *= 2;
    for (int threads : {1, 2, 8}) {
      Pool pool(threads);
      MPoly qa, qb;
      ASSERT_EQ(modcheck::cofactors(in.A, in.B, in.G, qa, qb, &pool), modcheck::Result::kDivides)
          << s.vars << " variables, " << threads << " threads, seed " << s.seed;
      EXPECT_TRUE(equal(qa, in.Abar)) << s.vars << " variables, " << threads << " threads";
      EXPECT_TRUE(equal(qb, in.Bbar)) << s.vars << " variables, " << threads << " threads";
      EXPECT_EQ(modcheck::cofactors(A1, in.B, in.G, qa, qb, &pool), modcheck::Result::kNot)
          << s.vars << " variables, " << threads << " threads";
      if (s.vars > 1) {
        EXPECT_EQ(modcheck::cofactors(in.A, in.B, G2, qa, qb, &pool), modcheck::Result::kNot)
            << s.vars << " variables, " << threads << " threads";
      }
    }
  }
}
TEST(Certificate, OneDivisionByBlocksOnThePool) {
  // G = (1 + x1 + ... + x4)^10 + 1 with cofactors the power + 2 and + 3: one prime, two
  // divisions by G's terms in a box of 21^4, G's two leading keys 21^3 - 21^2 apart; with more
  // threads than divisions each runs by blocks on the pool. The true cofactors, and "does not
  // divide" for A + 1 (a remainder) and for 2 G (the bound), at 1, 2 and 8 threads.
  auto [S, one] = texts("1 + x1 + x2 + x3 + x4", "1");
  widen(one, S.vars);
  MPoly P = one;
  for (int k = 0; k < 10; ++k) P = mul(P, S);
  auto plus = [&](MPoly f, long c) {
    f.push(std::vector<Exp>(4, 0).data(), c);
    normalise(f);
    return f;
  };
  const MPoly G = plus(P, 1), Ab = plus(P, 2), Bb = plus(P, 3);
  const MPoly A = mul(G, Ab), B = mul(G, Bb), A1 = plus(A, 1);
  MPoly G2 = G;
  for (mpz_class& c : G2.coefs) c *= 2;
  for (int threads : {1, 2, 8}) {
    Pool pool(threads);
    MPoly qa, qb;
    ASSERT_EQ(modcheck::cofactors(A, B, G, qa, qb, &pool), modcheck::Result::kDivides) << threads;
    EXPECT_TRUE(equal(qa, Ab)) << threads << " threads";
    EXPECT_TRUE(equal(qb, Bb)) << threads << " threads";
    EXPECT_EQ(modcheck::cofactors(A1, B, G, qa, qb, &pool), modcheck::Result::kNot) << threads;
    EXPECT_EQ(modcheck::cofactors(A, B, G2, qa, qb, &pool), modcheck::Result::kNot) << threads;
  }
}

TEST(Certificate, SparseInputsLeftToTheHeapDivision) {
  auto [A, B] = texts("x^5000*y^5000 + 1", "x^4000 + y^4000");
  MPoly qa, qb;
  EXPECT_FALSE(modcheck::fits(A, B));
  EXPECT_EQ(modcheck::cofactors(A, B, A, qa, qb), modcheck::Result::kUnfit);
}

TEST(MethodChoice, ThresholdsOfTheCostModel) {
  // One variable, 2^19 + 1 terms each (x^0 .. x^(2^19 - 1) and x^D): the box D + 1 just below
  // kDenseMaxBox, at it, and past it, each at a box per term below kDenseBoxPerTerm (the choice
  // alone: a gcd of that degree is a benchmark, not a test).
  const long at = static_cast<long>(tuning::kDenseMaxBox) - 1;  // D with box = kDenseMaxBox
  for (long D : {at - 1, at, at + 1}) {
    MPoly A;
    A.vars = {"x"};
    for (Exp e : {static_cast<Exp>(D)}) A.push(&e, 1);
    for (Exp e = (1u << 19); e-- > 0;) A.push(&e, 2);
    MPoly B = A;
    B.coefs[0] = 3;
    ASSERT_LT(static_cast<double>(D + 1) / static_cast<double>(A.size() + B.size()),
              tuning::kDenseBoxPerTerm);
    const Choice c = choose(A, B);
    EXPECT_EQ(c.method, D <= at ? Method::kDense : Method::kSparse) << D << ": " << c.reason;
  }
  // Three variables, x^3 + y^5 + z^c and x^3 + y^5 + 2 (6 terms): the box 24 (c + 1) against
  // kDenseBoxPerTerm * 6 = 192, below it (c = 6), at it (c = 7) and past it (c = 8).
  ASSERT_EQ(tuning::kDenseBoxPerTerm, 32);
  for (int c : {6, 7, 8}) {
    auto [A, B] = texts(("x^3 + y^5 + z^" + std::to_string(c)).c_str(), "x^3 + y^5 + 2");
    const Choice ch = choose(A, B);
    EXPECT_EQ(ch.method, c <= 7 ? Method::kDense : Method::kSparse) << c << ": " << ch.reason;
    // Times a common factor in the three variables, against FLINT on the path chosen.
    auto [F, unused] = texts("x*y*z + 2*x + 3*z + 1", "1");
    (void)unused;
    const MPoly FA = mul(F, A), FB = mul(F, B);
    expect_flint(FA, FB, "box per term, c = " + std::to_string(c), GcdOptions::Force::kChosen,
                 choose(FA, FB).method == Method::kDense);
  }
  // Variables: dense boxes in kDenseMaxVars - 1, kDenseMaxVars and kDenseMaxVars + 1 variables.
  const char* const vars[] = {"x", "y", "z", "w", "v"};
  for (int k : {tuning::kDenseMaxVars - 1, tuning::kDenseMaxVars, tuning::kDenseMaxVars + 1}) {
    std::string s = "1";
    for (int i = 0; i < k; ++i) s += std::string(" + ") + vars[i];
    auto [L, M] = texts(s.c_str(), (s + " + 1").c_str());
    const MPoly A = mul(mul(L, L), M), B = mul(mul(L, M), L);
    MPoly B2 = mul(mul(M, M), L);
    const Choice c = choose(A, B2);
    EXPECT_EQ(c.method, k <= tuning::kDenseMaxVars ? Method::kDense : Method::kSparse)
        << k << ": " << c.reason;
    expect_flint(A, B2, std::to_string(k) + " variables", GcdOptions::Force::kChosen,
                 k <= tuning::kDenseMaxVars);
    (void)B;
  }
}

TEST(MethodChoice, CofactorsOnEveryPath) {
  // The sparse method, the dense one, and inputs whose contents come off first.
  const RandomShape s{5, 4, 40, 6, 30, base_seed()};
  const RandomInput in = random_input(s);
  expect_flint(in.A, in.B, "sparse", GcdOptions::Force::kSparse, false);
  auto [A, B] = texts("6*x^3*y + 6*x^2*y^2 - 12*y", "4*x^2*y^3 + 4*x*y^4 - 8*y^3");
  expect_flint(A, B, "contents off, chosen", GcdOptions::Force::kChosen, false);
  expect_flint(A, B, "contents off, sparse", GcdOptions::Force::kSparse, false);
}

TEST(EarlyAnswers, EachQuestion) {
  // Inputs in four or five variables (the sparse method's), each settled before any method runs,
  // and one that no early test settles.
  auto [P, Q] = texts("x*y^2*z - 3*w*x^3 + 7*y*z^2*w + 2*x + 5", "y^3*w*z + 4*x*y - 6*z^2 + w - 1");
  auto [R, unused] = texts("x^2*z + y*w - 2", "1");
  (void)unused;
  widen(R, P.vars);
  MPoly negP = P;
  for (mpz_class& c : negP.coefs) c = -c;
  auto mono = [&](const MPoly& f, std::vector<Exp> m, long k) {
    MPoly g = f;
    for (std::size_t t = 0; t < g.size(); ++t)
      for (std::size_t i = 0; i < m.size(); ++i) g.exp(t)[i] += m[i];
    for (mpz_class& c : g.coefs) c *= k;
    return g;
  };
  const struct {
    const char* name;
    MPoly a, b;
    const char* choice;  // the start of the report's choice line
  } cases[] = {
      {"A = B", P, P, "early: A = B"},
      {"A = -B", P, negP, "early: A = -B"},
      {"A divides B", P, mul(P, R), "early: A divides B"},
      {"B divides A", mul(mul(P, R), Q), mul(P, R), "early: B divides A"},
      {"gcd 1", P, Q, "early: gcd 1"},
      {"an integer gcd", mono(P, {0, 0, 0, 0}, 6), mono(Q, {0, 0, 0, 0}, 10), "early: an integer"},
      {"a monomial gcd", mono(P, {3, 1, 0, 0}, 1), mono(Q, {1, 2, 0, 2}, 1), "early: a monomial"},
      {"a common factor", mul(P, R), mul(Q, R), "sparse"},
  };
  for (const auto& c : cases) {
    expect_flint(c.a, c.b, c.name, GcdOptions::Force::kChosen, false);
    GcdStats st;
    ours(c.a, c.b, GcdOptions::Force::kChosen, &st);
    EXPECT_EQ(st.choice.rfind(c.choice, 0), 0u) << c.name << ": " << st.choice;
  }
  // A trial division past the packed check's reach (exponents of 3000 in five variables): the
  // heap division decides.
  auto [S, T] = texts("v^3000*x*y + z^2*w + 1", "x^2 + y^3000*v + 3");
  const MPoly ST = mul(S, T);
  GcdStats st;
  expect_flint(S, ST, "A divides B, heap division", GcdOptions::Force::kChosen, false);
  ours(S, ST, GcdOptions::Force::kChosen, &st);
  EXPECT_EQ(st.choice.rfind("early: A divides B", 0), 0u) << st.choice;
}

}  // namespace
