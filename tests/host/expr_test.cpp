// Expression and list evaluation: evalrec with caller tables, eval64s and the
// two list functions with their codes, and randomised trees against plain
// arithmetic.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "host_util.hpp"
#include "support/child.hpp"
#include "support/testrand.hpp"

using namespace gcd6::stub;
using namespace gcd6::test;

namespace {

constexpr u64 kP = 101;

// Variables x (= 3) and z (= 0), tables up to power 6, for direct evalrec calls.
struct Direct {
  Dag d;
  UINT64 x = d.variable(), z = d.variable(true), w = d.variable();
  UINT64 X = d.sequence({x, z});
  std::vector<long> tx, tz;
  long* P[3];
  long vals[3] = {0, 3, 0};
  recip_t R = recip1(kP);
  Direct() {
    for (u64 e = 0; e <= 6; ++e) {
      tx.push_back(static_cast<long>(ref_pow(3, e, kP)));
      tz.push_back(e == 0 ? 1 : 0);
    }
    P[0] = nullptr;
    P[1] = tx.data();
    P[2] = tz.data();
  }
  long eval(UINT64 f) { return evalrec(f, ptr(X), vals, P, kP, R); }
  // Value and everything printed, from a child.
  std::string run(UINT64 f) {
    auto r = run_in_child([&] { std::printf("=%ld\n", eval(f)); });
    return r.out;
  }
};

TEST(HostEvalRec, Values) {
  Direct t;
  Dag& d = t.d;
  EXPECT_EQ(t.eval(imm(-1)), static_cast<long>(kP - 1));
  EXPECT_EQ(t.eval(imm(-(1L << 62))), static_cast<long>(ref_red(-(1L << 62), kP)));
  EXPECT_EQ(t.eval(imm(kP + 7)), 7);
  EXPECT_EQ(t.eval(d.sum({})), 0);
  EXPECT_EQ(t.eval(d.product({})), 1);
  EXPECT_EQ(t.eval(t.x), 3);
  EXPECT_EQ(t.eval(t.z), 0);
  // x^-2 = 1/9.
  EXPECT_EQ(t.eval(d.product({{t.x, -2}})), static_cast<long>(ref_inv(9, kP)));
  // (x + 2)^3 * x^0 * z^0: the sum is raised, exponent 0 gives 1.
  const UINT64 s = d.sum({{t.x, imm(1)}, {imm(2), imm(1)}});
  EXPECT_EQ(t.eval(d.product({{s, 3}, {t.x, 0}, {t.z, 0}})), 125 % 101);
  EXPECT_EQ(t.eval(d.product({{imm(0), 0}})), 1);
  // 4*x^2 - 5*z + 7 as a sum of (term, coefficient) pairs.
  const UINT64 e = d.sum({{d.product({{t.x, 2}}), imm(4)}, {t.z, imm(-5)}, {imm(7), imm(1)}});
  EXPECT_EQ(t.eval(e), 43);
  // A packed polynomial is evaluated from the same tables: x^2*z^0 + 3*x.
  const UINT64 pp = d.poly(d.sequence({t.z, t.x}), {{{0, 2}, 1}, {{0, 1}, 3}});
  EXPECT_EQ(t.eval(pp), 18);
  EXPECT_EQ(t.eval(d.sum({{pp, imm(2)}})), 36);
}

TEST(HostEvalRec, FailureTable) {
  Direct t;
  Dag& d = t.d;
  const UINT64 zinv = d.product({{t.z, -1}});
  struct Row {
    const char* name;
    UINT64 f;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"negative exponent on 0", zinv, "division by zero\n=-2\n"},
      {"inside a sum", d.sum({{zinv, imm(1)}}), "division by zero\n=-1\n"},
      {"term and coefficient both evaluated", d.sum({{zinv, d.product({{t.z, -1}})}}),
       "division by zero\ndivision by zero\n=-1\n"},
      // One object is evaluated once per call, however many paths lead to it.
      {"a shared failing object prints once",
       d.sum({{zinv, zinv}, {d.sum({{zinv, imm(1)}}), imm(1)}}), "division by zero\n=-1\n"},
      {"a failing term of a later pair", d.sum({{imm(1), imm(1)}, {t.w, imm(1)}}), "=-1\n"},
      {"non-immediate exponent", d.object(kDagProduct, {t.x, t.x}), "=-1\n"},
      {"variable not in X", t.w, "=-4\n"},
      {"base that fails passes its code", d.product({{t.x, 1}, {d.product({{t.w, 1}}), 2}}),
       "=-4\n"},
      {"base raised to a negative power that is 0", d.product({{d.sum({}), -3}}),
       "division by zero\n=-2\n"},
      {"unknown type id", d.sequence({imm(1)}), "idfail=31\n=-1\n"},
      {"list is not an expression", d.list({imm(1)}), "idfail=32\n=-1\n"},
      {"poly missing a variable", d.poly(d.sequence({t.w}), {}),
       "poly is not fully evaluated\n=-7\n"},
      {"poly without a sequence", d.poly_words(imm(1), {}), "=-7\n"},
      {"sum with a pair cut short", d.object(kDagSum, {imm(1), imm(2), imm(3)}), "=-1\n"},
      {"product with a pair cut short", d.object(kDagProduct, {t.x}), "=-1\n"},
  };
  for (const auto& row : rows) EXPECT_EQ(t.run(row.f), row.out) << row.name;
  // X of length 1: every variable is unknown.
  const UINT64 e = d.sequence({});
  EXPECT_EQ(evalrec(t.x, ptr(e), t.vals, t.P, kP, t.R), -4);
}

