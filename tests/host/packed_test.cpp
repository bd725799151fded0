// Packed polynomial evaluation: the univariate image (evaldeg64s) and the
// value at a point from caller tables (evalpoly64s).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "host_util.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"
#include "support/testrand.hpp"

using namespace gcd6::stub;
using namespace gcd6::test;

namespace {

// f is 3*x1^2*x2 + 5*x2 - x1. The initialisers run in declaration order and each uses the members
// above it, so d must stay first and f last.
struct Fixture3 {
  Dag d;
  UINT64 x1 = d.variable(), x2 = d.variable();
  UINT64 vs = d.sequence({x1, x2});
  UINT64 f = d.poly(vs, {{{2, 1}, 3}, {{0, 1}, 5}, {{1, 0}, -1}});
};

// With x2 = 2 modulo 11, the terms give 3*2 = 6 at x1^2, 5*2 = 10 at x1^0 and -1 = 10 at x1^1. The
// coefficients are stored from the constant upwards and the degree 2 is returned.
TEST(HostEvalDeg, WorkedExample) {
  Fixture3 fx;
  const UINT64 alpha[2] = {7, 2};
  Guarded out(3);
  EXPECT_EQ(evaldeg64s(ptr(fx.f), 3, out.data(), 2, alpha, 2, 1, 11), 2);
  EXPECT_EQ(join(out.data(), 3), join(std::vector<long>{10, 10, 6}));
  EXPECT_TRUE(out.intact());
  // The value of the kept variable never matters.
  const UINT64 alpha2[2] = {~UINT64{0}, 2};
  // The entry for x1 is now far above the modulus, and the result must be the same as before.
  Guarded out2(3);
  EXPECT_EQ(evaldeg64s(ptr(fx.f), 3, out2.data(), 2, alpha2, 2, 1, 11), 2);
  EXPECT_EQ(join(out2.data(), 3), join(out.data(), 3));
}

TEST(HostEvalDeg, EdgeCases) {
  Fixture3 fx;
  const UINT64 alpha[2] = {7, 2};
  {
    // With no terms the image is the zero polynomial: out[0..dx] is cleared and the degree is -1.
    // The fill of 99 shows that the zeros were written by the call.
    Guarded out(4, 99);
    EXPECT_EQ(evaldeg64s(ptr(fx.f), 0, out.data(), 3, alpha, 2, 1, 11), -1);
    EXPECT_EQ(join(out.data(), 4), "0, 0, 0, 0");
  }
  {
    // A negative dx leaves no entry to clear. With no terms this is not an error: dx itself comes
    // back and out is not touched.
    Guarded out(1, 99);
    EXPECT_EQ(evaldeg64s(ptr(fx.f), 0, out.data(), -3, alpha, 2, 1, 11), -3);
    EXPECT_EQ(out[0], 99);
    EXPECT_TRUE(out.intact());
  }
  {
    // dx above the true degree: zeros above it.
    Guarded out(6, 99);
    EXPECT_EQ(evaldeg64s(ptr(fx.f), 3, out.data(), 5, alpha, 2, 1, 11), 2);
    EXPECT_EQ(join(out.data(), 6), "10, 10, 6, 0, 0, 0");
    EXPECT_TRUE(out.intact());
  }
  {
    // Everything cancels: 11*x1 - x1*... mod 11 -> all zero.
    Dag d;
    // The coefficients 11, 22 and -33 are all multiples of 11, so terms are present but each
    // vanishes. The degree must be found from the reduced sums, which gives -1 and not the largest
    // exponent seen.
    const UINT64 g = d.poly(d.sequence({d.variable(), d.variable()}),
                            {{{1, 1}, 11}, {{0, 0}, 22}, {{1, 0}, -33}});
    Guarded out(2, 99);
    EXPECT_EQ(evaldeg64s(ptr(g), 3, out.data(), 1, alpha, 2, 1, 11), -1);
    EXPECT_EQ(join(out.data(), 2), "0, 0");
  }
  {
    // One variable: each term goes to out[e] with its reduced coefficient.
    Dag d;
    // Exponent 3 occurs twice and the terms add up: -1 + 5 = 4. The constant 104 is 3 modulo 101.
    const UINT64 g = d.poly(d.sequence({d.variable()}), {{{3}, -1}, {{0}, 104}, {{3}, 5}});
    Guarded out(4, 99);
    const UINT64 a[1] = {12345};
    EXPECT_EQ(evaldeg64s(ptr(g), 3, out.data(), 3, a, 1, 1, 101), 3);
    EXPECT_EQ(join(out.data(), 4), "3, 0, 0, 4");
  }
}

TEST(HostEvalDeg, Stops) {
  Fixture3 fx;
  Dag& d = fx.d;
  // The table is long enough for the call with 33 variables; entries after the third are 0.
  const UINT64 alpha[40] = {7, 2, 3};
  std::vector<UINT64> many;
  for (int i = 0; i < 33; ++i) many.push_back(d.variable());
  // This polynomial really has 33 variables and the call passes 33, so the count comparison
  // succeeds and the limit on variables is what stops it.
  const UINT64 big = d.poly(d.sequence(many), {});
  // The first coefficient is a valid immediate and the second is a pointer to the variable
  // sequence, so the check has to be made for each term and not just at the start.
  const UINT64 badc = d.poly_words(fx.vs, {{pack({1, 0}), imm(2)}, {pack({0, 1}), fx.vs}});
  const UINT64 seq = d.sequence({});
  // The x1 exponents are 1 and 3, so with dx = 2 the first term is accepted and the second stops
  // the call.
  const UINT64 high = d.poly(fx.vs, {{{0, 1}, 1}, {{3, 1}, 1}});
  struct Row {
    const char* name;
    std::function<int(long*)> call;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"not a poly", [&](long* o) { return evaldeg64s(ptr(seq), 0, o, 3, alpha, 2, 1, 11); },
       "evaldeg64s: input must be a POLY DAG\n"},
      {"variable count", [&](long* o) { return evaldeg64s(ptr(fx.f), 3, o, 3, alpha, 3, 1, 11); },
       "evaldeg64s: input has 2 variables not 3\n"},
      {"too many variables",
       [&](long* o) { return evaldeg64s(ptr(big), 0, o, 3, alpha, 33, 1, 11); },
       "too many variables\n"},
      {"x below range", [&](long* o) { return evaldeg64s(ptr(fx.f), 3, o, 3, alpha, 2, 0, 11); },
       "x out of range\n"},
      {"x above range", [&](long* o) { return evaldeg64s(ptr(fx.f), 3, o, 3, alpha, 2, 3, 11); },
       "x out of range\n"},
      {"coefficient not immediate",
       [&](long* o) { return evaldeg64s(ptr(badc), 2, o, 3, alpha, 2, 1, 11); },
       "coefficient is not immediate\n"},
      // out has room for out[0..dx] only.
      {"degree above dx", [&](long* o) { return evaldeg64s(ptr(high), 2, o, 2, alpha, 2, 1, 11); },
       "dx too small\n"},
      {"dx negative with terms",
       [&](long* o) { return evaldeg64s(ptr(fx.f), 1, o, -1, alpha, 2, 2, 11); }, "dx too small\n"},
  };
  // Each row must end the process with code 1 after its own line and nothing else. A call that
  // returns prints "returned" and so fails the text comparison.
  for (const auto& row : rows) {
    auto r = run_in_child([&] {
      std::vector<long> out(4, 0);  // exact size: the sanitizers see any stray write
      const int res = row.call(out.data());
      std::printf("returned %d\n", res);
    });
    EXPECT_EQ(r.exit_code, 1) << row.name;
    EXPECT_EQ(r.out, row.out) << row.name;
  }
}

