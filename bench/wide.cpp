// Two-word modular products and four-by-two divisions: the reciprocal route
// (mulrec128, rec256) against the long division (mulmod128, div256) and
// against GMP's mpn layer (mpn_mul_n then mpn_tdiv_qr), on identical
// fixed-seed operands for random 127- and 128-bit divisors.
//
// Run: taskset -c <core> bench_wide --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true
// Items are products (or divisions); "batch" runs independent operations,
// "chain" feeds each result into the next product (latency).
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common.hpp"
#include "gcd6.h"

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr int kPairs = 1024;

// Multiword values are stored low word first. R is derived from D, so the two must change
// together.
struct Operands {
  u64 D[2];
  recip_t R;
  std::vector<u64> x, y;  // kPairs two-word factors below D
  std::vector<u64> n;     // kPairs four-word numerators below D * 2^128
};

// m must not be zero. The result lies in [0, m) and costs two generator words, with no rejection
// loop.
u128 rand_below(std::mt19937_64& g, u128 m) {
  const u128 w = (static_cast<u128>(g()) << 64) | g();
  return w % m;
}

// Builds the operands of one width on first use, from a seed that depends only on that width. Just
// two slots exist: 128 takes slot 1 and any other value slot 0, so a third width would need its
// own slot.
const Operands& operands(int bits) {
  static Operands ops[2];
  static bool made[2] = {false, false};
  const int k = bits == 128 ? 1 : 0;
  if (!made[k]) {
    std::mt19937_64 g(0x5eed0000u + static_cast<unsigned>(bits));
    Operands& o = ops[k];
    u128 D = (static_cast<u128>(g()) << 64) | g();
    // The guard is needed because shifting a 128-bit value by 128 is undefined.
    if (bits < 128) D &= (u128{1} << bits) - 1;
    // Setting the top bit makes D exactly bits wide, in [2^126, 2^127) or [2^127, 2^128). It also
    // keeps D[1] non-zero, which mpn_tdiv_qr requires of the divisor's top limb.
    D |= u128{1} << (bits - 1);
    o.D[0] = static_cast<u64>(D);
    o.D[1] = static_cast<u64>(D >> 64);
    o.R = recip2(o.D);
    for (int i = 0; i < kPairs; ++i) {
      const u128 a = rand_below(g, D), b = rand_below(g, D);
      o.x.push_back(static_cast<u64>(a));
      o.x.push_back(static_cast<u64>(a >> 64));
      o.y.push_back(static_cast<u64>(b));
      o.y.push_back(static_cast<u64>(b >> 64));
      // Numerator (hi, lo) with hi < D.
      const u128 hi = rand_below(g, D), lo = (static_cast<u128>(g()) << 64) | g();
      // The numerator is hi * 2^128 + lo. With hi < D the quotient stays below 2^128 and fits two
      // words.
      o.n.push_back(static_cast<u64>(lo));
      o.n.push_back(static_cast<u64>(lo >> 64));
      o.n.push_back(static_cast<u64>(hi));
      o.n.push_back(static_cast<u64>(hi >> 64));
    }
    made[k] = true;
  }
  return ops[k];
}

// ---- The three modular products -------------------------------------------

inline void prod_recip(const Operands& o, const u64* a, const u64* b, u64* out) {
  mulrec128(out, a, b, o.R);
}

inline void prod_longdiv(const Operands& o, const u64* a, const u64* b, u64* out) {
  mulmod128(out, a, b, o.D);
}

inline void prod_gmp(const Operands& o, const u64* a, const u64* b, u64* out) {
  // Dividing 4 limbs by 2 makes mpn_tdiv_qr write 4 - 2 + 1 = 3 quotient limbs, so q needs the
  // third even though it is zero for factors below D.
  mp_limb_t p[4], q[3];
  mpn_mul_n(p, a, b, 2);
  // The factors are no longer read here, so out may be the same array as a, as in the chained
  // benchmark.
  mpn_tdiv_qr(q, out, 0, p, 4, o.D, 2);
}

using Prod = void (*)(const Operands&, const u64*, const u64*, u64*);

// Checks once that a product agrees with GMP on every pair.
bool agrees(const Operands& o, Prod f) {
  for (int i = 0; i < kPairs; ++i) {
    u64 r[2], w[2];
    f(o, &o.x[2 * i], &o.y[2 * i], r);
    prod_gmp(o, &o.x[2 * i], &o.y[2 * i], w);
    // Words are compared exactly, so a product must be fully reduced below D, not merely
    // congruent.
    if (r[0] != w[0] || r[1] != w[1]) return false;
  }
  return true;
}