// eval64s with its three lists: the codes in the order they are tested.
TEST(HostEval64s, Codes) {
  Dag d;
  const UINT64 x = d.variable(), y = d.variable();
  const UINT64 X = d.list({x, y}), A = d.int_list({5, 6}), D = d.int_list({2, 1});
  const UINT64 f = d.sum({{d.product({{x, 2}}), imm(1)}, {y, imm(1)}});
  EXPECT_EQ(eval64s(f, ptr(X), ptr(A), ptr(D), kP), 31);
  const UINT64 notlist = d.sequence({x, y});
  const UINT64 badseq = d.list_of(d.list({x, y}));
  struct Row {
    const char* name;
    UINT64 X, A, D;
    long code;
  };
  const std::vector<Row> rows = {
      {"X not a list", notlist, A, D, -2},
      {"X's word 1 not a sequence", badseq, A, D, -3},
      {"X's word 1 an immediate", d.list_of(imm(1)), A, D, -3},
      {"X without word 1", d.object(kDagList, {}), A, D, -3},
      {"A not a list", X, notlist, D, -4},
      {"A's word 1 not a sequence", X, badseq, D, -5},
      {"A element not immediate", X, d.list({imm(5), y}), D, -6},
      {"A shorter than X", X, d.int_list({5}), D, -6},
      {"D not a list", X, A, notlist, -7},
      {"D's word 1 not a sequence", X, A, badseq, -8},
      {"D shorter", X, A, d.int_list({2}), -9},
      {"D longer", X, A, d.int_list({2, 1, 1}), -9},
      {"D element not immediate", X, A, d.list({imm(2), x}), -10},
      {"D element negative", X, A, d.int_list({2, -1}), -10},
      // Earlier tests win.
      {"X and A both bad", notlist, notlist, D, -2},
      {"A element and D both bad", X, d.list({x, y}), notlist, -6},
  };
  for (const auto& row : rows) {
    auto r = run_in_child(
        [&] { std::printf("%ld\n", eval64s(f, ptr(row.X), ptr(row.A), ptr(row.D), kP)); });
    EXPECT_EQ(r.out, std::to_string(row.code) + "\n") << row.name;
  }
  // A longer than X is accepted.
  EXPECT_EQ(eval64s(f, ptr(X), ptr(d.int_list({5, 6, 7})), ptr(D), kP), 31);
}

