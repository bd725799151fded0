// Dense polynomials beside FLINT 2.9 (nmod_poly) and NTL (zz_pX), in one run.
//
//   taskset -c <core> build/bench/bench_poly [--benchmark_filter=...]
//
// Operations: product and square at lengths 8 to 2^20, division 2n by n,
// evaluation, derivative and Taylor shift at lengths 8 to 4096, p = 2^63 - 25 for ours and FLINT.
// NTL's single-precision zz_p cannot take a 63-bit prime: it runs at the largest prime it accepts
// (printed), so its column is a reference, not a like-for-like figure. Each call takes the next of
// kSets random input sets, so that branch predictors cannot learn one input. At the end a table
// gives nanoseconds per call and the ratio to FLINT. The dot-product kernel is measured against the
// bare 64x64->128 multiply-accumulate at length 1024, per product.
#include <NTL/lzz_pX.h>
#include <benchmark/benchmark.h>
#include <flint/nmod_poly.h>
#include <flint/ulong_extras.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common.hpp"
#include "gcd6.h"
#include "peers/flint_poly.hpp"
#include "poly/dot.hpp"

namespace {

using namespace gcd6::bench;
using u128 = unsigned __int128;

// Lengths for division, evaluation, derivative and Taylor shift. The timed loops of those
// operations wrap their index with kSets rather than sets(n), which holds only while no length
// here exceeds 16384; a longer one would have just two input sets, and the index could run past
// them.
constexpr long kLengths[] = {8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
// The product and the square go on to 2^20 (the transforms), on fewer input
// sets above 2^14 to bound the memory.
constexpr long kMulLengths[] = {8,    16,   32,    64,    128,   256,    512,    1024,   2048,
                                4096, 8192, 16384, 32768, 65536, 131072, 262144, 524288, 1048576};
// One input set holds 4n words for ours and FLINT and 4n for NTL, so 64n bytes: 64 MiB at n =
// 2^20, or 128 MiB for two sets. The cache in inputs() keeps them until the program ends.
int sets(long n) { return n > 16384 ? 2 : kSets; }

// Coefficients are stored lowest degree first and lie in [0, p), which fits a signed long because
// p is below 2^63.
std::vector<long> random_vec(std::mt19937_64& g, long n, u64 p) {
  std::vector<long> v(static_cast<std::size_t>(n));
  for (auto& c : v) c = static_cast<long>(g() % p);
  // A zero leading coefficient would lower the degree, yet callers pass n - 1 as the degree and
  // use some of these vectors as divisors. Replacing it by 1 keeps the length at exactly n.
  if (n > 0 && v[n - 1] == 0) v[n - 1] = 1;
  return v;
}

// kSets random inputs of one length, for ours, FLINT (at kP) and NTL (at its prime).
struct Inputs {
  std::vector<std::vector<long>> a, b, a2;     // a2: length 2n (the dividend)
  std::vector<long> x;                         // points and shifts
  std::vector<std::vector<long>> qa, qb, qa2;  // the same shape, mod the NTL prime
  std::vector<long> qx;
};

// Builds the sets of one length on first use and returns the cached ones afterwards. The reference
// stays valid while other lengths are added, since std::map does not move its elements. The
// benchmarks call this before their timed loop, so generation is not measured.
const Inputs& inputs(long n) {
  static std::map<long, Inputs> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Inputs& in = cache[n];
  // Seeding from n alone makes the data of a length independent of which lengths were built before
  // it, so a filtered run times the same inputs as a full one.
  std::mt19937_64 g(1000 + static_cast<u64>(n));
  for (int k = 0; k < sets(n); ++k) {
    // The order of these eight draws is part of the data: they share one generator, so adding or
    // moving a draw changes the values after it.
    in.a.push_back(random_vec(g, n, kP));
    in.b.push_back(random_vec(g, n, kP));
    in.a2.push_back(random_vec(g, 2 * n, kP));
    in.x.push_back(static_cast<long>(g() % kP));
    in.qa.push_back(random_vec(g, n, ntl_prime()));
    in.qb.push_back(random_vec(g, n, ntl_prime()));
    in.qa2.push_back(random_vec(g, 2 * n, ntl_prime()));
    in.qx.push_back(static_cast<long>(g() % ntl_prime()));
  }
  return in;
}

using Flint = gcd6::peers::FlintPoly;

std::vector<std::unique_ptr<Flint>> flint_sets(const std::vector<std::vector<long>>& v) {
  std::vector<std::unique_ptr<Flint>> out;
  for (const auto& x : v) out.push_back(std::make_unique<Flint>(x, kP));
  return out;
}

// The modulus must already be set with zz_p::init, because SetCoeff converts each value to the
// current one.
NTL::zz_pX ntl_poly(const std::vector<long>& v) {
  NTL::zz_pX f;
  // Going from the top index down lets the first SetCoeff give the polynomial its full length;
  // going up would extend it at each step. An empty vector skips the loop and yields zero.
  for (long i = static_cast<long>(v.size()) - 1; i >= 0; --i)
    NTL::SetCoeff(f, i, v[static_cast<std::size_t>(i)]);
  return f;
}

std::vector<NTL::zz_pX> ntl_sets(const std::vector<std::vector<long>>& v) {
  std::vector<NTL::zz_pX> out;
  for (const auto& x : v) out.push_back(ntl_poly(x));
  return out;
}

// ---- product and square --------------------------------------------------------

void mul_ours(benchmark::State& st, long n, bool square) {
  const Inputs& in = inputs(n);
  // The product of two length-n inputs has 2n - 1 coefficients, so 2n words are enough.
  std::vector<long> c(static_cast<std::size_t>(2 * n));
  int k = 0;
  for (auto _ : st) {
    const auto& a = in.a[k];
    const auto& b = square ? in.a[k] : in.b[k];
    int d = square ? polsqr64s(a.data(), c.data(), static_cast<int>(n - 1), kP)
                   : polmul64s(a.data(), b.data(), c.data(), static_cast<int>(n - 1),
                               static_cast<int>(n - 1), kP);
    // Nothing else reads the returned degree or the contents of c. These two calls make the
    // compiler treat both as used, so the work is not removed.
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
    k = (k + 1) % sets(n);
  }
  // Items are the coefficient products of the schoolbook method, whatever algorithm runs: n * n
  // for a product, and n(n + 1)/2 for a square, where a_i a_j and a_j a_i count once. At n = 8
  // that is 64 against 36.
  st.SetItemsProcessed(st.iterations() * (square ? n * (n + 1) / 2 : n * n));
}

void mul_flint(benchmark::State& st, long n, bool square) {
  const Inputs& in = inputs(n);
  auto fa = flint_sets(in.a), fb = flint_sets(in.b);
  Flint c(kP);
  int k = 0;
  for (auto _ : st) {
    nmod_poly_mul(c.get(), fa[k]->get(), square ? fa[k]->get() : fb[k]->get());
    benchmark::DoNotOptimize(c.get()->coeffs);
    benchmark::ClobberMemory();
    k = (k + 1) % sets(n);
  }
  st.SetItemsProcessed(st.iterations() * (square ? n * (n + 1) / 2 : n * n));
}

void mul_ntl(benchmark::State& st, long n, bool square) {
  // This has to come before ntl_sets: NTL keeps the modulus as global state, and the zz_pX values
  // do not carry it themselves.
  NTL::zz_p::init(static_cast<long>(ntl_prime()));
  const Inputs& in = inputs(n);
  std::vector<NTL::zz_pX> fa = ntl_sets(in.qa), fb = ntl_sets(in.qb);
  NTL::zz_pX c;
  int k = 0;
  for (auto _ : st) {
    if (square)
      NTL::sqr(c, fa[k]);
    else
      NTL::mul(c, fa[k], fb[k]);
    benchmark::DoNotOptimize(c.rep.elts());
    benchmark::ClobberMemory();
    k = (k + 1) % sets(n);
  }
  st.SetItemsProcessed(st.iterations() * (square ? n * (n + 1) / 2 : n * n));
}

// ---- division 2n by n -------------------------------------------------------------

void div_ours(benchmark::State& st, long n) {
  const Inputs& in = inputs(n);
  std::vector<long> w(static_cast<std::size_t>(2 * n));
  int k = 0;
  for (auto _ : st) {
    // poldiv64s overwrites the dividend with the quotient and remainder, so each iteration
    // restores it first. The copy of 2n words is timed too, which weighs most at the shortest
    // lengths.
    std::memcpy(w.data(), in.a2[k].data(), sizeof(long) * static_cast<std::size_t>(2 * n));
    int d = poldiv64s(w.data(), in.b[k].data(), static_cast<int>(2 * n - 1),
                      static_cast<int>(n - 1), kP);
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * n * n);
}

void div_flint(benchmark::State& st, long n) {
  const Inputs& in = inputs(n);
  auto fa = flint_sets(in.a2), fb = flint_sets(in.b);
  // FLINT writes to separate outputs and leaves its operands intact, so this loop needs no copy of
  // the dividend.
  Flint q(kP), r(kP);
  int k = 0;
  for (auto _ : st) {
    nmod_poly_divrem(q.get(), r.get(), fa[k]->get(), fb[k]->get());
    benchmark::DoNotOptimize(q.get()->coeffs);
    benchmark::ClobberMemory();
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * n * n);
}

void div_ntl(benchmark::State& st, long n) {
  NTL::zz_p::init(static_cast<long>(ntl_prime()));
  const Inputs& in = inputs(n);
  std::vector<NTL::zz_pX> fa = ntl_sets(in.qa2), fb = ntl_sets(in.qb);
  NTL::zz_pX q, r;
  int k = 0;
  for (auto _ : st) {
    NTL::DivRem(q, r, fa[k], fb[k]);
    benchmark::DoNotOptimize(q.rep.elts());
    benchmark::ClobberMemory();
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * n * n);
}

// ---- evaluation, derivative, Taylor shift -------------------------------------------

enum class Lin { kEval, kDiff, kTaylor };

// The Taylor count is that of the additions in repeated synthetic division, (n - 1) + ... + 1,
// which is 28 at n = 8.
long lin_items(Lin op, long n) { return op == Lin::kTaylor ? n * (n - 1) / 2 : n; }

void lin_ours(benchmark::State& st, Lin op, long n) {
  const Inputs& in = inputs(n);
  // n words hold either output: n - 1 coefficients for the derivative, n for the shift.
  std::vector<long> c(static_cast<std::size_t>(n));
  int k = 0;
  const int d = static_cast<int>(n - 1);
  for (auto _ : st) {
    const long* a = in.a[k].data();
    switch (op) {
      case Lin::kEval: {
        // Evaluation writes no array, so its value has to be kept alive explicitly; ClobberMemory
        // below covers only memory.
        long v = poleval64s(a, d, in.x[k], kP);
        benchmark::DoNotOptimize(v);
        break;
      }
      case Lin::kDiff: {
        int r = poldiff64s(a, d, c.data(), kP);
        benchmark::DoNotOptimize(r);
        break;
      }
      case Lin::kTaylor:
        poltranslate64s(a, d, in.x[k], c.data(), kP);
        break;
    }
    benchmark::ClobberMemory();
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * lin_items(op, n));
}

void lin_flint(benchmark::State& st, Lin op, long n) {
  const Inputs& in = inputs(n);
  auto fa = flint_sets(in.a);
  Flint c(kP);
  int k = 0;
  for (auto _ : st) {
    switch (op) {
      case Lin::kEval: {
        mp_limb_t v = nmod_poly_evaluate_nmod(fa[k]->get(), static_cast<mp_limb_t>(in.x[k]));
        benchmark::DoNotOptimize(v);
        break;
      }
      case Lin::kDiff:
        nmod_poly_derivative(c.get(), fa[k]->get());
        break;
      case Lin::kTaylor:
        nmod_poly_taylor_shift(c.get(), fa[k]->get(), static_cast<mp_limb_t>(in.x[k]));
        break;
    }
    benchmark::DoNotOptimize(c.get()->coeffs);
    benchmark::ClobberMemory();
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * lin_items(op, n));
}

void lin_ntl(benchmark::State& st, Lin op, long n) {
  NTL::zz_p::init(static_cast<long>(ntl_prime()));
  const Inputs& in = inputs(n);
  std::vector<NTL::zz_pX> fa = ntl_sets(in.qa);
  NTL::zz_pX c;
  int k = 0;
  for (auto _ : st) {
    // Whatever is not kEval is timed as a derivative, so kTaylor must not be passed here;
    // register_all leaves that combination out.
    if (op == Lin::kEval) {
      NTL::zz_p v = NTL::eval(fa[k], NTL::zz_p(in.qx[k]));
      benchmark::DoNotOptimize(v);
    } else {
      NTL::diff(c, fa[k]);
      benchmark::DoNotOptimize(c.rep.elts());
    }
    benchmark::ClobberMemory();
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * lin_items(op, n));
}

// ---- the kernel against the bare multiply --------------------------------------------

constexpr long kKernelLen = 1024;

void kernel_dot(benchmark::State& st) {
  const Inputs& in = inputs(kKernelLen);
  const gcd6::field::Mod M = field_mod(kP);
  int k = 0;
  for (auto _ : st) {
    const long* x = in.a[k].data();
    // y starts at the last element and is read backwards, so the sum runs over a[t] * b[1023 - t],
    // the coefficient of x^1023 in the product of a and b.
    const long* y = in.b[k].data() + (kKernelLen - 1);
    u64 v = gcd6::poly::dot_rev(x, y, kKernelLen, M);
    benchmark::DoNotOptimize(v);
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * kKernelLen);
}

// The same walk over the operands with a plain 128-bit multiply-accumulate
// (mul, add, adc per product, wrapping modulo 2^128, no folds and no final
// reduction; two accumulators, so only the multiplier limits it): the floor a
// dot product of 64-bit words can reach.
void kernel_bare(benchmark::State& st) {
  const Inputs& in = inputs(kKernelLen);
  int k = 0;
  for (auto _ : st) {
    const long* x = in.a[k].data();
    const long* y = in.b[k].data() + (kKernelLen - 1);
    gcd6::poly::Acc s0, s1;
    // Two products per step need an even kKernelLen. The last step, t = 1022, reads x[1023] and
    // y[-1023], which is b[0].
    for (long t = 0; t < kKernelLen; t += 2) {
      gcd6::poly::acc_add(s0, static_cast<u64>(x[t]), static_cast<u64>(y[-t]));
      gcd6::poly::acc_add(s1, static_cast<u64>(x[t + 1]), static_cast<u64>(y[-t - 1]));
    }
    // XOR merges the four words only so that both accumulators count as used; the result is not
    // the dot product.
    u64 v = s0.lo ^ s0.hi ^ s1.lo ^ s1.hi;
    benchmark::DoNotOptimize(v);
    k = (k + 1) % kSets;
  }
  st.SetItemsProcessed(st.iterations() * kKernelLen);
}

// ---- agreement, once per operation and length ----------------------------------------

void check_products(long n) {
  const Inputs& in = inputs(n);
  const int d = static_cast<int>(n - 1);
  Flint fa(in.a[0], kP), fb(in.b[0], kP), fc(kP);
  std::vector<long> c(static_cast<std::size_t>(2 * n));

  int dc = polmul64s(in.a[0].data(), in.b[0].data(), c.data(), d, d, kP);
  nmod_poly_mul(fc.get(), fa.get(), fb.get());
  // Cutting c at the returned degree makes the comparison cover the degree as well as the
  // coefficients. It also leaves out words beyond it, which matters for the square below, where c
  // has already held the product.
  agree("mul", n, std::vector<long>(c.begin(), c.begin() + (dc + 1)), fc.coeffs());

  dc = polsqr64s(in.a[0].data(), c.data(), d, kP);
  nmod_poly_mul(fc.get(), fa.get(), fa.get());
  agree("sqr", n, std::vector<long>(c.begin(), c.begin() + (dc + 1)), fc.coeffs());
}

void check_agreement(long n) {
  const Inputs& in = inputs(n);
  const int d = static_cast<int>(n - 1);
  Flint fa(in.a[0], kP), fb(in.b[0], kP), fa2(in.a2[0], kP), fc(kP), fr(kP);
  std::vector<long> c(static_cast<std::size_t>(2 * n));
  int dc;

  // The division works in place, so it gets a copy and the cached dividend stays as it was for the
  // benchmarks.
  std::vector<long> w = in.a2[0];
  dc = poldiv64s(w.data(), in.b[0].data(), 2 * d + 1, d, kP);
  nmod_poly_divrem(fc.get(), fr.get(), fa2.get(), fb.get());
  // w now holds the remainder from index 0 and the quotient from index d. With n = 8, d is 7 and w
  // has 16 words: the quotient is w[7..15], nine coefficients for degree 15 - 7 = 8.
  agree("divrem (quotient)", n, std::vector<long>(w.begin() + d, w.end()), fc.coeffs());
  agree("divrem (remainder)", n, std::vector<long>(w.begin(), w.begin() + (dc + 1)), fr.coeffs());

  const long v = poleval64s(in.a[0].data(), d, in.x[0], kP);
  agree("eval", n, {v}, {static_cast<long>(nmod_poly_evaluate_nmod(fa.get(), in.x[0]))});

  dc = poldiff64s(in.a[0].data(), d, c.data(), kP);
  nmod_poly_derivative(fc.get(), fa.get());
  agree("diff", n, std::vector<long>(c.begin(), c.begin() + (dc + 1)), fc.coeffs());

  poltranslate64s(in.a[0].data(), d, in.x[0], c.data(), kP);
  nmod_poly_taylor_shift(fc.get(), fa.get(), in.x[0]);
  // A shift keeps the leading coefficient, which is non-zero, so the result has exactly n
  // coefficients and no returned degree is needed.
  agree("taylor", n, std::vector<long>(c.begin(), c.begin() + n), fc.coeffs());
}

// Names have the form operation/implementation/length. The 18 product lengths give 108 entries,
// the 10 others 11 each because Taylor lacks an NTL column, and the kernels 2: 220 in all.
void register_all() {
  for (long n : kMulLengths) {
    const std::string s = "/" + std::to_string(n);
    for (bool sq : {false, true}) {
      const std::string op = sq ? "sqr" : "mul";
      benchmark::RegisterBenchmark((op + "/ours" + s).c_str(), mul_ours, n, sq);
      benchmark::RegisterBenchmark((op + "/flint" + s).c_str(), mul_flint, n, sq);
      benchmark::RegisterBenchmark((op + "/ntl" + s).c_str(), mul_ntl, n, sq);
    }
  }
  for (long n : kLengths) {
    const std::string s = "/" + std::to_string(n);
    benchmark::RegisterBenchmark(("divrem/ours" + s).c_str(), div_ours, n);
    benchmark::RegisterBenchmark(("divrem/flint" + s).c_str(), div_flint, n);
    benchmark::RegisterBenchmark(("divrem/ntl" + s).c_str(), div_ntl, n);
    const std::pair<const char*, Lin> lins[] = {
        {"eval", Lin::kEval}, {"diff", Lin::kDiff}, {"taylor", Lin::kTaylor}};
    for (const auto& [name, op] : lins) {
      benchmark::RegisterBenchmark((std::string(name) + "/ours" + s).c_str(), lin_ours, op, n);
      benchmark::RegisterBenchmark((std::string(name) + "/flint" + s).c_str(), lin_flint, op, n);
      if (op != Lin::kTaylor)  // zz_pX has no Taylor shift
        benchmark::RegisterBenchmark((std::string(name) + "/ntl" + s).c_str(), lin_ntl, op, n);
    }
  }
  // The 1024 in these two names is written out and has to follow kKernelLen.
  benchmark::RegisterBenchmark("kernel/dot/1024", kernel_dot);
  benchmark::RegisterBenchmark("kernel/bare/1024", kernel_bare);
}

}  // namespace

int main(int argc, char** argv) {
  // The checks and the benchmarks draw on the same cached inputs, so set 0, which the checks
  // compare with FLINT, is also the first set each timed loop uses.
  return bench_main(
      argc, argv,
      [] {
        for (long n : kMulLengths) check_products(n);
        for (long n : kLengths) check_agreement(n);
      },
      register_all);
}
