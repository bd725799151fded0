// Interpolation toolkit beside FLINT 2.9 and NTL: Berlekamp-Massey on 2t terms,
// roots of t distinct linear factors, the product of t linear factors, and the
// transposed Vandermonde solve (master polynomial included), t = 8 .. 4096; and
// the steps of the evaluation sequences (evalnext64s, evaladd64s) per term.
//
// Ours and FLINT run at p = 2^63 - 25; NTL's zz_p stops below 2^60 or so, so it
// runs at its largest single-precision prime (printed at start).
#include <NTL/lzz_pX.h>
#include <NTL/lzz_pXFactoring.h>
#include <benchmark/benchmark.h>
#include <flint/n_poly.h>
#include <flint/nmod_poly.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "common.hpp"
#include "field/scalar.hpp"
#include "gcd6.h"

namespace {

using namespace gcd6::bench;

struct Input {
  UINT64 p;
  std::vector<long> m, c, a;  // monomial values, coefficients, values a_k, k < 2t
};

// t distinct nonzero m_i, coefficients c_i, and a_k = sum c_i m_i^(k+1) (s = 1).
const Input& input(int t, UINT64 p) {
  static std::deque<Input> cache;
  for (const auto& in : cache)
    if (in.p == p && static_cast<int>(in.m.size()) == t) return in;
  Input* in = &cache.emplace_back(Input{p, {}, {}, {}});
  std::mt19937_64 g(1000 + t);
  std::set<long> seen;
  while (static_cast<int>(in->m.size()) < t) {
    long x = static_cast<long>(1 + g() % (p - 1));
    if (seen.insert(x).second) in->m.push_back(x);
  }
  for (int i = 0; i < t; ++i) in->c.push_back(static_cast<long>(1 + g() % (p - 1)));
  in->a.assign(2 * t, 0);
  for (int i = 0; i < t; ++i) {
    UINT64 pw = mul64s(in->c[i], in->m[i], p);
    for (int k = 0; k < 2 * t; ++k) {
      in->a[k] = add64s(in->a[k], pw, p);
      pw = mul64s(pw, in->m[i], p);
    }
  }
  return *in;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "results differ: %s\n", what);
    std::exit(1);
  }
}

std::vector<long> lambda_of(const Input& in) {
  const int t = static_cast<int>(in.m.size());
  std::vector<long> L(t + 1), T(t);
  polLambda64s(in.m.data(), t, L.data(), T.data(), in.p);
  return L;
}

void set_ntl(NTL::vec_zz_p& v, const std::vector<long>& x) {
  v.SetLength(static_cast<long>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) v[static_cast<long>(i)] = NTL::to_zz_p(x[i]);
}

// ---- Berlekamp-Massey ---------------------------------------------------------

void BM_ours(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  std::vector<long> L(t + 1), W(6 * t + 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(BerlekampMassey64s(in.a.data(), 2 * t, L.data(), W.data(), kP));
    benchmark::ClobberMemory();
  }
  check(L == lambda_of(in), "BerlekampMassey64s");
  st.SetItemsProcessed(st.iterations() * 2 * t);
}

void BM_flint(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  nmod_berlekamp_massey_t B;
  nmod_berlekamp_massey_init(B, kP);
  for (auto _ : st) {
    nmod_berlekamp_massey_start_over(B);
    nmod_berlekamp_massey_add_points(B, reinterpret_cast<const mp_limb_t*>(in.a.data()), 2 * t);
    benchmark::DoNotOptimize(nmod_berlekamp_massey_reduce(B));
  }
  const nmod_poly_struct* V = nmod_berlekamp_massey_V_poly(B);
  auto L = lambda_of(in);
  const ulong h = n_invmod(nmod_poly_get_coeff_ui(V, t), kP);
  bool ok = nmod_poly_degree(V) == t;
  for (int i = 0; i <= t && ok; ++i)
    ok = nmod_mul(nmod_poly_get_coeff_ui(V, i), h, V->mod) == static_cast<ulong>(L[i]);
  check(ok, "nmod_berlekamp_massey");
  nmod_berlekamp_massey_clear(B);
  st.SetItemsProcessed(st.iterations() * 2 * t);
}

