// The sparse-interpolation chain end to end, beside the same chain from FLINT's building blocks.
//
// A random polynomial of t terms in 5 variables (partial degrees <= 20) with the Kronecker point
// alpha_i = omega^(21^(i-1)) in p = 29 * 2^57 + 1 has the 2t probe values
// a_k = sum_i c_i m_i^k, m_i = omega^(e_i), k < 2t; the chain recovers the (e_i, c_i):
//   bm        Lambda = prod (z - m_i)               BerlekampMassey64s | nmod_berlekamp_massey
//   roots     the m_i                               polroots64s | nmod_poly_roots
//   logs      exponents e_i = log_omega m_i          Pohlig-Hellman (app/kronecker.hpp) |
//                                                    fmpz_mod_discrete_log_pohlig_hellman
//   vander    coefficients from sum c_i m_i^k = a_k  Vander | transposed Vandermonde from FLINT
//             polynomial operations: Lambda from the roots, B = (rev(a) * Lambda) div z^t,
//             c_i = B(m_i) / Lambda'(m_i) by multipoint evaluation on one subproduct tree.
// The values are made once per t, not by 2t evaluations of the polynomial (minutes at 10^5) but
// as the power series N(z) / D(z) mod z^(2t), D = prod (1 - m_i z) and N / D = sum c_i / (1 - m_i
// z): N and D from a tree of products (polmul64s), the series by one division (poldiv64s on the
// reversals). Some of them are checked against evalpoly64s and nmod_mpoly_evaluate_all_ui, and
// their hash is printed so that the binaries built against FLINT 2.9 and FLINT 3 can be seen to
// start from the same values. Both chains must recover the input.
// One benchmark per (chain, t) runs the whole chain per iteration; the table printed at the end
// holds the fastest time of each stage and the ratio ours / FLINT; "total" is the sum of the
// stages. GCD6_CHAIN_TERMS=10000,100000 picks the numbers of terms; GCD6_CHAIN_ROOTS=1 runs
// the root stage alone at n = 8 .. 65536 (roots_rows). bench/flint3/chain.cpp builds this same
// source against FLINT 3.
#include <benchmark/benchmark.h>
#include <flint/fmpz.h>
#include <flint/fmpz_mod.h>
#include <flint/nmod_mpoly.h>
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "mpoly/kronecker.hpp"

namespace {

using u64 = std::uint64_t;
constexpr u64 kP = kron::kPrime;
constexpr int kVars = 5;
constexpr int kDegree = 20;
constexpr u64 kD = kDegree + 1;

enum Stage { kBm, kRoots, kLogs, kVander, kStages };
const char* const kStageName[kStages] = {"bm", "roots", "logs", "vander"};

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One input: the polynomial, its host object, the point, and the 2t values.
struct Instance {
  int t = 0;
  std::vector<std::pair<u64, u64>> expected;  // (Kronecker exponent, coefficient mod p), sorted
  gcd6::stub::Dag dag;
  UINT64 seq = 0, poly = 0;
  u64 omega = 0;
  std::array<u64, kVars> alpha{};
  std::vector<long> values;
  nmod_mpoly_ctx_t ctx;
  nmod_mpoly_t A;