TEST(HostEval64s, NoVariablesAndOneVariable) {
  Dag d;
  const UINT64 E = d.list({});
  EXPECT_EQ(eval64s(imm(-3), ptr(E), ptr(E), ptr(E), kP), static_cast<long>(kP - 3));
  EXPECT_EQ(eval64s(d.sum({{imm(4), imm(5)}, {imm(1), imm(-1)}}), ptr(E), ptr(E), ptr(E), kP), 19);
  const UINT64 x = d.variable();
  EXPECT_EQ(eval64s(x, ptr(E), ptr(E), ptr(E), kP), -4);
  EXPECT_EQ(eval64s(x, ptr(d.list({x})), ptr(d.int_list({5})), ptr(d.int_list({1})), kP), 5);
  EXPECT_EQ(eval64s(x, ptr(d.list({x})), ptr(d.int_list({-5})), ptr(d.int_list({1})), kP), 96);
}

// Bounds below the powers that are used still give the value, from outside
// the tables; more than 63 variables are evaluated like any other count.
TEST(HostEval64s, BoundsBelowUseAndManyVariables) {
  Dag d;
  const UINT64 x = d.variable(), y = d.variable();
  const UINT64 X = d.list({x, y}), A = d.int_list({3, 7});
  const UINT64 D0 = d.int_list({0, 0});
  EXPECT_EQ(eval64s(x, ptr(X), ptr(A), ptr(D0), kP), 3);
  EXPECT_EQ(eval64s(d.product({{x, 5}, {y, -2}}), ptr(X), ptr(A), ptr(d.int_list({2, 1})), kP),
            static_cast<long>(ref_mul(243 % kP, ref_inv(49, kP), kP)));
  const UINT64 pp = d.poly(d.sequence({y, x}), {{{3, 4}, 2}});
  EXPECT_EQ(eval64s(pp, ptr(X), ptr(A), ptr(D0), kP),
            static_cast<long>(ref_mul(2, ref_mul(ref_pow(7, 3, kP), 81, kP), kP)));

  for (int n : {63, 64, 65, 130}) {
    std::vector<UINT64> vars;
    std::vector<long> vals, degs;
    for (int i = 0; i < n; ++i) {
      vars.push_back(d.variable());
      vals.push_back(i + 2);
      degs.push_back(2);
    }
    const UINT64 last = vars.back();
    // x_n^2 * x_1 + x_(n-1): values n+1, 2, n.
    const UINT64 f = d.sum({{d.product({{last, 2}, {vars[0], 1}}), imm(1)}, {vars[n - 2], imm(1)}});
    const u64 want = (static_cast<u64>(n + 1) * (n + 1) * 2 + n) % kP;
    const UINT64 Xn = d.list(vars), An = d.int_list(vals), Dn = d.int_list(degs);
    EXPECT_EQ(eval64s(f, ptr(Xn), ptr(An), ptr(Dn), kP), static_cast<long>(want)) << n;
    const UINT64 F = d.list({d.list({f, last})});
    long out[2] = {-1, -1};
    EXPECT_EQ(evallists64s(ptr(F), ptr(Xn), ptr(An), ptr(Dn), out, kP), 1) << n;
    EXPECT_EQ(out[0], static_cast<long>(want));
    long out2[2] = {-1, -1};
    EXPECT_EQ(myevallists64s(ptr(F), ptr(Xn), ptr(An), ptr(Dn), out2, kP), 1) << n;
    EXPECT_EQ(out2[1], (n + 1) % static_cast<long>(kP));
  }
}

