// Host-object readers: evalpoly64s and evaldeg64s on packed polynomials of
// 10^4..10^5 terms in 3..8 variables, beside a baseline loop that reads the same
// packed words and does one reciprocal product per factor from the same tables
// (the limit the tables allow), and beside FLINT's nmod_mpoly_evaluate_all_ui;
// items are term-variable pairs. eval64s and the list functions on sums of
// products: items are expression nodes (sums, products, factors, integers).
// p = 2^63 - 25.
#include <benchmark/benchmark.h>
#include <flint/nmod_mpoly.h>
#include <gcd6.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "common.hpp"
#include "dag_builder.hpp"
#include "field/mod.hpp"

namespace {

using gcd6::u64;
using namespace gcd6::stub;
using gcd6::bench::bench_main;
using gcd6::bench::field_mod;
using gcd6::bench::kP;

struct PackedCase {
  Dag d;
  int n = 0;
  long t = 0;
  long emax = 0;  // exponents 0..emax: enough distinct monomials that few combine
  UINT64 vars = 0, f = 0;
  std::vector<u64> alpha;
  std::vector<std::vector<long>> rows;  // rows[k][e] = alpha[k-1]^e, k = 1..n
  std::vector<long*> P;
  std::vector<std::vector<long>> exps;
  std::vector<long> coeffs;
  u64 flint_value = 0;
  nmod_mpoly_ctx_t ctx;
  nmod_mpoly_t fl;