void BM_ntl(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  NTL::zz_p::init(ntl_prime());
  const Input& in = input(t, ntl_prime());
  NTL::vec_zz_p a;
  set_ntl(a, in.a);
  NTL::zz_pX h;
  for (auto _ : st) {
    NTL::MinPolySeq(h, a, t);
    benchmark::DoNotOptimize(h);
  }
  check(NTL::deg(h) == t, "MinPolySeq");
  st.SetItemsProcessed(st.iterations() * 2 * t);
}

// ---- Roots of t distinct linear factors -----------------------------------------

void Roots_ours(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  const auto L = lambda_of(in);
  std::vector<long> f(t + 1), r(t), W(3 * t - 1);
  int n = 0;
  for (auto _ : st) {
    std::copy(L.begin(), L.end(), f.begin());
    n = polroots64s(f.data(), t, r.data(), W.data(), kP);
    benchmark::DoNotOptimize(r.data());
  }
  std::set<long> a(r.begin(), r.end()), b(in.m.begin(), in.m.end());
  check(n == t && a == b, "polroots64s");
  st.SetItemsProcessed(st.iterations() * t);
}

// FLINT's root finding on the same Lambda: factor stands for nmod_poly_roots or
// the equal-degree splitting, whichever the row names.
template <class Factor>
void roots_flint_with(benchmark::State& st, Factor factor, const char* name) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  const auto L = lambda_of(in);
  nmod_poly_t f;
  nmod_poly_init(f, kP);
  for (int i = 0; i <= t; ++i) nmod_poly_set_coeff_ui(f, i, static_cast<ulong>(L[i]));
  nmod_poly_factor_t R;
  nmod_poly_factor_init(R);
  for (auto _ : st) {
    R->num = 0;
    factor(R, f);
    benchmark::DoNotOptimize(R->p);
  }
  check(R->num == t, name);
  nmod_poly_factor_clear(R);
  nmod_poly_clear(f);
  st.SetItemsProcessed(st.iterations() * t);
}

void Roots_flint(benchmark::State& st) {
  roots_flint_with(
      st, [](nmod_poly_factor_t R, const nmod_poly_t f) { nmod_poly_roots(R, f, 0); },
      "nmod_poly_roots");
}

void Roots_flint_edf(benchmark::State& st) {
  roots_flint_with(
      st, [](nmod_poly_factor_t R, const nmod_poly_t f) { nmod_poly_factor_equal_deg(R, f, 1); },
      "nmod_poly_factor_equal_deg");
}

void Roots_ntl(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  NTL::zz_p::init(ntl_prime());
  const Input& in = input(t, ntl_prime());
  NTL::vec_zz_p m;
  set_ntl(m, in.m);
  NTL::zz_pX f;
  NTL::BuildFromRoots(f, m);
  NTL::vec_zz_p r;
  for (auto _ : st) {
    NTL::FindRoots(r, f);
    benchmark::DoNotOptimize(r);
  }
  check(r.length() == t, "FindRoots");
  st.SetItemsProcessed(st.iterations() * t);
}

// ---- Product of linear factors ---------------------------------------------------

void Lambda_ours(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  std::vector<long> L(t + 1), T(t);
  for (auto _ : st) {
    polLambda64s(in.m.data(), t, L.data(), T.data(), kP);
    benchmark::DoNotOptimize(L.data());
    benchmark::ClobberMemory();
  }
  nmod_t mod;
  nmod_init(&mod, kP);
  std::vector<long> want(t + 1);
  _nmod_poly_product_roots_nmod_vec(reinterpret_cast<mp_ptr>(want.data()),
                                    reinterpret_cast<mp_srcptr>(in.m.data()), t, mod);
  check(L == want, "polLambda64s");
  st.SetItemsProcessed(st.iterations() * t);
}