// The list functions: layouts and codes.
struct Lists {
  Dag d;
  UINT64 x = d.variable(), y = d.variable();
  UINT64 X = d.list({x, y}), A = d.int_list({2, 3}), D = d.int_list({1, 1});
  UINT64 zinv = d.product({{d.sum({}), -1}});
  UINT64 L2 = d.list({x, y});                       // 2, 3
  UINT64 L2b = d.list({imm(10), d.sum({{x, y}})});  // 10, 6
  UINT64 L3 = d.list({imm(1), imm(2), imm(3)});
  UINT64 L3b = d.list({imm(4), imm(5), imm(6)});
};

std::string run_lists(bool my, const UINT64* F, const UINT64* X, const UINT64* A, const UINT64* D,
                      int n) {
  auto r = run_in_child([&] {
    std::vector<long> out(static_cast<std::size_t>(n), -1);
    const long res =
        my ? myevallists64s(F, X, A, D, out.data(), kP) : evallists64s(F, X, A, D, out.data(), kP);
    std::printf("%ld:", res);
    for (long v : out) std::printf(" %ld", v);
    std::printf("\n");
  });
  return r.out;
}

TEST(HostEvalLists, Layouts) {
  Lists t;
  Dag& d = t.d;
  const UINT64 F22 = d.list({t.L2, t.L2b});
  EXPECT_EQ(run_lists(false, ptr(F22), ptr(t.X), ptr(t.A), ptr(t.D), 5), "1: 2 3 10 6 -1\n");
  // Stride M = 3 for the wide rows.
  EXPECT_EQ(run_lists(true, ptr(F22), ptr(t.X), ptr(t.A), ptr(t.D), 6), "1: 2 3 -1 10 6 -1\n");
  const UINT64 F33 = d.list({t.L3, t.L3b});
  EXPECT_EQ(run_lists(true, ptr(F33), ptr(t.X), ptr(t.A), ptr(t.D), 7), "1: 1 2 3 4 5 6 -1\n");
  // Lengths 2 and 3.
  const UINT64 F23 = d.list({t.L2, t.L3});
  EXPECT_EQ(run_lists(false, ptr(F23), ptr(t.X), ptr(t.A), ptr(t.D), 6),
            "lists must be same length\n-10: -1 -1 -1 -1 -1 -1\n");
  EXPECT_EQ(run_lists(true, ptr(F23), ptr(t.X), ptr(t.A), ptr(t.D), 6), "1: 2 3 -1 1 2 -1\n");
  // A later list shorter than the first: nothing evaluated, nothing printed.
  const UINT64 F32 = d.list({d.list({t.zinv, imm(1), imm(2)}), t.L2});
  EXPECT_EQ(run_lists(true, ptr(F32), ptr(t.X), ptr(t.A), ptr(t.D), 6), "-10: -1 -1 -1 -1 -1 -1\n");
  // No lists; lists with no expressions.
  EXPECT_EQ(run_lists(false, ptr(d.list({})), ptr(t.X), ptr(t.A), ptr(t.D), 1), "1: -1\n");
  EXPECT_EQ(run_lists(true, ptr(d.list({})), ptr(t.X), ptr(t.A), ptr(t.D), 1), "1: -1\n");
  const UINT64 Fe = d.list({d.list({}), d.list({})});
  EXPECT_EQ(run_lists(false, ptr(Fe), ptr(t.X), ptr(t.A), ptr(t.D), 1), "1: -1\n");
  EXPECT_EQ(run_lists(true, ptr(Fe), ptr(t.X), ptr(t.A), ptr(t.D), 1), "1: -1\n");
  // A failure keeps the entries written before it.
  const UINT64 Ff = d.list({t.L2, d.list({imm(7), t.zinv})});
  EXPECT_EQ(run_lists(false, ptr(Ff), ptr(t.X), ptr(t.A), ptr(t.D), 4),
            "division by zero\n-2: 2 3 7 -1\n");
  EXPECT_EQ(run_lists(true, ptr(Ff), ptr(t.X), ptr(t.A), ptr(t.D), 6),
            "division by zero\n-2: 2 3 -1 7 -1 -1\n");
}