  PackedCase(long terms, int nv) : n(nv), t(terms), emax(nv >= 8 ? 31 : 63) {
    std::mt19937_64 g(1234 + static_cast<u64>(terms) * 10 + static_cast<u64>(nv));
    std::vector<UINT64> vs;
    for (int i = 0; i < n; ++i) vs.push_back(d.variable());
    vars = d.sequence(vs);
    std::vector<Term> tm;
    for (long i = 0; i < t; ++i) {
      Term x{{}, static_cast<long>(g() >> 3) - (1L << 60)};
      for (int k = 0; k < n; ++k)
        x.exps.push_back(static_cast<long>(g() % static_cast<u64>(emax + 1)));
      tm.push_back(x);
      exps.push_back(x.exps);
      coeffs.push_back(x.coeff);
    }
    f = d.poly(vars, tm);
    alpha.resize(n);
    for (auto& a : alpha) a = g() % kP;
    rows.resize(n + 1);
    P.assign(n + 1, nullptr);
    const gcd6::field::Mod M = field_mod(kP);
    for (int k = 1; k <= n; ++k) {
      rows[k].push_back(1);
      for (long e = 1; e <= emax; ++e)
        rows[k].push_back(
            static_cast<long>(gcd6::field::mul(alpha[k - 1], static_cast<u64>(rows[k].back()), M)));
      P[k] = rows[k].data();
    }
    nmod_mpoly_ctx_init(ctx, n, ORD_LEX, kP);
    nmod_mpoly_init(fl, ctx);
    std::vector<ulong> ev(n);
    for (long i = 0; i < t; ++i) {
      for (int k = 0; k < n; ++k) ev[k] = static_cast<ulong>(exps[i][k]);
      const long c = coeffs[i] % static_cast<long>(kP);
      nmod_mpoly_push_term_ui_ui(fl, static_cast<ulong>(c < 0 ? c + static_cast<long>(kP) : c),
                                 ev.data(), ctx);
    }
    nmod_mpoly_sort_terms(fl, ctx);
    nmod_mpoly_combine_like_terms(fl, ctx);
  }
  ~PackedCase() {
    nmod_mpoly_clear(fl, ctx);
    nmod_mpoly_ctx_clear(ctx);
  }
};

PackedCase& packed(long t, int n) {
  static std::map<std::pair<long, int>, std::unique_ptr<PackedCase>> cache;
  auto& c = cache[{t, n}];
  if (!c) c = std::make_unique<PackedCase>(t, n);
  return *c;
}

// The same packed words, one reciprocal product per factor from the same tables.
u64 baseline_eval(const PackedCase& c) {
  const UINT64* A = ptr(c.f);
  const int n = c.n, w = 64 / (n + 1);
  const u64 mask = (u64{1} << w) - 1;
  const gcd6::field::Mod M = field_mod(kP);
  u64 res = 0;
  for (long i = 0; i < c.t; ++i) {
    u64 m = A[2 + 2 * i];
    const long v = static_cast<long>(A[3 + 2 * i]) >> 1;
    u64 acc = static_cast<u64>(v < 0 ? v + static_cast<long>(kP) : v);
    for (int k = n; k >= 1; --k) {
      acc = gcd6::field::mul(acc, static_cast<u64>(c.P[k][m & mask]), M);
      m = static_cast<u64>(static_cast<long>(m) >> w);
    }
    res = gcd6::field::add(res, acc, M);
  }
  return res;
}

// The univariate image in x1 by the same loop, tables built outside.
void baseline_deg(const PackedCase& c, long* out) {
  const UINT64* A = ptr(c.f);
  const int n = c.n, w = 64 / (n + 1);
  const u64 mask = (u64{1} << w) - 1;
  const gcd6::field::Mod M = field_mod(kP);
  for (long d = 0; d <= c.emax; ++d) out[d] = 0;
  for (long i = 0; i < c.t; ++i) {
    u64 m = A[2 + 2 * i];
    const long v = static_cast<long>(A[3 + 2 * i]) >> 1;
    u64 acc = static_cast<u64>(v < 0 ? v + static_cast<long>(kP) : v);
    for (int k = n; k >= 2; --k) {
      acc = gcd6::field::mul(acc, static_cast<u64>(c.P[k][m & mask]), M);
      m = static_cast<u64>(static_cast<long>(m) >> w);
    }
    const u64 deg = m & mask;
    out[deg] = static_cast<long>(gcd6::field::add(static_cast<u64>(out[deg]), acc, M));
  }
}

void evalpoly_ours(benchmark::State& st, int nv) {
  auto& c = packed(st.range(0), nv);
  long r = 0;
  for (auto _ : st) {
    r = evalpoly64s(ptr(c.f), ptr(c.vars), nullptr, c.P.data(), kP);
    benchmark::DoNotOptimize(r);
  }
  if (static_cast<u64>(r) != baseline_eval(c)) st.SkipWithError("ours and the baseline disagree");
  st.SetItemsProcessed(st.iterations() * c.t * c.n);
}

void evalpoly_baseline(benchmark::State& st, int nv) {
  auto& c = packed(st.range(0), nv);
  for (auto _ : st) benchmark::DoNotOptimize(baseline_eval(c));
  st.SetItemsProcessed(st.iterations() * c.t * c.n);
}

void evalpoly_flint(benchmark::State& st, int nv) {
  auto& c = packed(st.range(0), nv);
  std::vector<ulong> vals(c.alpha.begin(), c.alpha.end());
  ulong r = 0;
  for (auto _ : st) {
    r = nmod_mpoly_evaluate_all_ui(c.fl, vals.data(), c.ctx);
    benchmark::DoNotOptimize(r);
  }
  if (r != baseline_eval(c)) st.SkipWithError("FLINT and the baseline disagree");
  st.SetItemsProcessed(st.iterations() * c.t * c.n);
}

void evaldeg_ours(benchmark::State& st, int nv) {
  auto& c = packed(st.range(0), nv);
  std::vector<long> out(c.emax + 1), ref(c.emax + 1);
  for (auto _ : st) {
    benchmark::DoNotOptimize(evaldeg64s(ptr(c.f), static_cast<int>(c.t), out.data(),
                                        static_cast<int>(c.emax), c.alpha.data(), c.n, 1, kP));
    benchmark::ClobberMemory();
  }
  baseline_deg(c, ref.data());
  if (out != ref) st.SkipWithError("ours and the baseline disagree");
  st.SetItemsProcessed(st.iterations() * c.t * c.n);
}

void evaldeg_baseline(benchmark::State& st, int nv) {
  auto& c = packed(st.range(0), nv);
  std::vector<long> out(c.emax + 1);
  for (auto _ : st) {
    baseline_deg(c, out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * c.t * c.n);
}

// Sums of k products of three factors x_i^e (e in 1..5) with integer
// coefficients, over 8 variables. Nodes: the sum, each product, each factor and
// each coefficient.
struct ExprCase {
  Dag d;
  std::vector<UINT64> vars;
  UINT64 X, A, D;
  std::vector<UINT64> exprs;  // r*r expressions (lists) or one
  long nodes_per_expr;
  ExprCase(long k, int count) {
    std::mt19937_64 g(77 + static_cast<u64>(k));
    for (int i = 0; i < 8; ++i) vars.push_back(d.variable());
    std::vector<long> av, dv(8, 5);
    for (int i = 0; i < 8; ++i) av.push_back(static_cast<long>(g() >> 3));
    X = d.list(vars);
    A = d.int_list(av);
    D = d.int_list(dv);
    for (int e = 0; e < count; ++e) {
      std::vector<std::pair<UINT64, UINT64>> pairs;
      for (long j = 0; j < k; ++j) {
        std::vector<std::pair<UINT64, long>> fac;
        for (int q = 0; q < 3; ++q) fac.emplace_back(vars[g() % 8], 1 + static_cast<long>(g() % 5));
        pairs.emplace_back(d.product(fac), imm(static_cast<long>(g() >> 4)));
      }
      exprs.push_back(d.sum(pairs));
    }
    nodes_per_expr = 1 + k * (1 + 3 + 1);
  }
};

void eval64s_ours(benchmark::State& st) {
  static std::map<long, std::unique_ptr<ExprCase>> cache;
  auto& c = cache[st.range(0)];
  if (!c) c = std::make_unique<ExprCase>(st.range(0), 1);
  for (auto _ : st)
    benchmark::DoNotOptimize(eval64s(c->exprs[0], ptr(c->X), ptr(c->A), ptr(c->D), kP));
  st.SetItemsProcessed(st.iterations() * c->nodes_per_expr);
}

template <bool kWide>
void lists_ours(benchmark::State& st, int r) {
  static std::map<std::pair<long, int>, std::unique_ptr<ExprCase>> cache;
  auto& c = cache[{st.range(0), r}];
  const int per_row = kWide ? r + 1 : r;
  if (!c) c = std::make_unique<ExprCase>(st.range(0), r * per_row);
  std::vector<UINT64> rows;
  for (int j = 0; j < r; ++j)
    rows.push_back(c->d.list(
        std::vector<UINT64>(c->exprs.begin() + j * per_row, c->exprs.begin() + (j + 1) * per_row)));
  const UINT64 F = c->d.list(rows);
  std::vector<long> out(static_cast<std::size_t>(r * per_row));
  for (auto _ : st) {
    const long res = kWide ? myevallists64s(ptr(F), ptr(c->X), ptr(c->A), ptr(c->D), out.data(), kP)
                           : evallists64s(ptr(F), ptr(c->X), ptr(c->A), ptr(c->D), out.data(), kP);
    benchmark::DoNotOptimize(res);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * c->nodes_per_expr * r * per_row);
}
// Rows op/impl/n: the packed ones per number of variables v (n = terms), the
// expressions and lists by their number k of products (the lists 10 by 10).
void register_rows() {
  using Packed = void (*)(benchmark::State&, int);
  const std::pair<const char*, Packed> packed_rows[] = {
      {"evalpoly_v%d/ours", evalpoly_ours},       {"evalpoly_v%d/baseline", evalpoly_baseline},
      {"evalpoly_v%d/flint", evalpoly_flint},     {"evaldeg_v%d/ours", evaldeg_ours},
      {"evaldeg_v%d/baseline", evaldeg_baseline},
  };
  for (int nv : {3, 5, 8})
    for (const auto& [pattern, fn] : packed_rows) {
      char name[64];
      std::snprintf(name, sizeof name, pattern, nv);
      benchmark::RegisterBenchmark(name, fn, nv)->Arg(10000)->Arg(100000);
    }
  benchmark::RegisterBenchmark("eval64s/ours", eval64s_ours)->Arg(10)->Arg(1000)->Arg(100000);
  benchmark::RegisterBenchmark("evallists64s/ours", lists_ours<false>, 10)->Arg(10)->Arg(1000);
  benchmark::RegisterBenchmark("myevallists64s/ours", lists_ours<true>, 10)->Arg(10)->Arg(1000);
}

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, nullptr, register_rows); }