// Random polynomials in 1..8 variables against plain arithmetic.
TEST(HostEvalDeg, Randomised) {
  Rng rng(test_seed(53));
  for (int it = 0; it < scaled(300); ++it) {
    const u64 p = test_primes()[rng.below(test_primes().size())];
    const int n = 1 + static_cast<int>(rng.below(8));
    // emax may be 0, which gives polynomials made of constant terms alone.
    const long emax = std::min<long>((1L << pack_width(n)) - 1, static_cast<long>(rng.below(15)));
    Dag d;
    std::vector<UINT64> vars;
    for (int i = 0; i < n; ++i) vars.push_back(d.variable());
    const int nt = static_cast<int>(rng.below(40));
    // The shift by 2 keeps the magnitude below 2^62, so the cast to long is never negative and
    // changing the sign cannot overflow.
    const std::vector<Term> terms = random_terms(rng, nt, n, emax, [&] {
      return static_cast<long>(rng.biased_word() >> 2) * (rng.below(2) ? 1 : -1);
    });
    const UINT64 f = d.poly(d.sequence(vars), terms);
    // The point is made of full words that may exceed p, so evaldeg64s has to reduce them itself;
    // ref_pow does the same on the reference side.
    std::vector<u64> alpha(n);
    for (auto& a : alpha) a = rng.biased_word();
    const int x = 1 + static_cast<int>(rng.below(static_cast<u64>(n)));
    // Up to two entries above the largest possible exponent check that the unused top is cleared.
    const int dx = static_cast<int>(emax + rng.below(3));
    std::vector<long> want(dx + 1, 0);
    for (const auto& t : terms) {
      u64 v = ref_red(t.coeff, p);
      for (int i = 0; i < n; ++i)
        if (i != x - 1) v = ref_mul(v, ref_pow(alpha[i], t.exps[i], p), p);
      want[t.exps[x - 1]] = static_cast<long>(ref_add(static_cast<u64>(want[t.exps[x - 1]]), v, p));
    }
    // The degree is the highest nonzero coefficient after reduction. It stays -1 when there are no
    // terms or everything cancels.
    int wdeg = -1;
    for (int k = dx; k >= 0; --k)
      if (want[k] != 0) {
        wdeg = k;
        break;
      }
    Guarded out(dx + 1);
    const int deg = evaldeg64s(ptr(f), nt, out.data(), dx, alpha.data(), n, x, p);
    const std::string ctx = "seed " + std::to_string(rng.seed()) + " it " + std::to_string(it) +
                            " p " + std::to_string(p) + " x " + std::to_string(x) + " alpha " +
                            words_str(alpha) + " terms " + terms_str(terms);
    ASSERT_EQ(deg, wdeg) << ctx;
    ASSERT_EQ(join(out.data(), dx + 1), join(want)) << ctx;
    ASSERT_TRUE(out.intact()) << ctx;
  }
}