TEST(HostEvalLists, Codes) {
  Lists t;
  Dag& d = t.d;
  const UINT64 F = d.list({t.L2, t.L2b});
  const UINT64 notlist = d.sequence({t.x, t.y});
  const UINT64 nolist1 = d.object(kDagList, {});
  struct Row {
    const char* name;
    UINT64 F, X, A, D;
    std::string out;  // printed line, then the code
  };
  const std::vector<Row> rows = {
      {"X not a list", F, notlist, t.A, t.D, "-1"},
      {"X without word 1", F, nolist1, t.A, t.D, "-1"},
      {"A not a list", F, t.X, notlist, t.D, "-2"},
      {"A's sequence length", F, t.X, d.int_list({1}), t.D, "-3"},
      {"A element not immediate", F, t.X, d.list({imm(1), t.x}), t.D, "-4"},
      {"D not a list", F, t.X, t.A, notlist, "-5"},
      {"D's sequence length", F, t.X, t.A, d.int_list({1, 1, 1}), "-6"},
      {"F not a list", notlist, t.X, t.A, t.D, "-7"},
      {"F element not a list", d.list({t.L2, imm(3)}), t.X, t.A, t.D, "list expected\n-9"},
      {"F element a sequence", d.list({t.L2, d.sequence({})}), t.X, t.A, t.D, "list expected\n-9"},
      {"D element not immediate", F, t.X, t.A, d.list({imm(1), t.x}), "-10"},
      {"D element -1", F, t.X, t.A, d.int_list({1, -1}), "-10"},
      {"F tested before D's elements", notlist, t.X, t.A, d.int_list({-1, -1}), "-7"},
      {"lists before D's elements", d.list({t.L2, imm(1)}), t.X, t.A, d.int_list({-1, 0}),
       "list expected\n-9"},
      {"sequences behind the lists are not tested",
       d.list({d.list_of(d.object(kDagSum, {imm(4), imm(5)}))}), t.X, t.A, t.D, "1"},
  };
  for (const auto& row : rows) {
    for (bool my : {false, true}) {
      auto r = run_in_child([&] {
        long out[8] = {0};
        const long res =
            my ? myevallists64s(ptr(row.F), ptr(row.X), ptr(row.A), ptr(row.D), out, kP)
               : evallists64s(ptr(row.F), ptr(row.X), ptr(row.A), ptr(row.D), out, kP);
        std::printf("%ld\n", res);
      });
      EXPECT_EQ(r.out, row.out + "\n") << row.name << (my ? " (my)" : "");
    }
  }
}