void Lambda_flint(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  nmod_t mod;
  nmod_init(&mod, kP);
  std::vector<mp_limb_t> L(t + 1);
  for (auto _ : st) {
    _nmod_poly_product_roots_nmod_vec(L.data(), reinterpret_cast<mp_srcptr>(in.m.data()), t, mod);
    benchmark::DoNotOptimize(L.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * t);
}

void Lambda_ntl(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  NTL::zz_p::init(ntl_prime());
  const Input& in = input(t, ntl_prime());
  NTL::vec_zz_p m;
  set_ntl(m, in.m);
  NTL::zz_pX f;
  for (auto _ : st) {
    NTL::BuildFromRoots(f, m);
    benchmark::DoNotOptimize(f);
  }
  check(NTL::deg(f) == t, "BuildFromRoots");
  st.SetItemsProcessed(st.iterations() * t);
}

// ---- Transposed Vandermonde solve, master polynomial included ------------------

void Vander_ours(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  std::vector<long> c(t), L(t + 1), Q(t + 1), D(2);
  for (auto _ : st) {
    benchmark::DoNotOptimize(
        Vander(c.data(), in.a.data(), in.m.data(), L.data(), Q.data(), D.data(), t, kP, 1));
    benchmark::ClobberMemory();
  }
  check(c == in.c, "Vander");
  st.SetItemsProcessed(st.iterations() * t);
}

void Vander_flint(benchmark::State& st) {
  const int t = static_cast<int>(st.range(0));
  const Input& in = input(t, kP);
  nmod_t mod;
  nmod_init(&mod, kP);
  std::vector<mp_limb_t> c(t), master(t + 1), scratch(2 * t + 2);
  for (auto _ : st) {
    _nmod_poly_product_roots_nmod_vec(master.data(), reinterpret_cast<mp_srcptr>(in.m.data()), t,
                                      mod);
    benchmark::DoNotOptimize(_nmod_zip_vand_solve(
        c.data(), reinterpret_cast<mp_srcptr>(in.m.data()), t,
        reinterpret_cast<mp_srcptr>(in.a.data()), t, master.data(), scratch.data(), mod));
    benchmark::ClobberMemory();
  }
  check(std::equal(c.begin(), c.end(), in.c.begin(),
                   [](mp_limb_t x, long y) { return x == static_cast<mp_limb_t>(y); }),
        "_nmod_zip_vand_solve");
  st.SetItemsProcessed(st.iterations() * t);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int t = 8; t <= 4096; t *= 2) b->Arg(t);
  b->Unit(benchmark::kMicrosecond);
}

// ---- Evaluation sequences: one step of every term, the sums by groups ----------
// n terms, X and Y in [0, p), at p = 2^63 - 25; evaladd's groups are of 700
// terms (about the mean group of the gcd6 program's probes on its 8-variable
// example: 680 000 terms over degrees up to 30 in x and in y).
// ours: the exported calls (the kernel set of this processor, or GCD6_CPU's);
// baseline: the loops they replaced (the reciprocal product term by term, one
// addition mod p at a time); flint: n_mulmod2_preinv and n_addmod term by term.

struct SeqCase {
  std::vector<long> X, Y;
  std::vector<int> cnt;
};

const SeqCase& seq_case(long n) {
  static std::map<long, SeqCase> cache;
  SeqCase& c = cache[n];
  if (c.X.empty()) {
    std::mt19937_64 g(500 + static_cast<u64>(n));
    for (long i = 0; i < n; ++i) {
      c.X.push_back(static_cast<long>(g() % kP));
      c.Y.push_back(static_cast<long>(g() % kP));
    }
    for (long left = n; left > 0; left -= 700)
      c.cnt.push_back(static_cast<int>(std::min(left, 700L)));
  }
  return c;
}

