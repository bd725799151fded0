// Every reentrant export run from 8 threads at once on separate data, each
// result compared with the same call made alone: no shared state may leak
// between calls (the test command also runs this binary under
// ThreadSanitizer). Left out: the functions that draw from or reset the
// process-wide generator (rand64s, polrand64s, polroots64s, polsplit64s), the
// printers (vecprint64s, polprint64s) and the fatal-handler setter, which
// change process-wide state by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "host/quiet.hpp"
#include "support/testrand.hpp"

using namespace gcd6::stub;
using namespace gcd6::test;

namespace {

using u64 = std::uint64_t;
using Out = std::vector<long>;

constexpr u64 kPrimes[] = {3, 65537, 4179340454199820289ULL, 4611686018427387847ULL,
                           9223372036854775783ULL};

u64 prime(Rng& g) { return kPrimes[g.below(std::size(kPrimes))]; }

void put(Out& o, const long* a, long n) { o.insert(o.end(), a, a + std::max(n, 0L)); }
void put128(Out& o, gcd6_uint128 x) {
  o.push_back(static_cast<long>(static_cast<u64>(x)));
  o.push_back(static_cast<long>(static_cast<u64>(x >> 64)));
}

// A normalised polynomial of degree d mod p.
std::vector<long> poly(Rng& g, int d, u64 p) {
  std::vector<long> a = g.poly(d, p);
  if (a[static_cast<std::size_t>(d)] == 0) a[static_cast<std::size_t>(d)] = 1;
  return a;
}

Out scalars(Rng& g) {
  Out o;
  const u64 p = prime(g);
  const long P = static_cast<long>(p);
  const recip_t R = recip1(p);
  for (int i = 0; i < 200; ++i) {
    const long a = static_cast<long>(g.below(p)), b = static_cast<long>(g.below(p));
    const long e = static_cast<long>(g.below(1000));
    o.push_back(add64s(a, b, P));
    o.push_back(sub64s(a, b, P));
    o.push_back(neg64s(a, P));
    o.push_back(static_cast<long>(mul64s(static_cast<u64>(a), static_cast<u64>(b), p)));
    o.push_back(a != 0 ? modinv64s(a, P) : 0);
    o.push_back(powmod64s(a, e, P));
    o.push_back(min32s(static_cast<int>(e), 500) + max32s(static_cast<int>(e), 500));
    o.push_back(static_cast<long>(mulrec64(static_cast<u64>(a), static_cast<u64>(b), R)));
    u64 x[2] = {static_cast<u64>(a), static_cast<u64>(b)};
    rec128(x, R);
    put(o, reinterpret_cast<long*>(x), 2);
    o.push_back(powmodP64s(a, e, P, R));
  }
  return o;
}

Out wide(Rng& g) {
  Out o;
  for (int i = 0; i < 200; ++i) {
    u64 x[4] = {g.biased_word(), g.biased_word(), g.biased_word(), g.biased_word()};
    u64 y[4] = {g.biased_word(), g.biased_word(), g.biased_word(), g.biased_word()};
    u64 z[4] = {0, 0, 0, 0};
    u64 t[4] = {x[0], x[1], x[2], x[3]};
    add128(t, y);
    sub128(t + 2, y + 1);
    add256(t, y);
    sub256(t, x);
    put(o, reinterpret_cast<long*>(t), 4);
    mul128(z, x[0], y[0]);
    fma128(z, x[1], y[1]);
    fms128(z + 2, x[2], y[2]);
    put(o, reinterpret_cast<long*>(z), 4);
    mul256(z, x, y);
    fma256(z, y, x);
    fms256(z, x, x);
    put(o, reinterpret_cast<long*>(z), 4);
    mul256i(z, x[0], x[1], y[0], y[1]);
    put(o, reinterpret_cast<long*>(z), 4);
    // Divisions inside their preconditions: a two-word divisor D, x < D 2^128.
    const u64 D[2] = {y[0] | 1, y[1] | 1};
    const recip_t R2 = recip2(D);
    u64 r[2] = {x[2], x[3] % D[1]};
    u64 n4[4] = {x[0], x[1], r[0], D[1] > r[1] ? r[1] : 0};
    if (n4[3] == 0 && n4[2] >= D[0]) n4[2] = D[0] - 1;
    u64 a4[4] = {n4[0], n4[1], n4[2], n4[3]};
    rec256(a4, R2);
    put(o, reinterpret_cast<long*>(a4), 4);
    u64 b4[4] = {n4[0], n4[1], n4[2], n4[3]};
    div256(b4, D);
    put(o, reinterpret_cast<long*>(b4), 4);
    u64 q[2], rr[2];
    div256i(n4, D[0], D[1], q, rr);
    put(o, reinterpret_cast<long*>(q), 2);
    put(o, reinterpret_cast<long*>(rr), 2);
    const u64 a2[2] = {b4[2], b4[3]}, c2[2] = {a4[2], a4[3]};  // residues below D
    u64 m2[2];
    mulrec128(m2, a2, c2, R2);
    put(o, reinterpret_cast<long*>(m2), 2);
    put128(o, mulrec128i(a2[0], a2[1], c2[0], c2[1], R2));
    mulmod128(m2, a2, c2, D);
    put(o, reinterpret_cast<long*>(m2), 2);
    put128(o, mulmod128i(a2[0], a2[1], c2[0], c2[1], D[0], D[1]));
    const u64 d = y[2] | 1;
    u64 w[2] = {x[0], x[1] % d};
    div128(w, d);
    put(o, reinterpret_cast<long*>(w), 2);
    o.push_back(static_cast<long>(mulmod64(x[0] % d, x[1], d)));
  }
  return o;
}

Out basic(Rng& g) {
  Out o;
  const u64 p = prime(g);
  const long P = static_cast<long>(p);
  const int da = static_cast<int>(g.below(300)), db = static_cast<int>(g.below(300));
  const auto a = poly(g, da, p), b = poly(g, db, p);
  std::vector<long> c(static_cast<std::size_t>(std::max(da, db) + 1)), v(50);
  vecfill64s(7, v.data(), 50);
  polcopy64s(a.data(), std::min(da, 49), v.data());
  put(o, v.data(), 50);
  o.push_back(vecequal64s(a.data(), v.data(), std::min(da, 49) + 1));
  o.push_back(polequal64s(a.data(), b.data(), std::min(da, db)));
  put(o, c.data(), poladd64s(a.data(), b.data(), c.data(), da, db, P) + 1);
  put(o, c.data(), polsub64s(a.data(), b.data(), c.data(), da, db, P) + 1);
  auto s = a;
  polscamul64s(static_cast<long>(g.below(p)), s.data(), da, P);
  put(o, s.data(), da + 1);
  monic64s(s.data(), da, P);
  put(o, s.data(), da + 1);
  std::vector<long> X(40), Y(40);
  for (auto& x : X) x = static_cast<long>(g.below(p));
  polmultieval64s(a.data(), da, X.data(), Y.data(), 40, P);
  put(o, Y.data(), 40);
  o.push_back(poleval64s(b.data(), db, X[0], P));
  if (static_cast<u64>(da) < p) put(o, c.data(), poldiff64s(a.data(), da, c.data(), P) + 1);
  std::vector<long> t(static_cast<std::size_t>(da + 1));
  poltranslate64s(a.data(), da, X[1], t.data(), P);
  put(o, t.data(), da + 1);
  return o;
}

// Products above the transform's crossovers, divisions, gcds and powers.
Out products(Rng& g) {
  Out o;
  const u64 p = g.below(2) ? 4179340454199820289ULL : 9223372036854775783ULL;
  const long P = static_cast<long>(p);
  const int da = 3000 + static_cast<int>(g.below(3000)),
            db = 2500 + static_cast<int>(g.below(3000));
  const auto a = poly(g, da, p), b = poly(g, db, p);
  std::vector<long> c(static_cast<std::size_t>(da + db + 1)),
      s(static_cast<std::size_t>(2 * da + 1));
  put(o, c.data(), polmul64s(a.data(), b.data(), c.data(), da, db, P) + 1);
  put(o, s.data(), polsqr64s(a.data(), s.data(), da, P) + 1);
  auto q = c;
  const int dr = poldiv64s(q.data(), b.data(), da + db, db, P);
  put(o, q.data(), static_cast<long>(q.size()));
  o.push_back(dr);
  return o;
}

Out gcds(Rng& g) {
  Out o;
  const u64 p = prime(g) | 1;
  const long P = static_cast<long>(p == 3 ? 65537 : p);
  const u64 pp = static_cast<u64>(P);
  const int dA = 1 + static_cast<int>(g.below(400)), dB = 1 + static_cast<int>(g.below(400));
  const auto a = poly(g, dA, pp), b = poly(g, dB, pp);
  const std::size_t n = static_cast<std::size_t>(std::max(dA, dB) + 2);
  std::vector<long> A(n), B(n);
  std::copy(a.begin(), a.end(), A.begin());
  std::copy(b.begin(), b.end(), B.begin());
  const int dg = polgcd64s(A.data(), B.data(), dA, dB, P);
  put(o, A.data(), dg + 1);
  std::copy(a.begin(), a.end(), A.begin());
  std::copy(b.begin(), b.end(), B.begin());
  std::vector<long> G(n), S(n), T(n), W(2 * n);
  int dG, dS, dT;
  polgcdext64s(A.data(), B.data(), dA, dB, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(),
               P);
  put(o, G.data(), dG + 1);
  put(o, S.data(), dS + 1);
  put(o, T.data(), dT + 1);
  // A step of degree one, with and without the record.
  std::vector<long> U(n + 1, 0);
  std::copy(a.begin(), a.end(), U.begin());
  const int du = polsubmul(U.data(), b.data(), 3, 5, dA, dB, P);
  put(o, U.data(), du + 1);
  std::copy(a.begin(), a.end(), U.begin());
  std::fill(U.begin() + dA + 1, U.end(), 0);
  if (dA <= dB + 1) {
    const int dp = polsubmulP(U.data(), b.data(), 3, 5, dA, dB, P, recip1(pp));
    put(o, U.data(), dp + 1);
  }
  const int dm = 1 + static_cast<int>(g.below(200));
  const auto m = poly(g, dm, pp);
  std::vector<long> base(a), R(static_cast<std::size_t>(dm)), Wp(static_cast<std::size_t>(2 * dm));
  const int dr = polpowmod64s(base.data(), static_cast<long>(g.below(1L << 40)), m.data(), dA, dm,
                              R.data(), Wp.data(), P);
  put(o, R.data(), dr + 1);
  return o;
}

Out interp(Rng& g) {
  Out o;
  const u64 p = 4611686018427387847ULL;
  const recip_t R = recip1(p);
  const int t = 1 + static_cast<int>(g.below(60));
  std::vector<long> m(static_cast<std::size_t>(t)), cs(static_cast<std::size_t>(t));
  for (int i = 0; i < t; ++i) {
    m[static_cast<std::size_t>(i)] = static_cast<long>(1 + g.below(p - 1));
    cs[static_cast<std::size_t>(i)] = static_cast<long>(1 + g.below(p - 1));
  }
  std::sort(m.begin(), m.end());
  m.erase(std::unique(m.begin(), m.end()), m.end());
  const int n = static_cast<int>(m.size());
  // a_j = sum c_i m_i^j, j < 2n, by the power sequences.
  std::vector<long> X(m), Y(m), a(static_cast<std::size_t>(2 * n));
  std::vector<int> cnt{n};
  for (int i = 0; i < n; ++i) X[static_cast<std::size_t>(i)] = 0;
  evalinit64s(X.data(), n, m[0], p);  // all exponents 0: ones
  for (int i = 0; i < n; ++i) X[static_cast<std::size_t>(i)] = cs[static_cast<std::size_t>(i)];
  for (int j = 0; j < 2 * n; ++j) {
    long s;
    evaladd64s(X.data(), 0, cnt.data(), 0, &s, p);
    a[static_cast<std::size_t>(j)] = s;
    evalnext64s(X.data(), Y.data(), n, p);
  }
  put(o, a.data(), 2 * n);
  std::vector<long> L(static_cast<std::size_t>(n + 1)), work(static_cast<std::size_t>(6 * n + 3));
  const int deg = BerlekampMassey64s(a.data(), 2 * n, L.data(), work.data(), p);
  put(o, L.data(), deg + 1);
  std::vector<long> L2(static_cast<std::size_t>(n + 1)), T(static_cast<std::size_t>(n));
  polLambda64s(m.data(), n, L2.data(), T.data(), p);
  put(o, L2.data(), n + 1);
  std::vector<long> c(static_cast<std::size_t>(n)), Q(static_cast<std::size_t>(n + 1)), D(2);
  Vander(c.data(), a.data(), m.data(), L2.data(), Q.data(), D.data(), n, p, 0);
  put(o, c.data(), n);
  std::vector<long> ex{0, 1, 5, 200, -3};
  evalinit64s(ex.data(), 5, m[0], p);
  put(o, ex.data(), 5);
  UINT64 tab[64];
  tab[0] = 1;
  for (int k = 1; k < 64; ++k) tab[k] = mulrec64(tab[k - 1], static_cast<u64>(m[0]), R);
  for (long e : {0L, 63L, 64L, 1000L, 123456789L})
    o.push_back(static_cast<long>(powmodPnew(static_cast<u64>(m[0]), e, tab, R)));
  return o;
}

// The host readers on a packed polynomial and an expression over it, with a
// shared subexpression.
Out host(Rng& g) {
  Out o;
  const u64 p = 1000003;
  Dag d;
  const int n = 3;
  std::vector<UINT64> vars;
  for (int i = 0; i < n; ++i) vars.push_back(d.variable());
  std::vector<Term> terms;
  for (int k = 0; k < 30; ++k)
    terms.push_back(Term{{static_cast<long>(g.below(9)), static_cast<long>(g.below(9)),
                          static_cast<long>(g.below(9))},
                         static_cast<long>(g.below(1000)) - 500});
  const UINT64 seq = d.sequence(vars);
  const UINT64 f = d.poly(seq, terms);
  const UINT64* A = ptr(f);
  o.push_back(getVorluLEN(A) + getVorluID(A) + indexofx(ptr(seq), n + 1, vars[2]));
  int dmax[3];
  getdegs64s(A, 30, dmax, n);
  for (int v : dmax) o.push_back(v);
  std::vector<int> T(40);
  getterms64s(A, 30, T.data(), 39, 2, n);
  for (int v : T) o.push_back(v);
  gettermshomo64s(A, 30, T.data(), 39, n);
  for (int v : T) o.push_back(v);
  const UINT64 alpha[3] = {g.below(p), g.below(p), g.below(p)};
  std::vector<long> E(30), M(30), out(40);
  {
    getsupport64s(A, 30, alpha, n, 1, 39, T.data(), E.data(), M.data(), p);
    put(o, E.data(), 30);
    put(o, M.data(), 30);
    getsupporthomo64s(A, 30, alpha, n, 39, T.data(), E.data(), M.data(), p);
    put(o, M.data(), 30);
  }
  put(o, out.data(), evaldeg64s(A, 30, out.data(), 39, alpha, n, 2, p) + 1);
  long* block = array(3 * 9);
  int* ib = array32s(4);
  ib[0] = 1;
  o.push_back(ib[0]);
  std::free(ib);
  long* P[4] = {nullptr, block, block + 9, block + 18};
  const recip_t R = recip1(p);
  for (int i = 0; i < 3; ++i) {
    P[i + 1][0] = 1;
    for (int k = 1; k < 9; ++k)
      P[i + 1][k] = static_cast<long>(mulrec64(static_cast<u64>(P[i + 1][k - 1]), alpha[i], R));
  }
  const long vals[4] = {0, static_cast<long>(alpha[0]), static_cast<long>(alpha[1]),
                        static_cast<long>(alpha[2])};
  o.push_back(evalpoly64s(A, ptr(seq), vals, P, p));
  UINT64 e = d.sum({{f, imm(3)}, {d.product({{vars[0], 2}, {f, -1}}), imm(1)}});
  for (int k = 0; k < 30; ++k) e = d.sum({{e, imm(1)}, {e, imm(2)}});
  o.push_back(evalrec(e, ptr(seq), vals, P, p, R));
  std::free(block);
  const UINT64 X = d.list(vars);
  const UINT64 Av = d.int_list(
      {static_cast<long>(alpha[0]), static_cast<long>(alpha[1]), static_cast<long>(alpha[2])});
  const UINT64 D = d.int_list({8, 8, 8});
  o.push_back(eval64s(e, ptr(X), ptr(Av), ptr(D), p));
  const UINT64 F = d.list({d.list({e, f, vars[1]}), d.list({f, e, imm(4)})});
  std::vector<long> res(8, -1);
  o.push_back(evallists64s(ptr(F), ptr(X), ptr(Av), ptr(D), res.data(), p));
  put(o, res.data(), 8);
  o.push_back(myevallists64s(ptr(F), ptr(X), ptr(Av), ptr(D), res.data(), p));
  put(o, res.data(), 8);
  return o;
}

struct Job {
  const char* name;
  Out (*run)(Rng&);
};
constexpr Job kJobs[] = {{"scalars", scalars},   {"wide", wide}, {"basic", basic},
                         {"products", products}, {"gcds", gcds}, {"interp", interp},
                         {"host", host}};
constexpr int kThreads = 8;

Out run(const Job& j, int thread, int round) {
  Rng g(test_seed(1500) + 1000 * static_cast<u64>(thread) + static_cast<u64>(round));
  return j.run(g);
}

TEST(Threads, EveryReentrantExportAgreesWithItsSingleThreadedRun) {
  QuietStdout quiet;  // the support readers print a line per call
  const int rounds = scaled(2);
  const std::size_t nj = std::size(kJobs);
  // want[t][r][j]: job j of round r for thread t, computed alone.
  std::vector<std::vector<std::vector<Out>>> want(kThreads), got(kThreads);
  for (int t = 0; t < kThreads; ++t)
    for (int r = 0; r < rounds; ++r) {
      want[t].emplace_back();
      for (const Job& j : kJobs) want[t][static_cast<std::size_t>(r)].push_back(run(j, t, r));
    }
  std::barrier start(kThreads);
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      got[static_cast<std::size_t>(t)].assign(static_cast<std::size_t>(rounds),
                                              std::vector<Out>(nj));
      start.arrive_and_wait();
      // Each thread takes the jobs in its own order, so different functions overlap.
      for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < nj; ++k) {
          const std::size_t j = (k + static_cast<std::size_t>(t)) % nj;
          got[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)][j] = run(kJobs[j], t, r);
        }
    });
  for (auto& th : pool) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (int r = 0; r < rounds; ++r)
      for (std::size_t j = 0; j < nj; ++j)
        EXPECT_EQ(got[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)][j],
                  want[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)][j])
            << kJobs[j].name << " thread " << t << " round " << r << " seed " << test_seed(1500);
}

}  // namespace
