// Header accessors, variable lookup, term counters and scratch allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "host_util.hpp"
#include "support/child.hpp"
#include "support/testrand.hpp"

using namespace gcd6::stub;
using gcd6::test::run_in_child;

namespace {

TEST(HostHeader, LengthAndIdReadOnlyTheirBits) {
  // Bits 38..63 carry junk that the accessors must not read.
  UINT64 obj[3] = {(0xabcdefULL << 38) | (UINT64{17} << 32) | 3, 0, 0};
  EXPECT_EQ(getVorluLEN(obj), 3);
  EXPECT_EQ(getVorluID(obj), 17);
  UINT64 big[1] = {(UINT64{63} << 32) | 0xffffffffULL};
  EXPECT_EQ(getVorluLEN(big), 0xffffffffL);
  EXPECT_EQ(getVorluID(big), 63);
  Dag d;
  const UINT64 s = d.sequence({imm(1), imm(2)});
  EXPECT_EQ(getVorluLEN(ptr(s)), 3);
  EXPECT_EQ(getVorluID(ptr(s)), kDagSequence);
}

TEST(HostIndexOfX, FirstPositionByIdentity) {
  Dag d;
  const UINT64 x = d.variable(), y = d.variable(), z = d.variable();
  const UINT64 s = d.sequence({x, y, x});
  EXPECT_EQ(indexofx(ptr(s), 4, x), 1);
  EXPECT_EQ(indexofx(ptr(s), 4, y), 2);
  EXPECT_EQ(indexofx(ptr(s), 4, z), 0);
  EXPECT_EQ(indexofx(ptr(s), 1, x), 0);
  EXPECT_EQ(indexofx(ptr(s), 0, x), 0);
  EXPECT_EQ(indexofx(ptr(s), 2, y), 0);  // only words 1..len-1 are searched
  // A copy of a variable with the same contents is another object.
  const UINT64 x2 = d.object(kDagVariable, {ptr(x)[1]});
  EXPECT_EQ(indexofx(ptr(s), 4, x2), 0);
}

// 3 variables, width 16: x1^2*x2*x3^3 has fields 6, 2, 1, 3 from the top.
TEST(HostCounters, WorkedMonomial) {
  Dag d;
  const UINT64 vs = d.sequence({d.variable(), d.variable(), d.variable()});
  const UINT64 f = d.poly(vs, {{{2, 1, 3}, 7}});
  EXPECT_EQ(ptr(f)[2], 0x0006000200010003ULL);
  int dmax[3] = {-5, -5, -5};
  getdegs64s(ptr(f), 1, dmax, 3);
  EXPECT_EQ(dmax[0], 2);
  EXPECT_EQ(dmax[1], 1);
  EXPECT_EQ(dmax[2], 3);
  const int want[4] = {6, 2, 1, 3};  // x = 0, 1, 2, 3
  for (int x = 0; x <= 3; ++x) {
    int T[8];
    for (int& t : T) t = -9;
    getterms64s(ptr(f), 1, T, 7, x, 3);
    for (int k = 0; k <= 7; ++k) EXPECT_EQ(T[k], k == want[x] ? 1 : 0) << "x=" << x << " k=" << k;
  }
  int H[7];
  gettermshomo64s(ptr(f), 1, H, 6, 3);
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(H[k], k == 6 ? 1 : 0);
}

TEST(HostCounters, NoTermsAndNoVariables) {
  Dag d;
  const UINT64 vs = d.sequence({d.variable(), d.variable()});
  const UINT64 f = d.poly(vs, {{{1, 2}, 1}});
  int dmax[2] = {9, 9};
  getdegs64s(ptr(f), 0, dmax, 2);
  EXPECT_EQ(dmax[0], 0);
  EXPECT_EQ(dmax[1], 0);
  int T[3] = {9, 9, 9};
  getterms64s(ptr(f), 0, T, 2, 1, 2);
  EXPECT_EQ(T[0] + T[1] + T[2], 0);
  int T2[3] = {9, 9, 9};
  gettermshomo64s(ptr(f), 0, T2, 2, 2);
  EXPECT_EQ(T2[0] + T2[1] + T2[2], 0);

  // n = 0: dmax untouched, every term at degree 0, the whole word as total degree.
  const UINT64 g = d.poly_words(d.sequence({}), {{5, imm(1)}, {0, imm(2)}});
  int dm[1] = {42};
  getdegs64s(ptr(g), 2, dm, 0);
  EXPECT_EQ(dm[0], 42);
  int U[2] = {9, 9};
  getterms64s(ptr(g), 2, U, 1, 0, 0);
  EXPECT_EQ(U[0], 2);
  EXPECT_EQ(U[1], 0);
  int V[6];
  gettermshomo64s(ptr(g), 2, V, 5, 0);
  EXPECT_EQ(V[5], 1);
  EXPECT_EQ(V[0], 1);
}

TEST(HostCounters, TotalDegreeMaskedOnlyForXZero) {
  // n = 2, w = 21: a total degree of 2^21 + 1 reads 1 under the mask.
  Dag d;
  const UINT64 vs = d.sequence({d.variable(), d.variable()});
  const UINT64 m = (UINT64{(1u << 21) + 1} << 42) | 1;
  const UINT64 f = d.poly_words(vs, {{m, imm(1)}});
  int T[2] = {0, 0};
  getterms64s(ptr(f), 1, T, 1, 0, 2);
  EXPECT_EQ(T[1], 1);
  auto r = run_in_child([&] {
    int H[2];
    gettermshomo64s(ptr(f), 1, H, 1, 2);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "D too small\n");
}

TEST(HostCounters, Randomised) {
  gcd6::test::Rng rng(gcd6::test::test_seed(61));
  for (int it = 0; it < gcd6::test::scaled(300); ++it) {
    const int n = 1 + static_cast<int>(rng.below(8));
    const int w = pack_width(n);
    const long emax = std::min<long>((1L << w) - 1, 1 + static_cast<long>(rng.below(40)));
    Dag d;
    std::vector<UINT64> vars;
    for (int i = 0; i < n; ++i) vars.push_back(d.variable());
    std::vector<Term> terms;
    const int t = static_cast<int>(rng.below(30));
    for (int k = 0; k < t; ++k) {
      Term tm{{}, 1};
      long tot = 0;
      for (int i = 0; i < n; ++i) {
        tm.exps.push_back(static_cast<long>(rng.below(static_cast<std::uint64_t>(emax) + 1)));
        tot += tm.exps.back();
      }
      if (tot >= (1L << (63 - n * w))) continue;  // the total must fit, top bit clear
      terms.push_back(tm);
    }
    const UINT64 f = d.poly(d.sequence(vars), terms);
    const int nt = static_cast<int>(terms.size());
    std::vector<int> dmax(n, -1);
    getdegs64s(ptr(f), nt, dmax.data(), n);
    const int x = static_cast<int>(rng.below(static_cast<std::uint64_t>(n) + 1));
    const int dx = static_cast<int>(emax) * n + 1;
    std::vector<int> T(dx + 1, -1), H(dx + 1, -1), Tw(dx + 1, 0), Hw(dx + 1, 0);
    std::vector<int> dw(n, 0);
    for (const auto& tm : terms) {
      long tot = 0;
      for (int i = 0; i < n; ++i) {
        dw[i] = std::max<int>(dw[i], static_cast<int>(tm.exps[i]));
        tot += tm.exps[i];
      }
      ++Tw[x == 0 ? tot : tm.exps[x - 1]];
      ++Hw[tot];
    }
    getterms64s(ptr(f), nt, T.data(), dx, x, n);
    gettermshomo64s(ptr(f), nt, H.data(), dx, n);
    ASSERT_EQ(dmax, dw) << "seed " << rng.seed() << " it " << it << " "
                        << gcd6::test::terms_str(terms);
    ASSERT_EQ(T, Tw) << "seed " << rng.seed() << " it " << it << " x " << x;
    ASSERT_EQ(H, Hw) << "seed " << rng.seed() << " it " << it;
  }
}

// The stops, each with its exact line and the counts kept before it.
TEST(HostCounters, Stops) {
  Dag d;
  const UINT64 vs = d.sequence({d.variable(), d.variable()});
  const UINT64 f = d.poly(vs, {{{1, 0}, 1}, {{3, 0}, 1}});
  const UINT64 s = d.sequence({imm(1)});
  auto r = run_in_child([&] {
    int dm[2];
    getdegs64s(ptr(s), 0, dm, 2);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "getdeg64s: input is not a POLY DAG\n");

  int T[3] = {7, 7, 7};
  r = run_in_child([&] {
    getterms64s(ptr(f), 2, T, 2, 1, 2);
    std::printf("not reached\n");
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "dx too small\n");

  // dx < 0 with a term: T untouched, stop at the first term.
  r = run_in_child([&] {
    int U[1] = {7};
    getterms64s(ptr(f), 1, U, -1, 1, 2);
  });
  EXPECT_EQ(r.out, "dx too small\n");
  EXPECT_EQ(r.exit_code, 1);
  r = run_in_child([&] {
    int U[1] = {7};
    gettermshomo64s(ptr(f), 1, U, -1, 2);
  });
  EXPECT_EQ(r.out, "D too small\n");
  EXPECT_EQ(r.exit_code, 1);
}

// A variable outside 0..n selects a field outside the word: the counts stay
// inside T or the call stops, with no undefined shift.
TEST(HostCounters, VariableOutsideTheWord) {
  Dag d;
  const UINT64 vs = d.sequence({d.variable(), d.variable(), d.variable()});
  const UINT64 f = d.poly(vs, {{{1, 2, 3}, 1}});
  const UINT64 neg = d.poly_words(vs, {{~UINT64{0} << 50, imm(1)}});
  for (int x : {-1000000000, -5, -1, 4, 5, 99, 2147483647}) {
    int T[4] = {-1, -1, -1, -1};
    getterms64s(ptr(f), 1, T, 3, x, 3);
    EXPECT_EQ(T[0] + T[1] + T[2] + T[3], 1) << "x=" << x;
    auto r = run_in_child([&] {
      int U[4];
      getterms64s(ptr(neg), 1, U, 3, x, 3);
      std::printf("%d\n", U[0] + U[1] + U[2] + U[3]);
    });
    EXPECT_TRUE(r.out == "1\n" || (r.out == "dx too small\n" && r.exit_code == 1)) << r.out;
  }
  // One variable: a field of 2^31 or more has no int place in T.
  const UINT64 one = d.poly_words(d.sequence({d.variable()}), {{0xffffffffULL, imm(1)}});
  auto r = run_in_child([&] {
    int U[4];
    getterms64s(ptr(one), 1, U, 3, 1, 1);
  });
  EXPECT_EQ(r.out, "dx too small\n");
  // A word with the top bit set reads a negative total degree.
  r = run_in_child([&] {
    int U[4];
    gettermshomo64s(ptr(neg), 1, U, 3, 3);
  });
  EXPECT_EQ(r.out, "D too small\n");
}

TEST(HostArray, AllocatesAndFrees) {
  long* a = array(0);
  ASSERT_NE(a, nullptr);
  std::free(a);
  long* b = array(1000);
  b[999] = 5;
  std::free(b);
  int* c = array32s(0);
  ASSERT_NE(c, nullptr);
  std::free(c);
  int* e = array32s(10);
  e[9] = 1;
  std::free(e);
  auto r = run_in_child([] { (void)array(-1); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "out of memory\n");
  r = run_in_child([] { (void)array32s(1L << 62); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "out of memory\n");
}

}  // namespace