template <Prod F>
void BM_product_batch(benchmark::State& st) {
  const Operands& o = operands(static_cast<int>(st.range(0)));
  // After SkipWithError the timed loop runs no iterations, so a wrong product yields an error
  // instead of a figure.
  if (!agrees(o, F)) st.SkipWithError("result differs from GMP");
  for (auto _ : st) {
    u64 acc = 0;
    for (int i = 0; i < kPairs; ++i) {
      u64 r[2];
      F(o, &o.x[2 * i], &o.y[2 * i], r);
      // XOR uses every result without making one product wait for another, which keeps the batch a
      // measure of throughput.
      acc ^= r[0] ^ r[1];
    }
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kPairs);
}

template <Prod F>
void BM_product_chain(benchmark::State& st) {
  const Operands& o = operands(static_cast<int>(st.range(0)));
  if (!agrees(o, F)) st.SkipWithError("result differs from GMP");
  for (auto _ : st) {
    u64 r[2] = {o.x[0], o.x[1]};
    // r is both factor and output, so F must finish reading it before writing. Each result is
    // below D and thus a valid next factor.
    for (int i = 0; i < kPairs; ++i) F(o, r, &o.y[2 * i], r);
    benchmark::DoNotOptimize(r[0]);
    benchmark::DoNotOptimize(r[1]);
  }
  st.SetItemsProcessed(st.iterations() * kPairs);
}

// The by-value variant returning RAX:RDX, batch only.
void BM_product_recip_i(benchmark::State& st) {
  const Operands& o = operands(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    u128 acc = 0;
    for (int i = 0; i < kPairs; ++i)
      acc ^= mulrec128i(o.x[2 * i], o.x[2 * i + 1], o.y[2 * i], o.y[2 * i + 1], o.R);
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kPairs);
}

// ---- Four-by-two division ------------------------------------------------

inline void div_recip(const Operands& o, u64* x) { rec256(x, o.R); }
inline void div_longdiv(const Operands& o, u64* x) { div256(x, o.D); }
// Sets the layout the other two divisions are compared against: quotient in x[0..1], remainder in
// x[2..3], replacing the numerator.
inline void div_gmp(const Operands& o, u64* x) {
  mp_limb_t q[3], r[2];
  mpn_tdiv_qr(q, r, 0, x, 4, o.D, 2);
  x[0] = q[0];
  x[1] = q[1];
  x[2] = r[0];
  x[3] = r[1];
}

using Div = void (*)(const Operands&, u64*);

template <Div F>
void BM_divide(benchmark::State& st) {
  const Operands& o = operands(static_cast<int>(st.range(0)));
  std::vector<u64> w(o.n), ref(o.n);
  for (int i = 0; i < kPairs; ++i) {
    F(o, &w[4 * i]);
    div_gmp(o, &ref[4 * i]);
  }
  if (w != ref) st.SkipWithError("result differs from GMP");
  for (auto _ : st) {
    u64 acc = 0;
    for (int i = 0; i < kPairs; ++i) {
      // F overwrites its numerator, so each division works on a fresh copy; all three variants pay
      // for it alike.
      u64 x[4] = {o.n[4 * i], o.n[4 * i + 1], o.n[4 * i + 2], o.n[4 * i + 3]};
      F(o, x);
      acc ^= x[0] ^ x[1] ^ x[2] ^ x[3];
    }
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kPairs);
}

// The two widths differ in the divisor's top bit: clear at 127, set at 128.
void Bits(benchmark::internal::Benchmark* b) { b->Arg(127)->Arg(128); }

BENCHMARK(BM_product_batch<prod_recip>)->Name("mulmod128_batch/ours")->Apply(Bits);
BENCHMARK(BM_product_recip_i)->Name("mulmod128_batch/mulrec128i")->Apply(Bits);
BENCHMARK(BM_product_batch<prod_longdiv>)->Name("mulmod128_batch/mulmod128")->Apply(Bits);
BENCHMARK(BM_product_batch<prod_gmp>)->Name("mulmod128_batch/gmp")->Apply(Bits);
BENCHMARK(BM_product_chain<prod_recip>)->Name("mulmod128_chain/ours")->Apply(Bits);
BENCHMARK(BM_product_chain<prod_longdiv>)->Name("mulmod128_chain/mulmod128")->Apply(Bits);
BENCHMARK(BM_product_chain<prod_gmp>)->Name("mulmod128_chain/gmp")->Apply(Bits);
BENCHMARK(BM_divide<div_recip>)->Name("div256/ours")->Apply(Bits);
BENCHMARK(BM_divide<div_longdiv>)->Name("div256/div256")->Apply(Bits);
BENCHMARK(BM_divide<div_gmp>)->Name("div256/gmp")->Apply(Bits);

}  // namespace

int main(int argc, char** argv) {
  // The BENCHMARK macros register during static initialisation, before main, so the registration
  // callback is empty.
  return gcd6::bench::bench_main(argc, argv, nullptr, [] {});
}
