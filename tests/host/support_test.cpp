// Support extraction: grouping by degree in one variable (a stable counting
// sort) and stored order with counts by total degree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "host_util.hpp"
#include "quiet.hpp"
#include "support/child.hpp"
#include "support/testrand.hpp"

using namespace gcd6::stub;
using namespace gcd6::test;

namespace {

// Shared input for the small cases. Members initialise in declaration order, so d must stay first,
// and vs and terms must stay ahead of f, which is built from them. The stored order is
// deliberately not sorted by degree in x1 (2, 0, 1), so a regrouping shows up in the results.
struct Fixture3 {
  Dag d;
  UINT64 vs = d.sequence({d.variable(), d.variable()});
  // 3*x1^2*x2 + 5*x2 - x1, in this stored order.
  std::vector<Term> terms{{{2, 1}, 3}, {{0, 1}, 5}, {{1, 0}, -1}};
  UINT64 f = d.poly(vs, terms);
  UINT64 alpha[2] = {7, 2};
};

// Puts a space after every number, the last included, so expected strings end in a space; n = 0
// gives an empty string.
std::string ints(const int* a, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(a[i]) + " ";
  return s;
}
std::string longs(const long* a, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(a[i]) + " ";
  return s;
}

// Grouping by x1 with values mod 11: degree 0 holds 5*x2, degree 1 holds -x1, degree 2 holds
// 3*x1^2*x2, hence one term each in T. M leaves out the power of x1 and keeps only that of x2 = 2,
// giving 2, 1, 2.
TEST(HostSupport, WorkedExample) {
  Fixture3 fx;
  auto r = run_in_child([&] {
    int T[3] = {-1, -1, -1};
    long E[3] = {0, 0, 0}, M[3] = {0, 0, 0};
    getsupport64s(ptr(fx.f), 3, fx.alpha, 2, 1, 2, T, E, M, 11);
    // Printed inside the child so that the arrays and the function's own line land in one captured
    // text, which fixes their order as well.
    std::printf("T=%sE=%sM=%s\n", ints(T, 3).c_str(), longs(E, 3).c_str(), longs(M, 3).c_str());
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "#f=3 n=2 dx=2 x=1\nT=1 1 1 E=5 -1 3 M=2 1 2 \n");
}

TEST(HostSupport, HomoWorkedExample) {
  Fixture3 fx;
  auto r = run_in_child([&] {
    int T[4] = {-1, -1, -1, -1};
    long E[3] = {0, 0, 0}, M[3] = {0, 0, 0};
    // E and M keep the stored order here and M covers both variables: 7^2 * 2 = 98 = 10 mod 11,
    // then 2, then 7. T counts total degrees 0..3; 5*x2 and -x1 both have total 1, so T is 0 2 0
    // 1.
    getsupporthomo64s(ptr(fx.f), 3, fx.alpha, 2, 3, T, E, M, 11);
    std::printf("T=%sE=%sM=%s\n", ints(T, 4).c_str(), longs(E, 3).c_str(), longs(M, 3).c_str());
  });
  // Monomial words sit at indices 2, 4, 6, each followed by its coefficient; the function prints
  // them as unsigned decimals after z=.
  const UINT64* w = ptr(fx.f);
  char want[512];
  std::snprintf(want, sizeof want,
                "c=3  z=%llu\nc=5  z=%llu\nc=-1  z=%llu\nT=0 2 0 1 E=3 5 -1 M=10 2 7 \n",
                static_cast<unsigned long long>(w[2]), static_cast<unsigned long long>(w[4]),
                static_cast<unsigned long long>(w[6]));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, want);
}

TEST(HostSupport, EmptyAndSingleVariable) {
  Fixture3 fx;
  auto r = run_in_child([&] {
    // Sentinels tell cleared from untouched: without terms, all dx + 1 counts (deg + 1 for the
    // homogeneous form) become 0, while E and M keep their 77.
    int T[3] = {-1, -1, -1};
    long E[1] = {77}, M[1] = {77};
    getsupport64s(ptr(fx.f), 0, fx.alpha, 2, 2, 2, T, E, M, 11);
    int H[2] = {-1, -1};
    getsupporthomo64s(ptr(fx.f), 0, fx.alpha, 2, 1, H, E, M, 11);
    std::printf("T=%sH=%sE=%ld M=%ld\n", ints(T, 3).c_str(), ints(H, 2).c_str(), E[0], M[0]);
  });
  EXPECT_EQ(r.out, "#f=0 n=2 dx=2 x=2\nT=0 0 0 H=0 0 E=77 M=77\n");
  // One variable: every monomial value is 1.
  Dag d;
  // Two terms share degree 3, which checks stability: the constant -2 moves to the front, and 4
  // stays ahead of 9.
  const UINT64 g = d.poly(d.sequence({d.variable()}), {{{3}, 4}, {{0}, -2}, {{3}, 9}});
  const UINT64 a[1] = {5};
  int T[4];
  long E[3], M[3];
  {
    // Silences only the call; the scope ends before the checks, so their failure messages still
    // reach the terminal.
    QuietStdout q;
    getsupport64s(ptr(g), 3, a, 1, 1, 3, T, E, M, 101);
  }
  EXPECT_EQ(ints(T, 4), "1 0 0 2 ");
  EXPECT_EQ(longs(E, 3), "-2 4 9 ");
  EXPECT_EQ(longs(M, 3), "1 1 1 ");
}

// dx < 0 with no terms: the line is printed and nothing is written.
TEST(HostSupport, NegativeDxWithoutTerms) {
  Fixture3 fx;
  auto r = run_in_child([&] {
    int T[1] = {-7};
    // E and M may be null because no term is stored. T's single -7 would reveal a write to the
    // first count, also when dx + 1 is negative, as with -5.
    getsupport64s(ptr(fx.f), 0, fx.alpha, 2, 1, -1, T, nullptr, nullptr, 11);
    getsupport64s(ptr(fx.f), 0, fx.alpha, 2, 1, -5, T, nullptr, nullptr, 11);
    std::printf("T=%d\n", T[0]);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "#f=0 n=2 dx=-1 x=1\n#f=0 n=2 dx=-5 x=1\nT=-7\n");
}

// A word with its top bit set has a total degree under the logical shift.
TEST(HostSupport, HomoTopBitLogicalShift) {
  Dag d;
  const UINT64 vs = d.sequence({d.variable(), d.variable(), d.variable()});
  // The exponents add up to 3 but the top 16 bits say 0x8001 = 32769, and the count is expected
  // there, so the total is read from the word and not summed. An arithmetic shift would make it
  // negative. M still comes from the exponents: 3^2 * 5 = 45.
  const UINT64 m = (UINT64{0x8001} << 48) | (UINT64{2} << 32) | 1;  // x1^2 * x3, total 32769
  const UINT64 f = d.poly_words(vs, {{m, imm(-4)}});
  const UINT64 a[3] = {3, 1000, 5};
  std::vector<int> T(32770, -1);
  long E[1], M[1];
  {
    QuietStdout q;
    getsupporthomo64s(ptr(f), 1, a, 3, 32769, T.data(), E, M, 101);
  }
  EXPECT_EQ(T[32769], 1);
  EXPECT_EQ(E[0], -4);
  EXPECT_EQ(M[0], 45);
}

// One call that must end its process, with the exact text expected on stdout before it does.
struct Stop {
  const char* name;
  std::function<void(Fixture3&)> call;
  std::string out;
};

TEST(HostSupport, Stops) {
  Fixture3 fx;
  const UINT64 seqp = fx.d.sequence({});
  // The first coefficient is an immediate and the second is a DAG reference, so the homogeneous
  // form prints one term line before it stops at the second term.
  const UINT64 badc = fx.d.poly_words(fx.vs, {{pack({1, 0}), imm(2)}, {pack({0, 1}), fx.vs}});
  const UINT64 m1 = ptr(badc)[2], m2 = ptr(badc)[4];
  (void)m2;
  // With one variable, the total degree fills the upper 32 bits: 2^63 >> 32 = 2^31, one more than
  // the largest int.
  const UINT64 topbit =
      fx.d.poly_words(fx.d.sequence({fx.d.variable()}), {{UINT64{1} << 63, imm(1)}});
  int T[8];
  long E[8], M[8];
  // The expected texts pin the order of the checks. Rows with zero terms use dx = 0 to get past
  // the dx check, since no term can exceed it, and so reach the later ones.
  const std::vector<Stop> stops = {
      {"dx too small before the line",
       [&](Fixture3& f) { getsupport64s(ptr(f.f), 3, f.alpha, 2, 1, 1, T, E, M, 11); },
       "dx too small\n"},
      {"dx too small before x is checked",
       [&](Fixture3& f) { getsupport64s(ptr(f.f), 3, f.alpha, 2, 0, 2, T, E, M, 11); },
       "dx too small\n"},
      {"too many variables after the line",
       [&](Fixture3& f) { getsupport64s(ptr(f.f), 0, f.alpha, 33, 1, 0, T, E, M, 11); },
       "#f=0 n=33 dx=0 x=1\ntoo many variables\n"},
      {"x below range",
       [&](Fixture3& f) { getsupport64s(ptr(f.f), 0, f.alpha, 2, 0, 0, T, E, M, 11); },
       "#f=0 n=2 dx=0 x=0\nx=0 out of range\n"},
      {"x above range",
       [&](Fixture3& f) { getsupport64s(ptr(f.f), 0, f.alpha, 2, 3, 0, T, E, M, 11); },
       "#f=0 n=2 dx=0 x=3\nx=3 out of range\n"},
      {"not a poly",
       [&](Fixture3& f) { getsupport64s(ptr(seqp), 0, f.alpha, 2, 1, 0, T, E, M, 11); },
       "#f=0 n=2 dx=0 x=1\ngetdeg64s: input is not a POLY DAG\n"},
      {"coefficient not immediate",
       [&](Fixture3& f) { getsupport64s(ptr(badc), 2, f.alpha, 2, 1, 1, T, E, M, 11); },
       "#f=2 n=2 dx=1 x=1\ncoefficient is not immediate\n"},
      {"homo: too many variables first",
       [&](Fixture3& f) { getsupporthomo64s(ptr(seqp), 1, f.alpha, 33, 0, T, E, M, 11); },
       "too many variables\n"},
      {"homo: not a poly",
       [&](Fixture3& f) { getsupporthomo64s(ptr(seqp), 0, f.alpha, 2, 0, T, E, M, 11); },
       "getdeg64s: input is not a POLY DAG\n"},
      {"homo: coefficient not immediate, before its line",
       [&](Fixture3& f) { getsupporthomo64s(ptr(badc), 2, f.alpha, 2, 4, T, E, M, 11); },
       "c=2  z=" + std::to_string(m1) + "\ncoefficient is not immediate\n"},
      {"homo: deg too small, after its line",
       [&](Fixture3& f) { getsupporthomo64s(ptr(f.f), 3, f.alpha, 2, 2, T, E, M, 11); },
       "c=3  z=" + std::to_string(ptr(fx.f)[2]) + "\ndeg too small\n"},
      {"homo: a 32-bit total degree of 2^31 or more fits no T",
       [&](Fixture3& f) { getsupporthomo64s(ptr(topbit), 1, f.alpha, 1, 4, T, E, M, 11); },
       "c=1  z=" + std::to_string(UINT64{1} << 63) + "\ndeg too small\n"},
  };
  for (const auto& s : stops) {
    // Each stop exits with code 1, so every row needs a child of its own; otherwise the first
    // would end the whole test run.
    auto r = run_in_child([&] { s.call(fx); });
    EXPECT_EQ(r.exit_code, 1) << s.name;
    EXPECT_EQ(r.out, s.out) << s.name;
  }
}

// Random polynomials in 1..8 variables: E and M against a stable grouping by
// the degree in x done here, with monomial values from plain arithmetic.
TEST(HostSupport, RandomisedStableCountingSort) {
  Rng rng(test_seed(52));
  for (int it = 0; it < scaled(200); ++it) {
    const u64 p = test_primes()[rng.below(test_primes().size())];
    const int n = 1 + static_cast<int>(rng.below(8));
    // An exponent must fit its packed field, at most 2^width - 1, and is kept to 11 or less so
    // that terms often share a degree.
    const long emax = std::min<long>((1L << pack_width(n)) - 1, static_cast<long>(rng.below(12)));
    Dag d;
    std::vector<UINT64> vars;
    for (int i = 0; i < n; ++i) vars.push_back(d.variable());
    const int nt = static_cast<int>(rng.below(40));
    // Coefficients lie in [-2^61, 2^61), both signs included; the functions stop on one that is
    // not immediate.
    const std::vector<Term> terms = random_terms(
        rng, nt, n, emax, [&] { return static_cast<long>(rng.word() >> 2) - (1L << 61); });
    const UINT64 f = d.poly(d.sequence(vars), terms);
    std::vector<u64> alpha(n);
    // Whole words, not reduced mod p, so the functions must cope with values of p or more; the
    // reference reduces them first.
    for (auto& a : alpha) a = rng.biased_word();
    const int x = 1 + static_cast<int>(rng.below(static_cast<u64>(n)));
    // Up to two degrees beyond emax, whose counts must come out as 0.
    const int dx = static_cast<int>(emax + rng.below(3));
    std::vector<int> T(dx + 1, -1), H(n * emax + 1, -1);
    // One slot more than there are terms: the last 12345 must survive, which catches a write past
    // the end.
    std::vector<long> E(nt + 1, 12345), M(nt + 1, 12345), E2(nt + 1, 12345), M2(nt + 1, 12345);
    {
      QuietStdout q;
      getsupport64s(ptr(f), nt, alpha.data(), n, x, dx, T.data(), E.data(), M.data(), p);
      getsupporthomo64s(ptr(f), nt, alpha.data(), n, static_cast<int>(n * emax), H.data(),
                        E2.data(), M2.data(), p);
    }
    std::vector<int> Tw(dx + 1, 0), Hw(n * emax + 1, 0);
    std::vector<long> Ew, Mw, E2w, M2w;
    // Scanning all terms once per degree, in stored order, is stable by construction: degrees 2,
    // 0, 2 give the second term, then the first, then the third.
    for (long deg = 0; deg <= dx; ++deg)
      for (const auto& t : terms) {
        if (t.exps[x - 1] != deg) continue;
        ++Tw[deg];
        Ew.push_back(t.coeff);
        u64 v = 1 % p;
        // The power of x is left out, as that variable is the one grouped by.
        for (int i = 0; i < n; ++i)
          if (i != x - 1) v = ref_mul(v, ref_pow(alpha[i] % p, t.exps[i], p), p);
        Mw.push_back(static_cast<long>(v));
      }
    // Reference for the homogeneous form: no regrouping, every variable's power included, and only
    // the counts indexed by total degree.
    for (const auto& t : terms) {
      long tot = 0;
      u64 v = 1 % p;
      for (int i = 0; i < n; ++i) {
        tot += t.exps[i];
        v = ref_mul(v, ref_pow(alpha[i] % p, t.exps[i], p), p);
      }
      ++Hw[tot];
      E2w.push_back(t.coeff);
      M2w.push_back(static_cast<long>(v));
    }
    // Matches the untouched sentinel slot, so the vector comparisons below also check the bound.
    Ew.push_back(12345), Mw.push_back(12345), E2w.push_back(12345), M2w.push_back(12345);
    const std::string ctx = "seed " + std::to_string(rng.seed()) + " it " + std::to_string(it) +
                            " p " + std::to_string(p) + " x " + std::to_string(x) + " alpha " +
                            words_str(alpha) + " terms " + terms_str(terms);
    ASSERT_EQ(T, Tw) << ctx;
    ASSERT_EQ(E, Ew) << ctx;
    ASSERT_EQ(M, Mw) << ctx;
    ASSERT_EQ(H, Hw) << ctx;
    ASSERT_EQ(E2, E2w) << ctx;
    ASSERT_EQ(M2, M2w) << ctx;
  }
}

}  // namespace