// Random expression trees over 1..8 variables with their values computed here.
class Gen {
 public:
  Gen(Dag& d, Rng& rng, int n, u64 p) : d_(d), rng_(rng), p_(p), need(n, 0) {
    for (int i = 0; i < n; ++i) {
      vars.push_back(d.variable(rng.below(3) == 0));
      ints.push_back(static_cast<long>(rng.biased_word() >> 2) * (rng.below(2) ? 1 : -1));
      vals.push_back(ref_red(ints.back(), p));
    }
  }
  // An expression and its value; now and then one built before, so that the
  // trees share subexpressions.
  std::pair<UINT64, u64> expr(int depth) {
    if (!built_.empty() && rng_.below(5) == 0) return built_[rng_.below(built_.size())];
    built_.push_back(fresh(depth));
    return built_.back();
  }
  std::pair<UINT64, u64> fresh(int depth) {
    const int kind = static_cast<int>(rng_.below(depth <= 0 ? 2 : 5));
    const int n = static_cast<int>(vars.size());
    switch (kind) {
      case 0: {
        const long v = static_cast<long>(rng_.biased_word() >> 2) * (rng_.below(2) ? 1 : -1);
        return {imm(v), ref_red(v, p_)};
      }
      case 1: {
        const int i = static_cast<int>(rng_.below(static_cast<u64>(n)));
        need[i] = std::max(need[i], 1L);
        return {vars[i], vals[i]};
      }
      case 2: {
        std::vector<std::pair<UINT64, UINT64>> pairs;
        u64 s = 0;
        for (int k = static_cast<int>(rng_.below(4)); k > 0; --k) {
          auto [a, va] = expr(depth - 1);
          auto [b, vb] = expr(depth - 1);
          pairs.emplace_back(a, b);
          s = ref_add(s, ref_mul(va, vb, p_), p_);
        }
        return {d_.sum(pairs), s};
      }
      case 3: {
        std::vector<std::pair<UINT64, long>> pairs;
        u64 v = 1 % p_;
        for (int k = static_cast<int>(rng_.below(4)); k > 0; --k) {
          long e = static_cast<long>(rng_.below(11)) - 5;
          UINT64 b;
          u64 vb;
          if (rng_.below(2)) {
            const int i = static_cast<int>(rng_.below(static_cast<u64>(n)));
            b = vars[i];
            vb = vals[i];
            need[i] = std::max(need[i], e < 0 ? -e : e);
          } else {
            std::tie(b, vb) = expr(depth - 1);
          }
          if (vb == 0 && e < 0) e = -e;
          u64 f = ref_pow(vb, static_cast<u64>(e < 0 ? -e : e), p_);
          if (e < 0) f = ref_inv(f, p_);
          v = ref_mul(v, f, p_);
          pairs.emplace_back(b, e);
        }
        return {d_.product(pairs), v};
      }
      default: {
        // A packed polynomial over a random subset of the variables, in random order.
        std::vector<int> idx;
        for (int i = 0; i < n; ++i)
          if (rng_.below(2)) idx.push_back(i);
        for (std::size_t i = idx.size(); i > 1; --i) std::swap(idx[i - 1], idx[rng_.below(i)]);
        const int m = static_cast<int>(idx.size());
        const long emax = std::min<long>(m ? (1L << pack_width(m)) - 1 : 0, 9);
        std::vector<UINT64> pv;
        for (int i : idx) pv.push_back(vars[i]);
        std::vector<Term> terms;
        u64 s = 0;
        for (int k = static_cast<int>(rng_.below(5)); k > 0; --k) {
          Term t{{}, static_cast<long>(rng_.biased_word() >> 2) * (rng_.below(2) ? 1 : -1)};
          u64 v = ref_red(t.coeff, p_);
          for (int j = 0; j < m; ++j) {
            const long e = static_cast<long>(rng_.below(static_cast<u64>(emax) + 1));
            t.exps.push_back(e);
            need[idx[j]] = std::max(need[idx[j]], e);
            v = ref_mul(v, ref_pow(vals[idx[j]], static_cast<u64>(e), p_), p_);
          }
          s = ref_add(s, v, p_);
          terms.push_back(t);
        }
        return {d_.poly(d_.sequence(pv), terms), s};
      }
    }
  }
  // Degree bounds: exact, generous, or (sometimes) below what is used.
  std::vector<long> bounds() {
    std::vector<long> b = need;
    const int mode = static_cast<int>(rng_.below(3));
    for (auto& x : b) {
      if (mode == 1) x += static_cast<long>(rng_.below(4));
      if (mode == 2) x = static_cast<long>(rng_.below(static_cast<u64>(x) + 1));
    }
    return b;
  }

  Dag& d_;
  Rng& rng_;
  u64 p_;
  std::vector<std::pair<UINT64, u64>> built_;
  std::vector<UINT64> vars;
  std::vector<long> ints;
  std::vector<u64> vals;
  std::vector<long> need;
};