void evalnext_ours(benchmark::State& st) {
  const SeqCase& c = seq_case(st.range(0));
  std::vector<long> X = c.X;
  for (auto _ : st) {
    evalnext64s(X.data(), c.Y.data(), static_cast<int>(X.size()), kP);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void evalnext_baseline(benchmark::State& st) {
  const SeqCase& c = seq_case(st.range(0));
  std::vector<long> X = c.X;
  const gcd6::field::Mod M = field_mod(kP);
  for (auto _ : st) {
    for (std::size_t i = 0; i < X.size(); ++i)
      X[i] =
          static_cast<long>(gcd6::field::mul(static_cast<u64>(X[i]), static_cast<u64>(c.Y[i]), M));
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void evalnext_flint(benchmark::State& st) {
  const SeqCase& c = seq_case(st.range(0));
  std::vector<long> X = c.X;
  const mp_limb_t pinv = n_preinvert_limb(kP);
  for (auto _ : st) {
    for (std::size_t i = 0; i < X.size(); ++i)
      X[i] = static_cast<long>(
          n_mulmod2_preinv(static_cast<u64>(X[i]), static_cast<u64>(c.Y[i]), kP, pinv));
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void evaladd_ours(benchmark::State& st) {
  const SeqCase& c = seq_case(st.range(0));
  std::vector<long> out(c.cnt.size());
  const int d = static_cast<int>(c.cnt.size()) - 1;
  for (auto _ : st) {
    benchmark::DoNotOptimize(evaladd64s(c.X.data(), 0, c.cnt.data(), d, out.data(), kP));
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

template <class Add>
void evaladd_loop(benchmark::State& st, Add add) {
  const SeqCase& c = seq_case(st.range(0));
  std::vector<long> out(c.cnt.size());
  for (auto _ : st) {
    long k = 0;
    for (std::size_t j = 0; j < c.cnt.size(); ++j) {
      u64 s = 0;
      for (int t = 0; t < c.cnt[j]; ++t)
        s = add(s, static_cast<u64>(c.X[static_cast<std::size_t>(k + t)]));
      k += c.cnt[j];
      out[j] = static_cast<long>(s);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void evaladd_baseline(benchmark::State& st) {
  evaladd_loop(st, [](u64 a, u64 b) { return gcd6::field::add(a, b, kP); });
}

void evaladd_flint(benchmark::State& st) {
  evaladd_loop(st, [](u64 a, u64 b) { return n_addmod(a, b, kP); });
}

// evalinit64s on n exponents of 40 bits: ours (one table of alpha's powers by
// digits, or powers one by one below kEvalinitTableMin), the powers one by one
// (field::pow_signed, the loop it replaced), FLINT's n_powmod2_ui_preinv.
const std::vector<long>& init_exponents(long n) {
  static std::map<long, std::vector<long>> cache;
  std::vector<long>& e = cache[n];
  if (e.empty()) {
    std::mt19937_64 g(900 + static_cast<u64>(n));
    for (long i = 0; i < n; ++i) e.push_back(static_cast<long>(g() >> 24));
  }
  return e;
}

constexpr long kAlpha = 1234567890123456789L;

void evalinit_ours(benchmark::State& st) {
  const std::vector<long>& e = init_exponents(st.range(0));
  std::vector<long> X;
  for (auto _ : st) {
    X = e;
    evalinit64s(X.data(), static_cast<int>(X.size()), kAlpha, kP);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void evalinit_baseline(benchmark::State& st) {
  const std::vector<long>& e = init_exponents(st.range(0));
  std::vector<long> X;
  const gcd6::field::Mod M = field_mod(kP);
  for (auto _ : st) {
    X = e;
    for (long& x : X) x = gcd6::field::pow_signed(kAlpha, x, M);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void evalinit_flint(benchmark::State& st) {
  const std::vector<long>& e = init_exponents(st.range(0));
  std::vector<long> X;
  const mp_limb_t pinv = n_preinvert_limb(kP);
  for (auto _ : st) {
    X = e;
    for (long& x : X)
      x = static_cast<long>(n_powmod2_ui_preinv(kAlpha, static_cast<u64>(x), kP, pinv));
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// evaladd64s on 4096 terms in groups of g: the crossover kEvaladdSumMin of
// tuning.hpp (a bench build with -DGCD6_TUNE_EVALADD_SUM_MIN=1 shows the
// two-word sums at every g beside the baseline's additions).
void evaladd_groups(benchmark::State& st, bool ours) {
  const SeqCase& c = seq_case(4096);
  const int g = static_cast<int>(st.range(0));
  std::vector<int> cnt(static_cast<std::size_t>(4096 / g), g);
  std::vector<long> out(cnt.size());
  for (auto _ : st) {
    if (ours) {
      benchmark::DoNotOptimize(
          evaladd64s(c.X.data(), 0, cnt.data(), static_cast<int>(cnt.size()) - 1, out.data(), kP));
    } else {
      long k = 0;
      for (std::size_t j = 0; j < cnt.size(); ++j) {
        u64 s = 0;
        for (int t = 0; t < g; ++t, ++k)
          s = gcd6::field::add(s, static_cast<u64>(c.X[static_cast<std::size_t>(k)]), kP);
        out[j] = static_cast<long>(s);
      }
      benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * static_cast<long>(cnt.size()) * g);
}

// The three steps agree with FLINT's.
void check_evalseq() {
  for (long n : {256L, 4096L}) {
    const SeqCase& c = seq_case(n);
    std::vector<long> a = c.X, b = c.X;
    const mp_limb_t pinv = n_preinvert_limb(kP);
    evalnext64s(a.data(), c.Y.data(), static_cast<int>(n), kP);
    for (long i = 0; i < n; ++i)
      b[i] = static_cast<long>(
          n_mulmod2_preinv(static_cast<u64>(b[i]), static_cast<u64>(c.Y[i]), kP, pinv));
    agree("evalnext", n, a, b);
    std::vector<long> out(c.cnt.size()), want(c.cnt.size(), 0);
    evaladd64s(c.X.data(), 0, c.cnt.data(), static_cast<int>(c.cnt.size()) - 1, out.data(), kP);
    long k = 0;
    for (std::size_t j = 0; j < c.cnt.size(); ++j)
      for (int t = 0; t < c.cnt[j]; ++t, ++k)
        want[j] =
            static_cast<long>(n_addmod(static_cast<u64>(want[j]), static_cast<u64>(c.X[k]), kP));
    agree("evaladd", n, out, want);
    std::vector<long> x = init_exponents(n), y = x;
    evalinit64s(x.data(), static_cast<int>(n), kAlpha, kP);
    for (long& v : y)
      v = static_cast<long>(n_powmod2_ui_preinv(kAlpha, static_cast<u64>(v), kP, pinv));
    agree("evalinit", n, x, y);
  }
}

void seq_sizes(benchmark::internal::Benchmark* b) {
  for (long n : {64L, 256L, 4096L, 65536L, 1000000L}) b->Arg(n);
}

}  // namespace

BENCHMARK(BM_ours)->Name("bm/ours")->Apply(sizes);
BENCHMARK(BM_flint)->Name("bm/flint")->Apply(sizes);
BENCHMARK(BM_ntl)->Name("bm/ntl")->Apply(sizes);
BENCHMARK(Roots_ours)->Name("roots/ours")->Apply(sizes);
BENCHMARK(Roots_flint)->Name("roots/flint")->Apply(sizes);
BENCHMARK(Roots_flint_edf)->Name("roots/flint_edf")->Apply(sizes);
BENCHMARK(Roots_ntl)->Name("roots/ntl")->Apply(sizes);
BENCHMARK(Lambda_ours)->Name("lambda/ours")->Apply(sizes);
BENCHMARK(Lambda_flint)->Name("lambda/flint")->Apply(sizes);
BENCHMARK(Lambda_ntl)->Name("lambda/ntl")->Apply(sizes);
BENCHMARK(Vander_ours)->Name("vander/ours")->Apply(sizes);
BENCHMARK(Vander_flint)->Name("vander/flint")->Apply(sizes);
BENCHMARK(evalnext_ours)->Name("evalnext/ours")->Apply(seq_sizes);
BENCHMARK(evalnext_baseline)->Name("evalnext/baseline")->Apply(seq_sizes);
BENCHMARK(evalnext_flint)->Name("evalnext/flint")->Apply(seq_sizes);
BENCHMARK(evaladd_ours)->Name("evaladd/ours")->Apply(seq_sizes);
BENCHMARK(evaladd_baseline)->Name("evaladd/baseline")->Apply(seq_sizes);
BENCHMARK(evaladd_flint)->Name("evaladd/flint")->Apply(seq_sizes);
BENCHMARK(evalinit_ours)
    ->Name("evalinit/ours")
    ->Arg(4)
    ->DenseRange(5, 7, 1)
    ->Arg(16)
    ->Arg(64)
    ->Apply(seq_sizes);
BENCHMARK(evalinit_baseline)
    ->Name("evalinit/baseline")
    ->Arg(4)
    ->DenseRange(5, 7, 1)
    ->Arg(16)
    ->Arg(64)
    ->Apply(seq_sizes);
BENCHMARK(evalinit_flint)
    ->Name("evalinit/flint")
    ->Arg(4)
    ->DenseRange(5, 7, 1)
    ->Arg(16)
    ->Arg(64)
    ->Apply(seq_sizes);
BENCHMARK_CAPTURE(evaladd_groups, ours, true)
    ->Name("evaladd_groups/ours")
    ->Arg(4)
    ->Arg(8)
    ->DenseRange(11, 13, 1)
    ->Arg(16)
    ->Arg(32);
BENCHMARK_CAPTURE(evaladd_groups, baseline, false)
    ->Name("evaladd_groups/baseline")
    ->Arg(4)
    ->Arg(8)
    ->DenseRange(11, 13, 1)
    ->Arg(16)
    ->Arg(32);

int main(int argc, char** argv) {
  return bench_main(argc, argv, check_evalseq, [] {});
}
