// The gcd of two sparse polynomials over Z: the gcd6 program's sparse interpolation beside one
// FLINT's fmpz_mpoly_gcd (whichever fmpz_mpoly.h is on the include path: 2.9 in bench/mgcd.cpp,
// 3 in bench/flint3/mgcd.cpp), on the same random inputs A = G*Abar, B = G*Bbar.
//
// Run it under `taskset -c FIRST-LAST`: the one-thread runs are pinned to FIRST, the all-core runs
// use every core of the set (their number is printed). Each cell is the median of interleaved
// rounds (ours, FLINT, ours on all cores, FLINT on all cores); every result is checked equal to
// FLINT's once, both normalised to a positive leading coefficient (lexicographic order, x1
// first); FLINT leaves its sign so, and ours is so by definition.
//
//   bench_mgcd [--rows a,b,...] [--rounds R]
#pragma once

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mgcd.hpp"
#include "peers/flint_mpoly.hpp"
#include "random.hpp"
#include "text.hpp"

namespace mgcd_bench {

using namespace gcd6::app;

struct Row {
  const char* name;
  RandomShape shape;
};

// 5-9 variables, partial degrees 10-25, G of 100 to 50 000 terms, cofactors of 10-500 terms,
// coefficients of 30 and 200 bits.
inline const Row kRows[] = {
    {"v5d10g100c10", {5, 10, 100, 10, 30, 1}},
    {"v6d10g100c500", {6, 10, 100, 500, 30, 1}},
    {"v6d12g1000c50", {6, 12, 1000, 50, 30, 1}},
    {"v8d15g4000c170", {8, 15, 4000, 170, 30, 1}},
    {"v9d20g17000c90", {9, 20, 17000, 90, 30, 1}},
    {"v9d25g50000c10", {9, 25, 50000, 10, 30, 1}},
    {"v7d15g10000c40", {7, 15, 10000, 40, 30, 1}},
    {"v5d10g100c10b200", {5, 10, 100, 10, 200, 1}},
    {"v8d15g4000c100b200", {8, 15, 4000, 100, 200, 1}},
};

inline double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Affinity {
  cpu_set_t all;
  int first = 0, count = 1;
  Affinity() {
    sched_getaffinity(0, sizeof all, &all);
    count = CPU_COUNT(&all);
    for (first = 0; first < CPU_SETSIZE && !CPU_ISSET(first, &all); ++first) {
    }
  }
  void one() const {
    cpu_set_t s;
    CPU_ZERO(&s);
    CPU_SET(first, &s);
    sched_setaffinity(0, sizeof s, &s);
  }
  void every() const { sched_setaffinity(0, sizeof all, &all); }
};

inline MPoly ours(const MPoly& A, const MPoly& B, int threads, GcdStats& st) {
  Pool pool(threads);
  GcdOptions o;
  o.threads = threads;
  st = GcdStats{};
  return gcd(A, B, pool, o, st);
}

inline MPoly flint(const gcd6::test::FlintCtx& C, const fmpz_mpoly_t A, const fmpz_mpoly_t B,
                   const std::vector<std::string>& vars, int threads) {
  flint_set_num_threads(threads);
  fmpz_mpoly_t G;
  fmpz_mpoly_init(G, C.ctx);
  fmpz_mpoly_gcd(G, A, B, C.ctx);
  MPoly g = gcd6::test::from_flint(G, vars, C.ctx);
  make_leading_positive(g);
  fmpz_mpoly_clear(G, C.ctx);
  return g;
}

inline int main_with(int argc, char** argv, const char* peer) {
  std::vector<std::string> only;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) {
      std::string s = argv[++i];
      for (std::size_t p = 0; p <= s.size();) {
        const std::size_t q = std::min(s.find(',', p), s.size());
        only.push_back(s.substr(p, q - p));
        p = q + 1;
      }
    } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rows a,b,...] [--rounds R]\n", argv[0]);
      return 2;
    }
  }
  // Logs of the readers (getsupport64s's line) go to standard output: keep the table apart.
  std::FILE* out = stderr;
  const Affinity aff;
  const int T = aff.count;
  std::fprintf(
      out,
      "gcd over Z, ours (gcd6 gcd) beside %s fmpz_mpoly_gcd; 1 thread on cpu %d, all cores = "
      "%d threads; medians of %d interleaved rounds, seconds\n",
      peer, aff.first, T, rounds);
  std::fprintf(
      out, "%-20s %8s %8s | %8s %8s %8s %8s | %6s %6s %6s | %s\n", "input", "|A|", "|G|", "ours 1",
      "peer 1", "ours T", "peer T", "o1/p1", "oT/p1", "oT/pT",
      "stage shares, ours on 1 thread (%): lead layout probe ugcd BM roots logs vander crt check");
  for (const Row& r : kRows) {
    if (!only.empty() && std::find(only.begin(), only.end(), r.name) == only.end()) continue;
    const RandomInput in = random_input(r.shape);
    gcd6::test::FlintCtx C(in.A.n());
    fmpz_mpoly_t FA, FB;
    fmpz_mpoly_init(FA, C.ctx);
    fmpz_mpoly_init(FB, C.ctx);
    gcd6::test::to_flint(FA, in.A, C.ctx);
    gcd6::test::to_flint(FB, in.B, C.ctx);
    std::vector<double> o1, p1, oT, pT;
    GcdStats st1, stT;
    bool same = true;
    for (int k = 0; k < rounds; ++k) {
      aff.one();
      double t0 = now();
      const MPoly g1 = ours(in.A, in.B, 1, st1);
      o1.push_back(now() - t0);
      t0 = now();
      const MPoly f1 = flint(C, FA, FB, in.A.vars, 1);
      p1.push_back(now() - t0);
      aff.every();
      t0 = now();
      const MPoly gT = ours(in.A, in.B, T, stT);
      oT.push_back(now() - t0);
      t0 = now();
      const MPoly fT = flint(C, FA, FB, in.A.vars, T);
      pT.push_back(now() - t0);
      if (k == 0) same = equal(g1, f1) && equal(gT, fT) && equal(g1, gT);
    }
    const double a = median(o1), b = median(p1), c = median(oT), d = median(pT);
    double total = 0;
    for (double m : st1.ms) total += m;
    std::string shares;
    for (double m : st1.ms) {
      char buf[16];
      std::snprintf(buf, sizeof buf, " %4.1f", total > 0 ? 100 * m / total : 0.0);
      shares += buf;
    }
    std::fprintf(out, "%-20s %8zu %8zu | %8.3f %8.3f %8.3f %8.3f | %6.2f %6.2f %6.2f |%s%s\n",
                 r.name, in.A.size(), in.G.size(), a, b, c, d, a / b, c / b, c / d, shares.c_str(),
                 same ? "" : "  RESULTS DIFFER");
    fmpz_mpoly_clear(FA, C.ctx);
    fmpz_mpoly_clear(FB, C.ctx);
  }
  return 0;
}

}  // namespace mgcd_bench
