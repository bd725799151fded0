// The gcd beyond what one DAG_POLY or one Kronecker substitution holds, against FLINT's
// fmpz_mpoly_gcd: more than 32 variables, exponents wider than the packed fields and to 2^63 - 1,
// main degrees past the old dense cap and at the engine's limits; each reading path (DAG_POLYs,
// term arrays) and the staged substitution; thread counts 1, 2 and 8 giving the same output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "mgcd.hpp"
#include "peers/flint_mpoly.hpp"
#include "peers/flint_poly.hpp"
#include "random.hpp"
#include "support.hpp"
#include "text.hpp"
#include "text_parallel.hpp"

namespace {

using namespace gcd6::mpoly;
using gcd6::test::base_seed;
using gcd6::test::flint_gcd;

std::vector<std::string> names(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back("x" + std::to_string(i + 1));
  return v;
}

// t distinct monomials in n variables: `deg` steps onto random variables (total degree at most
// deg) when `total`, else every exponent uniform in [0, deg]; coefficients below 2^bits.
// Every exponent is then multiplied by `stride` (FLINT deflates such inputs and answers at once,
// where high exponents would keep its dense methods busy for minutes).
MPoly draw(int n, long deg, long t, int bits, bool total, SplitMix& rng, long stride = 1) {
  MPoly f;
  f.vars = names(n);
  std::set<std::vector<Exp>> seen;
  std::vector<Exp> e(static_cast<std::size_t>(n));
  for (long tries = 0; static_cast<long>(seen.size()) < t && tries < 100 * t; ++tries) {
    std::fill(e.begin(), e.end(), 0);
    if (total) {
      const long d = static_cast<long>(rng.below(static_cast<std::uint64_t>(deg) + 1));
      for (long k = 0; k < d; ++k) ++e[rng.below(static_cast<std::uint64_t>(n))];
    } else {
      for (auto& x : e) x = static_cast<Exp>(rng.below(static_cast<std::uint64_t>(deg) + 1));
    }
    if (!seen.insert(e).second) continue;
    for (auto& x : e) x = x * static_cast<Exp>(stride);
    mpz_class c = static_cast<unsigned long>(1 + rng.below((std::uint64_t{1} << bits) - 1));
    if (rng.below(2)) c = -c;
    f.push(e.data(), c);
  }
  normalise(f);
  return f;
}

struct Case {
  const char* name;
  int n;
  long deg;     // of G and of each cofactor: total, or in each variable
  long gt, ct;  // terms of G and of each cofactor
  bool total;
  long stride = 1;
};

MPoly ours(const MPoly& a, const MPoly& b, int threads, GcdOptions o, GcdStats* st = nullptr) {
  Pool pool(threads);
  o.threads = threads;
  GcdStats s;
  MPoly g = gcd(a, b, pool, o, s);
  if (st) *st = s;
  return g;
}

std::string show(const MPoly& A, const MPoly& B) {
  return "\n  A = " + to_text(A) + "\n  B = " + to_text(B);
}

TEST(NoCaps, RandomAgainstFlint) {
  const Case cases[] = {
      {"40 variables, total degree 3", 40, 3, 30, 6, true},
      {"100 variables, total degree 2", 100, 2, 20, 4, true},
      {"1000 variables, total degree 2", 1000, 2, 10, 3, true},
      {"48 variables, multilinear", 48, 1, 25, 4, false},
      {"6 variables, exponents to 10^5", 6, 10, 20, 4, false, 9973},
      {"8 variables, exponents to 10^6", 8, 6, 20, 4, false, 166667},
      {"3 variables, exponents to 2^31", 3, 4, 8, 3, false, (1L << 28) - 1},
      {"2 variables, exponents to 1000", 2, 10, 40, 6, false, 97},
      {"10 variables, exponents to 60 (5-bit fields)", 10, 30, 15, 3, false},
      {"4 variables, exponents to 400 (12-bit fields)", 4, 200, 15, 3, false},
  };
  for (const Case& c : cases) {
    SplitMix rng{base_seed() * 7919 + static_cast<std::uint64_t>(c.n)};
    const MPoly G = draw(c.n, c.deg, c.gt, 20, c.total, rng, c.stride);
    const MPoly Ab = draw(c.n, c.deg, c.ct, 20, c.total, rng, c.stride);
    const MPoly Bb = draw(c.n, c.deg, c.ct, 20, c.total, rng, c.stride);
    const MPoly A = mul(G, Ab), B = mul(G, Bb);
    auto t0 = std::chrono::steady_clock::now();
    const MPoly want = flint_gcd(A, B);
    auto t1 = std::chrono::steady_clock::now();
    GcdStats st;
    const MPoly got = ours(A, B, 2, GcdOptions{}, &st);
    auto t2 = std::chrono::steady_clock::now();
    if (std::getenv("GCD6_TRACE"))
      std::fprintf(stderr, "%s: FLINT %.3f s, ours %.3f s\n", c.name,
                   std::chrono::duration<double>(t1 - t0).count(),
                   std::chrono::duration<double>(t2 - t1).count());
    EXPECT_TRUE(equal(got, want)) << c.name << " (seed " << base_seed() << ")" << show(A, B)
                                  << "\n  ours  = " << to_text(got)
                                  << "\n  FLINT = " << to_text(want);
    if (c.n > 32) {
      EXPECT_TRUE(st.terms) << c.name;
    }
  }
}

// t distinct terms in n variables, the exponent of variable v uniform in [0, top[v]], each then
// times stride[v] plus shift[v]; coefficients below 2^20. With `monic`, one more term x1^(top[0]
// + 1) (times the stride, plus the shift) with coefficient 1: f is then monic in x1.
MPoly draw_wide(long t, const std::vector<Exp>& top, const std::vector<Exp>& stride,
                const std::vector<Exp>& shift, SplitMix& rng, bool monic = false) {
  const std::size_t n = top.size();
  MPoly f;
  f.vars = names(static_cast<int>(n));
  std::set<std::vector<Exp>> seen;
  std::vector<Exp> e(n);
  for (long tries = 0; static_cast<long>(seen.size()) < t && tries < 100 * t; ++tries) {
    for (std::size_t v = 0; v < n; ++v) e[v] = rng.below(top[v] + 1);
    if (!seen.insert(e).second) continue;
    for (std::size_t v = 0; v < n; ++v) e[v] = e[v] * stride[v] + shift[v];
    mpz_class c = static_cast<unsigned long>(1 + rng.below((std::uint64_t{1} << 20) - 1));
    if (rng.below(2)) c = -c;
    f.push(e.data(), c);
  }
  if (monic) {
    e = shift;
    e[0] += (top[0] + 1) * stride[0];
    f.push(e.data(), 1);
  }
  normalise(f);
  return f;
}

// True when f and g, both monic in x1, are coprime: their images in x1 at a random point modulo
// a 62-bit prime are (FLINT's nmod_poly_gcd), so any common factor would have degree 0 in x1,
// and a monic f has none but constants.
bool coprime_monic(const MPoly& f, const MPoly& g, SplitMix& rng) {
  const mp_limb_t p = n_nextprime((std::uint64_t{1} << 62) + rng.below(1u << 30), 1);
  std::vector<mp_limb_t> at(f.vars.size());
  for (auto& a : at) a = 1 + rng.below(p - 1);
  auto image = [&](const MPoly& h, nmod_poly_t out) {
    for (std::size_t k = 0; k < h.size(); ++k) {
      mp_limb_t m = mpz_fdiv_ui(h.coefs[k].get_mpz_t(), p);
      for (std::size_t v = 1; v < at.size(); ++v)
        m = n_mulmod2_preinv(m, n_powmod2_ui_preinv(at[v], h.exp(k)[v], p, n_preinvert_limb(p)), p,
                             n_preinvert_limb(p));
      const slong d = static_cast<slong>(h.exp(k)[0]);
      nmod_poly_set_coeff_ui(out, d, n_addmod(nmod_poly_get_coeff_ui(out, d), m, p));
    }
  };
  gcd6::peers::FlintPoly a(p), b(p), c(p);
  image(f, a);
  image(g, b);
  nmod_poly_gcd(c, a, b);
  return c.degree() == 0;
}

TEST(NoCaps, ExponentsPastThirtyTwoBits) {
  // Deflatable: strides and shifts past 2^32, up to 2^63 - 1, against FLINT. Not deflatable:
  // exponents drawn at random in a substituted variable to 2^60, or near 2^63 past the other
  // input's degree (FLINT's dense methods ask for terabytes there), so the gcd is made known:
  // A = G * Abar, B = G * Bbar with Abar and Bbar monic in x1 and coprime (checked by FLINT at a
  // random point); the gcd is G, monic in x1 as well (so that the leading coefficients and the
  // content in x1 are integers: a nested gcd of polynomials in the wide variables alone is
  // refused, see AtTheLimits).
  constexpr Exp k32 = Exp{1} << 32, k60 = (Exp{1} << 60) - 1, k62 = Exp{1} << 62;
  struct Wide {
    const char* name;
    bool deflatable;
    std::vector<Exp> top, stride, shift_a, shift_b;  // G's and the cofactors' draws
    std::vector<Exp> top_a;                          // Abar's, when it differs
  };
  const Wide cases[] = {
      {"strides past 2^32", true, {4, 4, 3}, {5 * k32 + 3, (Exp{1} << 40) - 87, 1}, {}, {}, {}},
      {"strides to 2^63 - 1", true, {3, 3}, {kMaxExponent / 6, kMaxExponent / 6 - 2}, {}, {}, {}},
      {"monomial shifts near 2^63",
       true,
       {4, 4, 4},
       {1, 1, 1},
       {k62, k62 / 2, 0},
       {k62 + 5, 0, k62},
       {}},
      {"2^40 in a substituted variable", false, {3, (Exp{1} << 40) - 1}, {1, 1}, {}, {}, {}},
      {"2^60 in two substituted variables", false, {2, k60, k60}, {1, 1, 1}, {}, {}, {}},
      {"2^60 beside a dense second variable", false, {3, 5, k60}, {1, 1, 1}, {}, {}, {}},
      {"near 2^63 in A only", false, {3, 1000}, {1, 1}, {}, {}, {3, k62 + k32}},
      {"near 2^63 in A, degree 2 in B", false, {3, 1}, {1, 1}, {}, {}, {3, k62 + k32}},
  };
  for (const Wide& c : cases) {
    SplitMix rng{base_seed() * 104729 + c.top.size() * 7 + c.stride[0] + c.top.back()};
    const std::vector<Exp> zero(c.top.size(), 0);
    const auto& sa = c.shift_a.empty() ? zero : c.shift_a;
    const auto& sb = c.shift_b.empty() ? zero : c.shift_b;
    const MPoly G = draw_wide(6, c.top, c.stride, zero, rng, !c.deflatable);
    MPoly Ab, Bb;
    do {
      Ab = draw_wide(3, c.top_a.empty() ? c.top : c.top_a, c.stride, sa, rng, !c.deflatable);
      Bb = draw_wide(3, c.top, c.stride, sb, rng, !c.deflatable);
    } while (!c.deflatable && !coprime_monic(Ab, Bb, rng));
    const MPoly A = mul(G, Ab), B = mul(G, Bb);
    MPoly want = G;
    if (c.deflatable) {
      want = flint_gcd(A, B);
    } else {
      make_leading_positive(want);
    }
    for (GcdOptions::Reader reader : {GcdOptions::Reader::kAuto, GcdOptions::Reader::kTerms})
      for (int threads : {1, 2, 8}) {
        GcdOptions o;
        o.reader = reader;
        MPoly got;
        try {
          got = ours(A, B, threads, o);
        } catch (const GcdError& e) {
          ADD_FAILURE() << c.name << ": " << e.what() << show(A, B);
          continue;
        }
        EXPECT_TRUE(equal(got, want))
            << c.name << " (seed " << base_seed() << "), " << threads << " threads" << show(A, B)
            << "\n  ours  = " << to_text(got) << "\n  want  = " << to_text(want);
      }
  }
}

TEST(NoCaps, EarlyTestsPastTheirPowerTable) {
  // The early tests tabulate the powers of a point to 2^16 and square past it: y's degree in A
  // at 2^16 - 1, 2^16, 2^16 + 1 and near 2^63, low in B, so that x is the early tests' variable.
  // A wrong power makes A's images coprime to B's, and the early answer "gcd 1" wrong.
  for (const Exp e : {Exp{65535}, Exp{65536}, Exp{65537}, kMaxExponent - 1}) {
    std::vector<std::string> nm;
    const std::string ye = "y^" + std::to_string(e - 1);
    const MPoly A = parse_poly("(x^2 + y + 3)*(x + " + ye + " + 1)", nm),
                B = parse_poly("(x^2 + y + 3)*(x + 5*y + 2)", nm);
    EXPECT_EQ(to_text(ours(A, B, 2, GcdOptions{})), "x^2 + y + 3") << ye;
  }
}

TEST(NoCaps, EveryPathAndThreadCountAgree) {
  // One input through DAG_POLYs and term arrays, one Kronecker substitution and staged groups
  // of a few bits, on 1, 2 and 8 threads: the same gcd, equal to FLINT's.
  SplitMix rng{base_seed() * 31 + 5};
  const MPoly G = draw(6, 4, 40, 30, false, rng), Ab = draw(6, 3, 8, 30, false, rng),
              Bb = draw(6, 3, 8, 30, false, rng);
  const MPoly A = mul(G, Ab), B = mul(G, Bb);
  const MPoly want = flint_gcd(A, B);
  struct Path {
    const char* name;
    GcdOptions::Reader reader;
    bool stage;
    int bits;
  };
  const Path paths[] = {{"DAG_POLYs", GcdOptions::Reader::kAuto, false, 57},
                        {"term arrays", GcdOptions::Reader::kTerms, false, 57},
                        {"staged, 4-bit groups", GcdOptions::Reader::kAuto, true, 4},
                        {"staged, term arrays", GcdOptions::Reader::kTerms, true, 8}};
  for (const Path& p : paths)
    for (int threads : {1, 2, 8}) {
      GcdOptions o;
      o.reader = p.reader;
      o.stage = p.stage;
      o.group_bits = p.bits;
      GcdStats st;
      const MPoly got = ours(A, B, threads, o, &st);
      EXPECT_TRUE(equal(got, want)) << p.name << ", " << threads << " threads" << show(A, B)
                                    << "\n  ours  = " << to_text(got);
      EXPECT_EQ(st.terms, p.reader == GcdOptions::Reader::kTerms) << p.name;
      EXPECT_EQ(st.groups > 0, p.stage) << p.name;
    }
}

TEST(NoCaps, AtTheLimits) {
  std::vector<std::string> nm;
  // kMaxVars variables, each in a few terms.
  {
    const int n = kMaxVars;
    MPoly g, a, b;
    g.vars = a.vars = b.vars = names(n);
    std::vector<Exp> e(static_cast<std::size_t>(n), 0);
    e[0] = 1;
    e[static_cast<std::size_t>(n) - 1] = 2;
    g.push(e.data(), 3);
    std::fill(e.begin(), e.end(), 0);
    e[static_cast<std::size_t>(n / 2)] = 1;
    g.push(e.data(), -1);
    normalise(g);
    std::fill(e.begin(), e.end(), 0);
    e[1] = 1;
    a.push(e.data(), 1);
    std::fill(e.begin(), e.end(), 0);
    a.push(e.data(), 5);
    normalise(a);
    std::fill(e.begin(), e.end(), 0);
    e[2] = 1;
    e[static_cast<std::size_t>(n) - 2] = 1;
    b.push(e.data(), 1);
    std::fill(e.begin(), e.end(), 0);
    b.push(e.data(), -7);
    normalise(b);
    const MPoly A = mul(g, a), B = mul(g, b);
    EXPECT_NO_THROW(check_fits_host(A, B));
    EXPECT_TRUE(equal(ours(A, B, 2, GcdOptions{}), flint_gcd(A, B))) << n << " variables";
    MPoly w = A;
    w.vars.push_back("one_more");
    w.exps.clear();
    for (std::size_t k = 0; k < A.size(); ++k) {
      w.exps.insert(w.exps.end(), A.exp(k), A.exp(k) + n);
      w.exps.push_back(0);
    }
    EXPECT_THROW(check_fits_host(w, w), LimitError);
  }
  // A main degree past the old dense cap of 2^17: gcd(x^d - 1, x^e - 1) = x^gcd(d, e) - 1.
  {
    const long d = 3 * 43691, e = 3 * 21847;  // 131073 and 65541: the gcd is x^3 - 1
    auto [A, B] = std::pair<MPoly, MPoly>{parse_poly("x^" + std::to_string(d) + " - 1", nm),
                                          parse_poly("x^" + std::to_string(e) + " - 1", nm)};
    EXPECT_EQ(to_text(ours(A, B, 2, GcdOptions{})), "x^3 - 1");
  }
  // The limits that exponents meet, with inputs that do not deflate: the main degree at
  // kMaxMainDegreeLimit and one past it; min(deg_y A, deg_y B) for a substituted y at
  // 29 * 2^57 - 1 (its gcd exponent is read as a logarithm modulo p0 - 1 = 29 * 2^57) and one
  // past it; and a nested gcd in a wide variable alone (the gcd of the leading coefficients in
  // x, here (y^(2^40 + 1) + y + 1) * gcd(y^5 + 7, y^3 + 2)), which no method here takes.
  {
    const std::string d = std::to_string(kMaxMainDegreeLimit - 1);
    const std::string d1 = std::to_string(kMaxMainDegreeLimit);
    const std::string y0 = std::to_string((29ULL << 57) - 1), y1 = std::to_string(29ULL << 57);
    const std::string P = "(y^1099511627777 + y + 1)";
    struct Limit {
      std::string a, b;
      std::string want;  // the gcd, or the start of the LimitError's message
      bool refused;
    };
    const Limit rows[] = {
        {"(x + 1)*(x^" + d + " + 2)", "(x + 1)*(x^5 + 3)", "x + 1", false},
        {"(x + 1)*(x^" + d1 + " + 2)", "(x + 1)*(x^5 + 3)",
         "degree 16777217 in the main variable x is more than the dense univariate images take "
         "(at most 16777216)",
         true},
        {"(x + y^" + y0 + " + 1)*(x + 2)", "(x + y^" + y0 + " + 1)*(x + y + 3)",
         "x + y^" + y0 + " + 1", false},
        {"(x + y^" + y1 + " + 1)*(x + 2)", "(x + y^" + y1 + " + 1)*(x + y + 3)",
         "degree " + y1 + " of y in both A and B", true},
        {P + "*(y^5 + 7)*x + 1", P + "*(y^3 + 2)*x + 1",
         "in a gcd of coefficients of A and B: degree 1099511627782 in the main variable y", true},
    };
    for (const Limit& r : rows) {
      std::vector<std::string> names;
      MPoly A = parse_poly(r.a, names), B = parse_poly(r.b, names);
      widen(A, names);
      const auto t0 = std::chrono::steady_clock::now();
      try {
        const MPoly g = ours(A, B, 2, GcdOptions{});
        if (std::getenv("GCD6_TRACE"))
          std::fprintf(
              stderr, "%.3f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        EXPECT_FALSE(r.refused) << r.a << ", " << r.b << ": read, gcd " << to_text(g);
        EXPECT_EQ(to_text(g), r.want);
      } catch (const LimitError& e) {
        EXPECT_TRUE(r.refused) << r.a << ", " << r.b << ": " << e.what();
        EXPECT_EQ(std::string(e.what()).rfind(r.want, 0), 0u) << e.what();
      }
    }
  }
}

TEST(NoCaps, ReadingOnThreadsMatchesOnePass) {
  // Long flat texts (past the size read on the pool): names that first appear in a different
  // order in different pieces, like terms in different pieces (some cancelling), known names
  // given beforehand; and bad texts, which must fail at the same byte with the same message.
  SplitMix rng{base_seed() * 977 + 3};
  const char* vocab[] = {"x", "y", "zeta", "w_2", "b", "a"};
  for (int rep = 0; rep < 4; ++rep) {
    std::string t;
    for (int k = 0; k < 12000; ++k) {
      t += k == 0 ? (rng.below(2) ? "-" : "") : (rng.below(2) ? " - " : " +\n");
      t += std::to_string(1 + rng.below(1000));
      for (int f = 0; f < 3; ++f) {
        const char* v = vocab[rng.below(rep == 0 ? 3 : 6)];
        t += std::string("*") + v;
        if (rng.below(2)) t += "^" + std::to_string(rng.below(4));
      }
    }
    for (const char* tail : {"", " + 3*y - 3*y", " - 5", " + 2*3*-x^2"}) {
      const std::string text = t + tail;
      std::vector<std::string> n1 = {"b"}, n2 = {"b"};
      const MPoly one = parse_poly(text, n1, 64);
      for (int threads : {2, 8}) {
        Pool pool(threads);
        std::vector<std::string> n = n2;
        const MPoly par = parse_poly_parallel(text, n, 64, pool);
        EXPECT_EQ(n, n1) << threads << " threads";
        EXPECT_TRUE(equal(par, one)) << threads << " threads, tail '" << tail << "'";
      }
    }
    // Texts in order, as this program writes them (the pieces are joined end to end), and the
    // same with every term twice (like terms on either side of a cut, merged). The first term
    // holds every name, so that the order of the names is that of the terms.
    if (rep == 0) {
      MPoly f = random_poly(6, 15, 20000, 20, base_seed() + 17);
      std::vector<Exp> top(6, 99);
      f.push(top.data(), 5);
      normalise(f);
      std::string twice;
      for (std::size_t k = 0; k < f.size(); ++k) {
        MPoly term;
        term.vars = f.vars;
        term.push(f.exp(k), f.coefs[k]);
        const std::string s1 = to_text(term);
        twice += (k == 0         ? ""
                  : s1[0] == '-' ? " "
                                 : " + ") +
                 s1 + (s1[0] == '-' ? " " : " + ") + s1;
      }
      for (const std::string& sorted : {to_text(f), twice}) {
        std::vector<std::string> na;
        const MPoly one = parse_poly(sorted, na, 64);
        Pool pool(8);
        std::vector<std::string> nb;
        const MPoly par = parse_poly_parallel(sorted, nb, 64, pool);
        EXPECT_EQ(na, nb);
        EXPECT_TRUE(equal(par, one)) << "a text in order, " << sorted.size() << " bytes";
      }
    }
    // Bad: a broken product in the middle, a sign at the end, too many names.
    for (const std::string& bad :
         {t.substr(0, t.size() / 2) + " + * 3" + t.substr(t.size() / 2), t + " +",
          t + " + q1*q2*q3*q4",
          t.substr(0, t.size() / 3) + " - x^9223372036854775808" + t.substr(t.size() / 3)}) {
      std::vector<std::string> n1, n2;
      std::string m1, m2;
      std::size_t p1 = 0, p2 = 1;
      try {
        parse_poly(bad, n1, 6);
      } catch (const TextError& e) {
        m1 = e.what();
        p1 = e.pos();
      }
      Pool pool(8);
      try {
        parse_poly_parallel(bad, n2, 6, pool);
      } catch (const TextError& e) {
        m2 = e.what();
        p2 = e.pos();
      }
      EXPECT_FALSE(m1.empty());
      EXPECT_EQ(m1, m2);
      EXPECT_EQ(p1, p2);
    }
  }
}

}  // namespace

TEST(NoCaps, GradedImagesAgreeWithFlint) {
  // Substituted variables graded with the second main variable: none, one, two and every
  // candidate, and the cost model's choice; on one Kronecker substitution and staged, on both
  // readers, with coefficients one prime settles and ones that need several (and the images
  // over Z); 1, 2 and 8 threads giving the same gcd. A wrong y exponent, a group read with
  // another's degree or a bound on the second index too low all change the gcd.
  // The last shape stretches x1 to degree 200 in G, so that the images' second index may
  // hold only about 20 values: grading every candidate passes that, and the last ones drop.
  struct Shape {
    const char* name;
    int n;
    long deg, gt, ct;
    bool total;
    int bits;
    Exp stretch = 1;
  };
  const Shape shapes[] = {{"18 variables, total degree 4", 18, 4, 150, 12, true, 20},
                          {"12 variables, total degree 5, G of 150 bits", 12, 5, 80, 6, true, 150},
                          {"5 variables, degree 4 in each", 5, 4, 60, 5, false, 20},
                          {"5 variables, x1 to degree 200", 5, 4, 40, 4, false, 20, 50}};
  struct Path {
    const char* name;
    GcdOptions::Reader reader;
    bool stage;
  };
  const Path paths[] = {{"DAG_POLYs", GcdOptions::Reader::kAuto, false},
                        {"term arrays, staged", GcdOptions::Reader::kTerms, true}};
  for (const Shape& s : shapes) {
    SplitMix rng{base_seed() * 104729 + static_cast<std::uint64_t>(s.n)};
    // Past 30 bits, G's coefficients get two more random words each.
    const int bits = std::min(s.bits, 30);
    MPoly G = draw(s.n, s.deg, s.gt, bits, s.total, rng);
    for (std::size_t k = 0; k < G.size(); ++k) {
      G.exp(k)[0] *= s.stretch;
      if (s.bits > 30)
        G.coefs[k] = G.coefs[k] * ((mpz_class(static_cast<unsigned long>(rng.next())) << 64) +
                                   static_cast<unsigned long>(rng.next()));
    }
    const MPoly Ab = draw(s.n, s.deg, s.ct, bits, s.total, rng),
                Bb = draw(s.n, s.deg, s.ct, bits, s.total, rng);
    const MPoly A = mul(G, Ab), B = mul(G, Bb);
    const MPoly want = flint_gcd(A, B);
    for (const Path& p : paths)
      for (int graded : {0, 1, 2, 1000, -1}) {
        std::string first;
        for (int threads : {1, 2, 8}) {
          GcdOptions o;
          o.reader = p.reader;
          o.stage = p.stage;
          o.graded = graded;
          GcdStats st;
          const MPoly got = ours(A, B, threads, o, &st);
          const std::string where = std::string(s.name) + ", " + p.name + ", graded " +
                                    std::to_string(graded) + ", " + std::to_string(threads) +
                                    " threads (seed " + std::to_string(base_seed()) + ")";
          EXPECT_TRUE(equal(got, want)) << where << show(A, B) << "\n  ours  = " << to_text(got)
                                        << "\n  FLINT = " << to_text(want);
          if (graded >= 0 && graded <= 2) {
            if (s.stretch == 1) {
              EXPECT_EQ(st.graded, graded) << where;
            } else {
              EXPECT_LE(st.graded, graded) << where;
            }
          }
          if (graded == 1000 && s.stretch == 1) {
            EXPECT_GE(st.graded, s.n - 3) << where;
          }
          if (graded == 1000 && s.stretch > 1) {
            EXPECT_LT(st.graded, s.n - 2) << where;
          }
          if (std::getenv("GCD6_TRACE"))
            std::fprintf(stderr, "%s: %d graded, %d primes\n", where.c_str(), st.graded, st.primes);
          if (threads == 1) first = to_text(got);
          EXPECT_EQ(to_text(got), first) << where;
        }
      }
  }
}