// Tables P[k][e] = v^e for variable word k of X, built here.
struct Tables {
  // Row 0 stays empty and P[0] null, because word 0 of X is its header; the variable in word k
  // uses P[k].
  std::vector<std::vector<long>> rows;
  std::vector<long*> P;
  // Each row holds the powers 0..d, so d must be at least the largest exponent used. Copying a
  // Tables object would leave the copy's P pointing into the rows of the source.
  Tables(const std::vector<u64>& vals, long d, u64 p) : rows(vals.size() + 1), P(vals.size() + 1) {
    for (std::size_t k = 1; k <= vals.size(); ++k) {
      for (long e = 0; e <= d; ++e)
        rows[k].push_back(static_cast<long>(ref_pow(vals[k - 1], static_cast<u64>(e), p)));
      // The pointer is taken after the row is complete, since push_back may move the storage.
      P[k] = rows[k].data();
    }
  }
};

TEST(HostEvalPoly, Cases) {
  Dag d;
  const UINT64 x = d.variable(), y = d.variable(), z = d.variable(true);
  const u64 p = 101;
  // X = (z, y, x, y): x is word 3, y words 2 and 4 (the later one counts).
  const UINT64 X = d.sequence({z, y, x, y});
  Tables tb({9, 1000, 3, 5}, 6, p);  // z = 9, y(2) = 1000 (not used), x = 3, y(4) = 5
  const UINT64 f = d.poly(d.sequence({x, y}), {{{2, 1}, 1}, {{0, 3}, -1}, {{0, 0}, p + 3}});
  // 3^2*5 - 5^3 + 3 = 45 - 125 + 3 = -77 = 24 mod 101.
  EXPECT_EQ(evalpoly64s(ptr(f), ptr(X), nullptr, tb.P.data(), p), 24);
  // No terms, variables found: 0.
  const UINT64 e = d.poly(d.sequence({y}), {});
  EXPECT_EQ(evalpoly64s(ptr(e), ptr(X), nullptr, tb.P.data(), p), 0);
  // No variables: the sum of the coefficients, reduced whatever their size.
  const UINT64 c =
      d.poly_words(d.sequence({}), {{0, imm(-1)}, {0, imm((1L << 61) + 5)}, {0, imm(-(1L << 62))}});
  // Each coefficient is reduced before it is added. For p = 101 they are 100, 78 and 56, whose sum
  // 234 reduces to 32.
  const u64 want =
      ref_add(ref_add(p - 1, ref_red((1L << 61) + 5, p), p), ref_red(-(1L << 62), p), p);
  EXPECT_EQ(evalpoly64s(ptr(c), ptr(X), nullptr, tb.P.data(), p), static_cast<long>(want));
  const UINT64 empty = d.sequence({});
  // With no variables there is nothing to look up, so an X of header length and a null table
  // pointer are enough.
  EXPECT_EQ(evalpoly64s(ptr(c), ptr(empty), nullptr, nullptr, p), static_cast<long>(want));
}