TEST(HostEval64s, RandomisedTrees) {
  Rng rng(test_seed(55));
  for (int it = 0; it < scaled(400); ++it) {
    const u64 p = test_primes()[rng.below(test_primes().size() - 1)];  // p >= 11
    const int n = 1 + static_cast<int>(rng.below(8));
    Dag d;
    Gen g(d, rng, n, p);
    auto [f, want] = g.expr(3);
    const auto b = g.bounds();
    const long got =
        eval64s(f, ptr(d.list(g.vars)), ptr(d.int_list(g.ints)), ptr(d.int_list(b)), p);
    ASSERT_EQ(got, static_cast<long>(want)) << "seed " << rng.seed() << " it " << it << " p " << p
                                            << " n " << n << " bounds " << join(b);
  }
}

TEST(HostEvalLists, RandomisedAgainstEval) {
  Rng rng(test_seed(56));
  for (int it = 0; it < scaled(150); ++it) {
    const u64 p = test_primes()[rng.below(test_primes().size() - 1)];
    const int n = 1 + static_cast<int>(rng.below(8));
    Dag d;
    Gen g(d, rng, n, p);
    const int rows = static_cast<int>(rng.below(4)), K = 1 + static_cast<int>(rng.below(5));
    std::vector<UINT64> lists;
    std::vector<std::vector<u64>> want(rows);
    for (int j = 0; j < rows; ++j) {
      std::vector<UINT64> es;
      for (int t = 1; t < K; ++t) {
        auto [f, v] = g.expr(2);
        es.push_back(f);
        want[j].push_back(v);
      }
      lists.push_back(d.list(es));
    }
    const UINT64 F = d.list(lists);
    const auto b = g.bounds();
    const UINT64 X = d.list(g.vars), A = d.int_list(g.ints), D = d.int_list(b);
    for (bool my : {false, true}) {
      const long M = rows + 1, stride = my ? M : M - 1;
      const std::size_t size = static_cast<std::size_t>(rows * stride + K + 1);
      std::vector<long> out(size, -1), exp(size, -1);
      for (int j = 0; j < rows; ++j)
        for (int t = 1; t < K; ++t)
          exp[static_cast<std::size_t>(j * stride + t - 1)] = static_cast<long>(want[j][t - 1]);
      const long res = my ? myevallists64s(ptr(F), ptr(X), ptr(A), ptr(D), out.data(), p)
                          : evallists64s(ptr(F), ptr(X), ptr(A), ptr(D), out.data(), p);
      ASSERT_EQ(res, 1) << "seed " << rng.seed() << " it " << it;
      ASSERT_EQ(out, exp) << "seed " << rng.seed() << " it " << it << " my " << my << " rows "
                          << rows << " K " << K << " bounds " << join(b);
    }
  }
}

// Runs fn on a thread with a 256 KiB stack: an evaluator that recursed once
// per level would overflow it within a few thousand levels.
void on_small_stack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 << 10);
  pthread_t th;
  auto call = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
}

// Chains a million levels deep: sums f(k+1) = f(k)*1 + 1 and products
// f(k+1) = f(k)^1 * x, through every entry point, on a small stack.
TEST(HostEvalDeep, MillionLevelChains) {
  constexpr long kDepth = 1000000;
  constexpr u64 p = 1000003;
  Dag d;
  const UINT64 x = d.variable();
  UINT64 s = x, m = x;
  for (long k = 0; k < kDepth; ++k) {
    s = d.sum({{s, imm(1)}, {imm(1), imm(1)}});
    m = d.product({{m, 1}, {x, 1}});
  }
  const UINT64 X = d.list({x}), A = d.int_list({7}), D = d.int_list({1});
  const long want_s = static_cast<long>((7 + kDepth) % p);
  const long want_m = static_cast<long>(ref_pow(7, kDepth + 1, p));
  on_small_stack([&] {
    EXPECT_EQ(eval64s(s, ptr(X), ptr(A), ptr(D), p), want_s);
    EXPECT_EQ(eval64s(m, ptr(X), ptr(A), ptr(D), p), want_m);
    long tab[2] = {1, 7};
    long* P[2] = {nullptr, tab};
    const long vals[2] = {0, 7};
    EXPECT_EQ(evalrec(m, ptr(d.sequence({x})), vals, P, p, recip1(p)), want_m);
    const UINT64 F = d.list({d.list({s, m})});
    long out[3] = {-1, -1, -1};
    EXPECT_EQ(myevallists64s(ptr(F), ptr(X), ptr(A), ptr(D), out, p), 1);
    EXPECT_EQ(out[0], want_s);
    EXPECT_EQ(out[1], want_m);
  });
}