  explicit Instance(int terms) : t(terms) {
    omega = kron::primitive_root();
    const recip_t R = recip1(kP);
    u64 dpow = 1;
    for (int i = 0; i < kVars; ++i, dpow *= kD)
      alpha[i] = static_cast<u64>(
          powmodP64s(static_cast<long>(omega), static_cast<long>(dpow), static_cast<long>(kP), R));
    nmod_mpoly_ctx_init(ctx, kVars, ORD_LEX, kP);
    nmod_mpoly_init(A, ctx);
    u64 s = 0x2545f4914f6cdd1dULL ^ static_cast<u64>(terms);
    auto next = [&s] {
      u64 z = (s += 0x9e3779b97f4a7c15ULL);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      return z ^ (z >> 31);
    };
    std::set<u64> seen;
    std::vector<gcd6::stub::Term> st;
    std::vector<long> v(static_cast<size_t>(vars())), x;
    std::vector<ulong> ue(kVars);
    while (static_cast<int>(st.size()) < t) {
      u64 e = 0, w = 1;
      for (int i = 0; i < kVars; ++i, w *= kD) {
        v[i] = static_cast<long>(next() % kD);
        e += static_cast<u64>(v[i]) * w;
      }
      if (!seen.insert(e).second) continue;
      long c = static_cast<long>(next() % 1999) - 999;
      if (c >= 0) ++c;
      st.push_back({v, c});
      expected.push_back({e, c < 0 ? kP - static_cast<u64>(-c) : static_cast<u64>(c)});
      for (int i = 0; i < kVars; ++i) ue[i] = static_cast<ulong>(v[i]);
      nmod_mpoly_push_term_ui_ui(A, expected.back().second, ue.data(), ctx);
    }
    nmod_mpoly_sort_terms(A, ctx);
    nmod_mpoly_combine_like_terms(A, ctx);
    std::sort(expected.begin(), expected.end());
    std::vector<UINT64> vs;
    for (int i = 0; i < kVars; ++i) vs.push_back(dag.variable());
    seq = dag.sequence(vs);
    poly = dag.poly(seq, st);
    make_values();
    check_values();
  }
  ~Instance() {
    nmod_mpoly_clear(A, ctx);
    nmod_mpoly_ctx_clear(ctx);
  }
  static int vars() { return kVars; }

