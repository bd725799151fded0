// The sparse gcd against FLINT's fmpz_mpoly_gcd: random inputs of every shape the method has a
// path for, and the cases that take their own path (gcd 1, content, constants, zero, G = A,
// unlucky evaluations, coefficients beyond one word).
#include "mgcd.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "peers/flint_mpoly.hpp"
#include "random.hpp"
#include "support.hpp"
#include "text.hpp"

namespace {

using namespace gcd6::mpoly;
using gcd6::test::base_seed;
using gcd6::test::beside_flint;
using gcd6::test::flint_gcd;
using gcd6::test::texts;

int scale() {
  const char* s = std::getenv("GCD6_TEST_SCALE");
  return s ? std::max(1, std::atoi(s)) : 1;
}

MPoly ours(const MPoly& a, const MPoly& b, int threads = 2, long shift = -1,
           GcdStats* out = nullptr, std::uint64_t seed = 1) {
  Pool pool(threads);
  GcdOptions o;
  o.threads = threads;
  o.shift = shift;
  o.seed = seed;
  o.force = GcdOptions::Force::kSparse;  // the sparse method's paths, whatever the shape
  o.early = false;                       // (the early answers have their tests: dense_test)
  GcdStats st;
  MPoly g = gcd(a, b, pool, o, st);
  if (out) *out = st;
  return g;
}

// G and the cofactors the certificate leaves: the same G, and A = G * abar, B = G * bbar.
void expect_cofactors(const MPoly& A, const MPoly& B, const MPoly& G, const std::string& what) {
  Pool pool(2);
  GcdOptions o;
  o.threads = 2;
  GcdStats st;
  MPoly abar, bbar;
  const MPoly g = gcd(A, B, pool, o, st, abar, bbar);
  EXPECT_TRUE(equal(g, G)) << what << ": the gcd with cofactors differs";
  const bool zero = G.is_zero();
  EXPECT_TRUE(zero ? abar.is_zero() && bbar.is_zero()
                   : equal(mul(G, abar), A) && equal(mul(G, bbar), B))
      << what << ": cofactors\n  A/G = " << to_text(abar) << "\n  B/G = " << to_text(bbar);
}

void expect_flint(const MPoly& A, const MPoly& B, const std::string& what, long shift = -1,
                  int threads = 2) {
  const MPoly want = flint_gcd(A, B);
  const MPoly got = ours(A, B, threads, shift);
  EXPECT_TRUE(equal(got, want)) << what << beside_flint(A, B, got, want);
  expect_cofactors(A, B, want, what);
}

struct RandomCase {
  const char* name;
  RandomShape shape;
};

TEST(SparseGcd, RandomAgainstFlint) {
  const RandomCase cases[] = {
      {"univariate", {1, 20, 8, 5, 20, 0}},
      {"two variables", {2, 6, 10, 4, 30, 0}},
      {"five variables", {5, 6, 60, 8, 30, 0}},
      {"eight variables, 300 terms", {8, 5, 300, 12, 30, 0}},
      {"dense in few variables", {3, 4, 60, 20, 10, 0}},
      {"62-bit coefficients", {4, 5, 40, 6, 62, 0}},
      {"one-bit coefficients", {6, 4, 50, 5, 1, 0}},
      {"one-term cofactors", {5, 6, 30, 1, 30, 0}},
      {"one-term gcd", {5, 6, 1, 20, 30, 0}},
  };
  for (int rep = 0; rep < scale(); ++rep)
    for (const RandomCase& c : cases) {
      RandomShape s = c.shape;
      s.seed = base_seed() + static_cast<std::uint64_t>(rep) * 1000;
      const RandomInput in = random_input(s);
      expect_flint(in.A, in.B, std::string(c.name) + ", seed " + std::to_string(s.seed));
    }
}

TEST(SparseGcd, BigCoefficients) {
  // Above 2^200: G's coefficients need several primes; A's and B's are laid out per prime.
  for (int bits : {64, 130, 210, 400}) {
    RandomShape s{4, 5, 30, 5, bits, base_seed()};
    const RandomInput in = random_input(s);
    GcdStats st;
    const MPoly got = ours(in.A, in.B, 2, -1, &st);
    EXPECT_TRUE(equal(got, flint_gcd(in.A, in.B))) << bits << " bits, seed " << s.seed;
    EXPECT_GE(st.primes, 1 + bits / 62) << bits << " bits";
  }
}

TEST(SparseGcd, CoefficientsAtTheWordsEdge) {
  // Coefficients of A and B at either side of a signed word (2^63 - 1 and -2^63 are read as
  // words, 2^63 and -2^63 - 1 by their limbs), on both readers.
  for (const char* c : {"9223372036854775807", "-9223372036854775808", "9223372036854775808",
                        "-9223372036854775809"}) {
    std::vector<std::string> names;
    const MPoly G = parse_poly(std::string("x^2*y + ") + c + "*y^3 + 5", names);
    const MPoly A = mul(G, parse_poly("x - y + 3", names));
    const MPoly B = mul(G, parse_poly("x*y^2 + 1", names));
    MPoly a = A, b = B;
    widen(a, names);
    widen(b, names);
    const MPoly want = flint_gcd(a, b);
    for (GcdOptions::Reader reader : {GcdOptions::Reader::kAuto, GcdOptions::Reader::kTerms}) {
      Pool pool(2);
      GcdOptions o;
      o.threads = 2;
      o.reader = reader;
      o.force = GcdOptions::Force::kSparse;
      o.early = false;
      GcdStats st;
      EXPECT_TRUE(equal(gcd(a, b, pool, o, st), want)) << c << beside_flint(a, b, G, want);
    }
  }
}

TEST(SparseGcd, OrdinaryCases) {
  const struct {
    const char* name;
    const char* a;
    const char* b;
  } cases[] = {
      {"gcd 1", "x^3*y + 2*y^2*z - 7", "x*y*z^2 + 3*x - y"},
      {"integer content only", "6*x^2*y + 4*z", "9*x*y^3 - 15*z^2"},
      {"constant input", "x^2*y + 3*z", "12"},
      {"both constants", "-12", "18"},
      {"G = A", "x*y - z^2 + 3", "x^2*y^2 - x*y*z^2 + 3*x*y + 2*x*y*z - 2*z^3 + 6*z"},
      {"common factor in some variables only", "x^2*y^2 - 1 + z", "x*y^3 + y*z - y + x*y^2"},
      {"negative leading coefficients", "-x^2*y + y^3", "-x*y + y^2"},
      {"no common variable", "x^2 + 1", "y^3 - 2"},
      {"variable in one input only", "x^2*y - y", "x^3 - x"},
      {"monomial contents (kept in at the top)", "x^3*y^2*z^4 + x*y^4*z^2 - 3*x^2*y^2*z^2",
       "2*x^2*y^3*z^2 - y^5*z^2*x^4 + x*y^3*z^5"},
  };
  for (const auto& c : cases) {
    auto [A, B] = texts(c.a, c.b);
    expect_flint(A, B, c.name);
  }
  // Content in the main variable: y*z*(x+1) and y*z^2*(x+2) times a common factor.
  auto [A, B] =
      texts("y*z*x^2*w + y*z*x*w + y*z*x + y*z", "y*z^2*x^2*w - y*z^2*w + 2*y*z^2*x + 2*y*z^2");
  expect_flint(A, B, "content in the main variable");
}

TEST(SparseGcd, ZeroInputs) {
  auto [A, B] = texts("0", "-4*x^2*y + 6*y");
  EXPECT_EQ(to_text(ours(A, B)), "4*x^2*y - 6*y");
  EXPECT_EQ(to_text(ours(B, A)), "4*x^2*y - 6*y");
  EXPECT_EQ(to_text(ours(A, A)), "0");
  expect_cofactors(A, B, ours(A, B), "gcd(0, B)");
  expect_cofactors(B, A, ours(A, B), "gcd(B, 0)");
  expect_cofactors(A, A, ours(A, A), "gcd(0, 0)");
}

TEST(SparseGcd, UnluckyEvaluationsSkipped) {
  // At the point 1 (the power 0 of any point) the cofactors x + y and x + y^2 share the factor
  // x + 1, so that evaluation gives a gcd of too high a degree and must be skipped.
  auto [G, unused] = texts("x^3*y*z + 5*y^2*z^3 - 2*x*z + 7", "1");
  (void)unused;
  auto [Ab, Bb] = texts("x + y*z", "x + y^2*z^3");
  widen(Ab, G.vars);
  widen(Bb, G.vars);
  const MPoly A = mul(G, Ab), B = mul(G, Bb);
  GcdStats st;
  const MPoly got = ours(A, B, 2, 0, &st);
  MPoly g0 = G;
  make_leading_positive(g0);
  EXPECT_TRUE(equal(got, g0)) << to_text(got);
  EXPECT_GE(st.unlucky, 1);
  EXPECT_TRUE(equal(got, flint_gcd(A, B)));
}

TEST(SparseGcd, SameResultAtEveryThreadCount) {
  // The second shape has coefficients of 64 terms and more in the main variables: one thread
  // finds their roots by polroots64s, several split most of them by the bits of the logarithms.
  const RandomShape shapes[] = {{6, 6, 400, 10, 40, base_seed()},
                                {5, 9, 12000, 3, 30, base_seed()}};
  for (const RandomShape& s : shapes) {
    const RandomInput in = random_input(s);
    GcdStats st;
    const MPoly one = ours(in.A, in.B, 1, -1, &st);
    for (int t : {2, 3, 8}) {
      EXPECT_TRUE(equal(ours(in.A, in.B, t), one)) << t << " threads, " << s.gcd_terms;
    }
    EXPECT_TRUE(equal(one, flint_gcd(in.A, in.B))) << s.gcd_terms;
    if (s.gcd_terms > 10000) {
      EXPECT_GE(st.terms_max, 64);
    }
  }
}

TEST(SparseGcd, EightCallsAtOnce) {
  // Eight gcds on eight threads at once, each with its own pool, give what they give one at a
  // time. Half have coefficients of 64 terms and more, whose roots polroots64s finds under the
  // process-wide lock of the toolkit's generator (or the splitting, when another call holds it).
  std::vector<RandomInput> in;
  for (int i = 0; i < 8; ++i) {
    const std::uint64_t seed = base_seed() + static_cast<std::uint64_t>(i);
    in.push_back(random_input(i % 2 ? RandomShape{5, 9, 12000, 3, 30, seed}
                                    : RandomShape{4, 6, 100, 8, 80, seed}));
  }
  std::vector<MPoly> alone(in.size()), together(in.size()), abar(in.size()), bbar(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) alone[i] = ours(in[i].A, in[i].B, 1);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < in.size(); ++i)
    threads.emplace_back([&, i] {
      Pool pool(2);
      GcdOptions o;
      o.threads = 2;
      GcdStats st;
      together[i] = gcd(in[i].A, in[i].B, pool, o, st, abar[i], bbar[i]);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_TRUE(equal(together[i], alone[i])) << "call " << i;
    EXPECT_TRUE(equal(mul(together[i], abar[i]), in[i].A)) << "call " << i;
    EXPECT_TRUE(equal(mul(together[i], bbar[i]), in[i].B)) << "call " << i;
  }
}

TEST(SparseGcd, InputsEqualOnceTheirContentsAreOff) {
  // 6 x^2 y^3 F and -4 x y^5 F: the gcd is 2 x y^3 F at once.
  auto [F, unused] = texts("x^3*z + 5*x*y*z^2 - 7*y + 2", "1");
  (void)unused;
  auto [ma, mb] = texts("6*x^2*y^3", "-4*x*y^5");
  widen(ma, F.vars);
  widen(mb, F.vars);
  const MPoly A = mul(ma, F), B = mul(mb, F);
  GcdStats st;
  const MPoly got = ours(A, B, 2, -1, &st);
  EXPECT_TRUE(equal(got, flint_gcd(A, B))) << to_text(got);
  EXPECT_EQ(st.probes, 0);
  expect_cofactors(A, B, got, "equal once the contents are off");
}

TEST(SparseGcd, InputsPastOneDagPolyOrOneSubstitution) {
  // Ten variables of degree 70: an exponent of 70 needs 7 bits, ten variables leave 5 in a
  // DAG_POLY, so they are read as term arrays.
  std::string a, b;
  for (int i = 0; i < 10; ++i) {
    a += (i ? " + " : "") + std::string("v") + std::to_string(i) + "^70";
    b += (i ? " + " : "") + std::string("v") + std::to_string(i) + "^69";
  }
  auto [A, B] = texts(a.c_str(), b.c_str());
  EXPECT_FALSE(fits_dag(A, B));
  EXPECT_NO_THROW(check_fits_host(A, B));
  expect_flint(A, B, "exponents past the packed fields");
  // 25 variables of degree 7 besides x: 8^24 > 29*2^57, more than one Kronecker substitution
  // takes, so it is staged (and the exponents of 6 and 7 leave no stride to deflate by).
  std::string m7, m6;
  for (int i = 0; i < 25; ++i) {
    m7 += "*v" + std::to_string(i) + "^7";
    m6 += "*v" + std::to_string(i) + "^6";
  }
  auto [C, D] =
      texts(("x" + m7 + " + 3" + m6 + " + 1").c_str(), ("x" + m7 + " + 3" + m6 + " + 2").c_str());
  GcdStats st;
  ours(C, D, 2, -1, &st);
  EXPECT_GT(st.groups, 1);
  expect_flint(C, D, "a staged substitution");
}

}  // namespace