// Shared subexpressions cost once: f(k+1) = f(k)*1 + f(k)*1 over 60 levels is
// 2^60 x, 61 objects whose tree has 2^61 leaves. A failing object shared by
// every level prints its line once, and a chain whose failure is deep passes
// its code up.
TEST(HostEvalDeep, SharedDag) {
  constexpr u64 p = 2305843009213693951ULL;  // 2^61 - 1
  Dag d;
  const UINT64 x = d.variable();
  UINT64 f = x;
  for (int k = 0; k < 60; ++k) f = d.sum({{f, imm(1)}, {f, imm(1)}});
  const UINT64 X = d.list({x}), A = d.int_list({3}), D = d.int_list({1});
  EXPECT_EQ(eval64s(f, ptr(X), ptr(A), ptr(D), p), static_cast<long>(ref_mul(3, u64{1} << 60, p)));
  long out[4] = {-1, -1, -1, -1};
  EXPECT_EQ(evallists64s(ptr(d.list({d.list({f, f})})), ptr(X), ptr(A), ptr(D), out, p), 1);
  EXPECT_EQ(out[1], out[0]);

  const UINT64 zinv = d.product({{d.sum({}), -1}});
  UINT64 g = zinv;
  for (int k = 0; k < 60; ++k) g = d.product({{g, 1}, {g, 2}});
  auto r = run_in_child([&] {
    std::printf("=%ld\n", eval64s(g, ptr(X), ptr(A), ptr(D), p));
    long o[3];
    std::printf("=%ld\n",
                evallists64s(ptr(d.list({d.list({imm(1), g})})), ptr(X), ptr(A), ptr(D), o, p));
  });
  EXPECT_EQ(r.out, "division by zero\n=-2\ndivision by zero\n=-2\n");
}

// An object that contains itself (host objects never do) ends the evaluation
// with -1 where it is met again instead of looping.
TEST(HostEvalDeep, CycleGivesMinusOne) {
  Dag d;
  const UINT64 s = d.sum({{imm(1), imm(1)}});
  d.mut(s)[1] = s;
  const UINT64 E = d.list({});
  EXPECT_EQ(eval64s(s, ptr(E), ptr(E), ptr(E), 101), -1);
  const UINT64 m = d.product({{imm(2), 1}});
  d.mut(m)[1] = m;
  EXPECT_EQ(eval64s(m, ptr(E), ptr(E), ptr(E), 101), -1);
}

// A bound of 2^40 in well-formed lists asks for 8 TiB of tables: an orderly
// stop with the library's line.
TEST(HostEvalDeep, HugeBoundStops) {
  Dag d;
  const UINT64 x = d.variable();
  const UINT64 X = d.list({x}), A = d.int_list({2}), D = d.int_list({1L << 40});
  auto r = run_in_child([&] { std::printf("=%ld\n", eval64s(x, ptr(X), ptr(A), ptr(D), 101)); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "out of memory\n");
  r = run_in_child([&] {
    long o[2];
    std::printf("=%ld\n", evallists64s(ptr(d.list({d.list({x})})), ptr(X), ptr(A), ptr(D), o, 101));
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "out of memory\n");
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The huge-bound test needs malloc to fail rather than the sanitizer to stop.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