 private:
  void make_values();
  void check_values() const;
};

// (num, den) of sum_{i < n} c_i / (1 - m_i z): den = prod (1 - m_i z), degree n, and num of degree
// below n, both of n + 1 words; the halves by recursion, joined by polmul64s.
void series_tree(const long* m, const long* c, int n, long* num, long* den) {
  if (n == 1) {
    num[0] = c[0];
    num[1] = 0;
    den[0] = 1;
    den[1] = m[0] == 0 ? 0 : static_cast<long>(kP - static_cast<u64>(m[0]));
    return;
  }
  const int h = n / 2, k = n - h;
  std::vector<long> nl(h + 1), dl(h + 1), nr(k + 1), dr(k + 1), t1(n + 1, 0), t2(n + 1, 0);
  series_tree(m, c, h, nl.data(), dl.data());
  series_tree(m + h, c + h, k, nr.data(), dr.data());
  const long p = static_cast<long>(kP);
  polmul64s(nl.data(), dr.data(), t1.data(), h - 1, k, p);  // num = nl dr + nr dl
  polmul64s(nr.data(), dl.data(), t2.data(), k - 1, h, p);
  for (int i = 0; i <= n; ++i)
    num[i] = static_cast<long>((static_cast<u64>(t1[i]) + static_cast<u64>(t2[i])) % kP);
  std::fill(den, den + n + 1, 0);
  polmul64s(dl.data(), dr.data(), den, h, k, p);  // den = dl dr
}

// a_k for k < 2t. With B = rev(D) = prod (z - m_i), monic of degree t, and A of degree 3t - 1
// whose reversal is N, the quotient Q = A div B has rev(Q) = N / D mod z^(2t).
void Instance::make_values() {
  const recip_t R = recip1(kP);
  std::vector<long> m(t), c(t), num(t + 1), den(t + 1);
  for (int i = 0; i < t; ++i) {
    m[i] = powmodP64s(static_cast<long>(omega), static_cast<long>(expected[i].first),
                      static_cast<long>(kP), R);
    c[i] = static_cast<long>(expected[i].second);
  }
  series_tree(m.data(), c.data(), t, num.data(), den.data());
  std::vector<long> A(3 * t, 0), B(t + 1);
  for (int k = 0; k < t; ++k) A[3 * t - 1 - k] = num[k];
  for (int k = 0; k <= t; ++k) B[k] = den[t - k];
  poldiv64s(A.data(), B.data(), 3 * t - 1, t, static_cast<long>(kP));
  values.resize(2 * t);
  for (int k = 0; k < 2 * t; ++k) values[k] = A[t + 2 * t - 1 - k];
}

// The values at the first and last few k (every k for small t) against a direct evaluation of
// the polynomial by evalpoly64s and by FLINT.
void Instance::check_values() const {
  const int N = 2 * t;
  const recip_t R = recip1(kP);
  nmod_t mod;
  nmod_init(&mod, kP);
  std::vector<long> tables(kVars * kD);
  std::vector<long*> P(kVars + 1, nullptr);
  for (int i = 0; i < kVars; ++i) P[i + 1] = &tables[i * kD];
  for (int k = 0; k < N; ++k) {
    if (k >= 8 && k < N - 8 && N > 400) continue;
    std::array<ulong, kVars> pt;
    for (int i = 0; i < kVars; ++i) {
      const u64 x =
          static_cast<u64>(powmodP64s(static_cast<long>(alpha[i]), k, static_cast<long>(kP), R));
      pt[i] = x;
      long* T = P[i + 1];
      T[0] = 1;
      for (u64 j = 1; j < kD; ++j)
        T[j] = static_cast<long>(mulrec64(static_cast<u64>(T[j - 1]), x, R));
    }
    const long ours =
        evalpoly64s(gcd6::stub::ptr(poly), gcd6::stub::ptr(seq), nullptr, P.data(), kP);
    const long theirs = static_cast<long>(nmod_mpoly_evaluate_all_ui(A, pt.data(), ctx));
    if (ours != values[k] || theirs != values[k]) {
      std::fprintf(stderr,
                   "chain t=%d: a_%d = %ld from the series, %ld by evalpoly64s, %ld by FLINT\n", t,
                   k, values[k], ours, theirs);
      std::exit(1);
    }
  }
  u64 h = 0xcbf29ce484222325ULL;  // FNV-1a over the words
  for (long v : values) h = (h ^ static_cast<u64>(v)) * 0x100000001b3ULL;
  std::printf("chain t=%d: %d values, hash %016llx\n", t, N, static_cast<unsigned long long>(h));
}

Instance& instance(int t) {
  static std::map<int, std::unique_ptr<Instance>> cache;
  auto& p = cache[t];
  if (!p) p = std::make_unique<Instance>(t);
  return *p;
}

using Times = std::array<double, kStages>;
std::map<std::pair<int, int>, Times> g_best;  // (t, chain) -> fastest time per stage

// The recovered (exponent, coefficient) pairs, sorted, checked against the input.
void check(const Instance& in, std::vector<std::pair<u64, u64>> got, const char* chain) {
  std::sort(got.begin(), got.end());
  if (got != in.expected) {
    std::fprintf(stderr,
                 "chain/%s t=%d: recovered %zu terms that differ from the %zu of the input\n",
                 chain, in.t, got.size(), in.expected.size());
    std::exit(1);
  }
}

// ---- Ours
// -----------------------------------------------------------------------------------------

Times chain_ours(Instance& in) {
  Times tm{};
  const int N = 2 * in.t;
  const std::vector<long>& v = in.values;

  auto t0 = Clock::now();
  std::vector<long> L(N / 2 + 1), work(6 * (N / 2) + 3);
  const int t = BerlekampMassey64s(v.data(), N, L.data(), work.data(), kP);
  tm[kBm] = ms_since(t0);

  t0 = Clock::now();
  std::vector<long> f(L.begin(), L.begin() + t + 1), m(t + 1), rw(3 * t + 3);
  const int r = polroots64s(f.data(), t, m.data(), rw.data(), kP);
  tm[kRoots] = ms_since(t0);

  t0 = Clock::now();
  kron::DiscreteLog dlog(in.omega);
  std::vector<u64> e(r);
  for (int i = 0; i < r; ++i) e[i] = dlog(static_cast<u64>(m[i]));
  tm[kLogs] = ms_since(t0);

  t0 = Clock::now();
  std::vector<long> c(r + 1), VL(r + 1), VQ(r + 1), VD(2);
  Vander(c.data(), v.data(), m.data(), VL.data(), VQ.data(), VD.data(), r, kP, 0);
  tm[kVander] = ms_since(t0);

  std::vector<std::pair<u64, u64>> got;
  for (int i = 0; i < r; ++i) got.push_back({e[i], static_cast<u64>(c[i])});
  check(in, got, "ours");
  return tm;
}

// ---- FLINT
// ----------------------------------------------------------------------------------------

Times chain_flint(Instance& in) {
  Times tm{};
  const int N = 2 * in.t;
  nmod_t mod;
  nmod_init(&mod, kP);

  const std::vector<long>& v = in.values;

  // Lambda: FLINT's generator made monic (it takes the sequence reversed, so its roots are the
  // m_i).
  auto t0 = Clock::now();
  nmod_poly_t Lam;
  nmod_poly_init(Lam, kP);
  {
    nmod_berlekamp_massey_t B;
    nmod_berlekamp_massey_init(B, kP);
    nmod_berlekamp_massey_add_points(B, reinterpret_cast<const mp_limb_t*>(v.data()), N);
    nmod_berlekamp_massey_reduce(B);
    const nmod_poly_struct* V = nmod_berlekamp_massey_V_poly(B);
    nmod_poly_make_monic(Lam, V);
    nmod_berlekamp_massey_clear(B);
  }
  tm[kBm] = ms_since(t0);
  const slong t = nmod_poly_degree(Lam);

  t0 = Clock::now();
  std::vector<mp_limb_t> m(t);
  slong r = 0;
  {
    nmod_poly_factor_t fac;
    nmod_poly_factor_init(fac);
    nmod_poly_roots(fac, Lam, 0);
    r = fac->num;
    for (slong i = 0; i < r; ++i) m[i] = nmod_neg(nmod_poly_get_coeff_ui(fac->p + i, 0), mod);
    nmod_poly_factor_clear(fac);
  }
  tm[kRoots] = ms_since(t0);

  t0 = Clock::now();
  std::vector<u64> e(r);
  {
    fmpz_t P, x, y, g_of_omega, pm1;
    fmpz_init_set_ui(P, kP);
    fmpz_init(x);
    fmpz_init(y);
    fmpz_init(g_of_omega);
    fmpz_init_set_ui(pm1, kP - 1);
    fmpz_mod_discrete_log_pohlig_hellman_t PH;
    fmpz_mod_discrete_log_pohlig_hellman_init(PH);
    fmpz_mod_discrete_log_pohlig_hellman_precompute_prime(PH, P);
    // FLINT logs in its own primitive root g; log_omega(y) = log_g(y) / log_g(omega).
    fmpz_set_ui(y, in.omega);
    fmpz_mod_discrete_log_pohlig_hellman_run(g_of_omega, PH, y);
    fmpz_invmod(g_of_omega, g_of_omega, pm1);
    for (slong i = 0; i < r; ++i) {
      fmpz_set_ui(y, m[i]);
      fmpz_mod_discrete_log_pohlig_hellman_run(x, PH, y);
      fmpz_mul(x, x, g_of_omega);
      fmpz_mod(x, x, pm1);
      e[i] = fmpz_get_ui(x);
    }
    fmpz_mod_discrete_log_pohlig_hellman_clear(PH);
    fmpz_clear(P);
    fmpz_clear(x);
    fmpz_clear(y);
    fmpz_clear(g_of_omega);
    fmpz_clear(pm1);
  }
  tm[kLogs] = ms_since(t0);

  // Transposed Vandermonde: sum_k a_k q_{i,k} = B(m_i) with B = (rev(a) * Lambda) div z^t, and
  // Q_i(m_i) = Lambda'(m_i).
  t0 = Clock::now();
  std::vector<mp_limb_t> c(r);
  if (r > 0) {
    nmod_poly_t L2, ra, Bp, dL;
    nmod_poly_init(L2, kP);
    nmod_poly_init(ra, kP);
    nmod_poly_init(Bp, kP);
    nmod_poly_init(dL, kP);
    nmod_poly_product_roots_nmod_vec(L2, m.data(), r);
    for (slong k = 0; k < r; ++k) nmod_poly_set_coeff_ui(ra, r - 1 - k, static_cast<ulong>(v[k]));
    nmod_poly_mulhigh(Bp, ra, L2, r);
    nmod_poly_shift_right(Bp, Bp, r);
    nmod_poly_derivative(dL, L2);
    std::vector<mp_limb_t> bv(r), dv(r);
    mp_ptr* tree = _nmod_poly_tree_alloc(r);
    _nmod_poly_tree_build(tree, m.data(), r, mod);
    std::vector<mp_limb_t> pad(r, 0);
    auto eval = [&](const nmod_poly_t f, std::vector<mp_limb_t>& out) {
      std::fill(pad.begin(), pad.end(), 0);
      std::copy(f->coeffs, f->coeffs + f->length, pad.begin());
      _nmod_poly_evaluate_nmod_vec_fast_precomp(out.data(), pad.data(), r, tree, r, mod);
    };
    eval(Bp, bv);
    eval(dL, dv);
    _nmod_poly_tree_free(tree, r);
    for (slong i = 0; i < r; ++i) c[i] = nmod_mul(bv[i], n_invmod(dv[i], kP), mod);
    nmod_poly_clear(L2);
    nmod_poly_clear(ra);
    nmod_poly_clear(Bp);
    nmod_poly_clear(dL);
  }
  tm[kVander] = ms_since(t0);
  nmod_poly_clear(Lam);

  std::vector<std::pair<u64, u64>> got;
  for (slong i = 0; i < r; ++i) got.push_back({e[i], c[i]});
  check(in, got, "flint");
  return tm;
}

void chain(benchmark::State& state, int which) {
  const int t = static_cast<int>(state.range(0));
  Instance& in = instance(t);
  Times best;
  best.fill(1e300);
  for (auto _ : state) {
    const Times tm = which == 0 ? chain_ours(in) : chain_flint(in);
    double total = 0;
    for (int s = 0; s < kStages; ++s) {
      best[s] = std::min(best[s], tm[s]);
      total += tm[s];
    }
    state.SetIterationTime(total / 1e3);
  }
  for (int s = 0; s < kStages; ++s) state.counters[kStageName[s]] = best[s];
  state.SetItemsProcessed(state.iterations() * t);
  g_best[{t, which}] = best;
}

// The numbers of terms: GCD6_CHAIN_TERMS (a comma list, e.g. 10000,100000) or
// the default list.
void chain_args(benchmark::internal::Benchmark* b) {
  std::vector<int> ts = {10, 30, 100, 300, 1000, 2000, 4000};
  if (const char* env = std::getenv("GCD6_CHAIN_TERMS")) {
    ts.clear();
    for (const char* c = env; *c != 0;) {
      char* end = nullptr;
      const long t = std::strtol(c, &end, 10);
      if (end == c || t < 1 || t > 1000000) {
        std::fprintf(stderr, "GCD6_CHAIN_TERMS: expected a comma list of term counts\n");
        std::exit(2);
      }
      ts.push_back(static_cast<int>(t));
      c = *end == ',' ? end + 1 : end;
    }
  }
  for (int t : ts) b->Arg(t);
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(chain, ours, 0)->Apply(chain_args);
BENCHMARK_CAPTURE(chain, flint, 1)->Apply(chain_args);

void print_table() {
  std::printf(
      "\nSparse interpolation chain, p = 29*2^57 + 1, 5 variables, fastest run per stage (ms)\n");
  std::printf(
      "compiler %s, FLINT %s; total = bm + roots + logs + vander; the values hashed above\n",
      __VERSION__, flint_version);
  std::printf("%6s  %-7s %12s %12s %8s\n", "t", "stage", "ours", "FLINT", "ratio");
  std::set<int> ts;
  for (auto& [k, v] : g_best) ts.insert(k.first);
  for (int t : ts) {
    auto o = g_best.find({t, 0}), f = g_best.find({t, 1});
    if (o == g_best.end() || f == g_best.end()) continue;
    double to = 0, tf = 0;
    for (int s = 0; s < kStages; ++s) {
      std::printf("%6d  %-7s %12.3f %12.3f %8.2f\n", t, kStageName[s], o->second[s], f->second[s],
                  o->second[s] / f->second[s]);
      to += o->second[s];
      tf += f->second[s];
    }
    std::printf("%6d  %-7s %12.3f %12.3f %8.2f\n", t, "total", to, tf, to / tf);
  }
}

// The root stage alone at this prime, where the roots come from the tangent Graeffe transform:
// polroots64s beside nmod_poly_roots on n distinct random roots, n = 8 .. 65536, the median of
// interleaved repetitions (fewer for the long ones), the root sets checked equal.
// GCD6_CHAIN_ROOTS=1 runs these rows in place of the chain.
void roots_rows() {
  std::printf("%-7s %6s  %-7s %12s  %12s  %6s\n", "op", "size", "peer", "ours us", "peer us",
              "ratio");
  nmod_t mod;
  nmod_init(&mod, kP);
  u64 s = 0x853c49e6748fea9bULL;
  for (int n = 8; n <= 65536; n *= 2) {
    std::vector<mp_limb_t> m;
    std::set<u64> seen;
    while (static_cast<int>(m.size()) < n) {
      s = s * 6364136223846793005ULL + 1442695040888963407ULL;
      const u64 x = 1 + (s >> 1) % (kP - 1);
      if (seen.insert(x).second) m.push_back(x);
    }
    nmod_poly_t F;
    nmod_poly_init(F, kP);
    nmod_poly_product_roots_nmod_vec(F, m.data(), n);
    std::vector<long> f0(n + 1), f(n + 1), r(n), w(3 * n);
    for (int i = 0; i <= n; ++i) f0[i] = static_cast<long>(nmod_poly_get_coeff_ui(F, i));
    nmod_poly_factor_t fac;
    nmod_poly_factor_init(fac);
    std::vector<double> a, b;
    double spent = 0;
    for (int rep = 0; rep < 41 && (rep < 3 || spent < 1.0); ++rep) {
      f = f0;
      auto t0 = Clock::now();
      polroots64s(f.data(), n, r.data(), w.data(), kP);
      a.push_back(ms_since(t0));
      t0 = Clock::now();
      nmod_poly_roots(fac, F, 0);
      b.push_back(ms_since(t0));
      spent += (a.back() + b.back()) / 1e3;
    }
    std::vector<u64> ours(r.begin(), r.end()), theirs;
    for (slong i = 0; i < fac->num; ++i)
      theirs.push_back(nmod_neg(nmod_poly_get_coeff_ui(fac->p + i, 0), mod));
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const double ma = a[a.size() / 2] * 1e3, mb = b[b.size() / 2] * 1e3;
    std::printf("%-7s %6d  %-7s %12.1f  %12.1f  %6.2f  %s\n", "roots", n, "flint", ma, mb, ma / mb,
                ours == theirs ? "equal" : "DIFFER");
    std::fflush(stdout);
    nmod_poly_factor_clear(fac);
    nmod_poly_clear(F);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("GCD6_CHAIN_ROOTS") != nullptr) {
    roots_rows();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  return 0;
}