TEST(HostEvalPoly, Rejections) {
  Dag d;
  const UINT64 x = d.variable(), y = d.variable();
  const UINT64 X = d.sequence({x});
  Tables tb({3}, 4, 101);
  struct Row {
    const char* name;
    UINT64 f;
    UINT64 X;
    std::string out;
  };
  // There are two kinds of failure. A broken variable sequence gives -7 with no message, while a
  // variable absent from X prints a line first. The row without terms shows that the variables are
  // looked up before any term is read.
  const std::vector<Row> rows = {
      {"variable sequence not a sequence", d.poly_words(d.list({x}), {}), X, ""},
      {"variable sequence an immediate", d.poly_words(imm(3), {{0, imm(1)}}), X, ""},
      {"object too short for a sequence", d.object(kDagPoly, {}), X, ""},
      {"variable missing, no terms", d.poly(d.sequence({y}), {}), X,
       "poly is not fully evaluated\n"},
      {"variable missing", d.poly(d.sequence({x, y}), {{{1, 1}, 1}}), X,
       "poly is not fully evaluated\n"},
      {"X of length 1", d.poly(d.sequence({x}), {{{1}, 1}}), d.sequence({}),
       "poly is not fully evaluated\n"},
  };
  for (const auto& row : rows) {
    // The child captures the printed text. Unlike the stops of evaldeg64s, these calls return, so
    // the exit code is 0 and the -7 appears after the message. A proper result is a residue and
    // never negative.
    auto r = run_in_child([&] {
      std::printf("%ld\n", evalpoly64s(ptr(row.f), ptr(row.X), nullptr, tb.P.data(), 101));
    });
    EXPECT_EQ(r.exit_code, 0) << row.name;
    EXPECT_EQ(r.out, row.out + "-7\n") << row.name;
  }
}

TEST(HostEvalPoly, Randomised) {
  Rng rng(test_seed(54));
  for (int it = 0; it < scaled(300); ++it) {
    const u64 p = test_primes()[rng.below(test_primes().size())];
    // n may be 0 here; emax is then 0 and pack_width is not asked.
    const int n = static_cast<int>(rng.below(9));
    const long emax =
        std::min<long>(n ? (1L << pack_width(n)) - 1 : 0, static_cast<long>(rng.below(15)));
    Dag d;
    std::vector<UINT64> vars;
    for (int i = 0; i < n; ++i) vars.push_back(d.variable(rng.below(2) == 0));
    // X: the variables shuffled, with extra ones.
    std::vector<UINT64> xs = vars;
    for (int k = static_cast<int>(rng.below(3)); k > 0; --k) xs.push_back(d.variable());
    // A shuffle from the end: each position is swapped with one at or before it. The order of X
    // then differs from the order in f, so matching by position instead of by object would fail.
    for (std::size_t i = xs.size(); i > 1; --i) std::swap(xs[i - 1], xs[rng.below(i)]);
    std::vector<u64> xv(xs.size());
    for (auto& v : xv) v = rng.biased(p);
    const int nt = static_cast<int>(rng.below(40));
    const std::vector<Term> terms = random_terms(rng, nt, n, emax, [&] {
      return static_cast<long>(rng.biased_word() >> 2) * (rng.below(2) ? 1 : -1);
    });
    const UINT64 f = d.poly(d.sequence(vars), terms);
    // xv follows the order of X, but ref_poly wants values in the order of f's variables, so each
    // variable is looked up by its object word.
    std::vector<u64> vals(n);
    for (int i = 0; i < n; ++i)
      for (std::size_t k = 0; k < xs.size(); ++k)
        if (xs[k] == vars[i]) vals[i] = xv[k];
    // The tables are built from xv and not from vals, since evalpoly64s selects a row by the
    // position of the variable in X.
    Tables tb(xv, emax, p);
    const long got = evalpoly64s(ptr(f), ptr(d.sequence(xs)), nullptr, tb.P.data(), p);
    ASSERT_EQ(got, static_cast<long>(ref_poly(terms, vals, p)))
        << "seed " << rng.seed() << " it " << it << " p " << p << " vals " << words_str(vals)
        << " terms " << terms_str(terms);
  }
}

}  // namespace
