// Field scalars beside FLINT: the reciprocal product and powers, p = 2^63 - 25.
//   mul_tput: independent products over an array of n; mul_lat: a dependent
//   chain of n; pow: n powers to random 63-bit exponents; pow_bits: 64 powers
//   to exponents of n bits (the Montgomery crossover of field/tuning.hpp);
//   inv: a dependent chain of 1024 inverses modulo the largest prime below 2^n
//   (ours, the extended Euclid it replaced, FLINT's n_invmod).
#include <benchmark/benchmark.h>
#include <flint/ulong_extras.h>
#include <gcd6.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common.hpp"
#include "field/mod.hpp"

namespace {

using namespace gcd6::bench;
constexpr int kN = 1024;

struct Inputs {
  std::vector<u64> a, b;
  std::vector<long> e;
  Inputs() : a(kN), b(kN), e(kN) {
    std::mt19937_64 g(42);
    for (int i = 0; i < kN; ++i) {
      a[i] = g() % kP;
      b[i] = g() % kP;
      e[i] = static_cast<long>(g() >> 1) | (1L << 62);  // random 63-bit exponents
    }
  }
};
const Inputs& in() {
  static Inputs x;
  return x;
}

template <class F>
void throughput(benchmark::State& st, F f) {
  const auto& x = in();
  for (auto _ : st) {
    u64 s = 0;
    for (int i = 0; i < kN; ++i) s += f(x.a[i], x.b[i]);
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(st.iterations() * kN);
}

template <class F>
void latency(benchmark::State& st, F f) {
  const auto& x = in();
  for (auto _ : st) {
    u64 v = x.a[0];
    for (int i = 0; i < kN; ++i) v = f(v, x.b[i]);
    benchmark::DoNotOptimize(v);
  }
  st.SetItemsProcessed(st.iterations() * kN);
}

const recip_t kR = recip1(kP);
const u64 kFlintInv = n_preinvert_limb(kP);

u64 ours_mulrec(u64 a, u64 b) { return mulrec64(a, b, kR); }
u64 ours_mul(u64 a, u64 b) { return mul64s(a, b, kP); }
u64 flint_mul(u64 a, u64 b) { return n_mulmod2_preinv(a, b, kP, kFlintInv); }

void BM_mul_tput_mulrec64(benchmark::State& s) { throughput(s, ours_mulrec); }
void BM_mul_tput_mul64s(benchmark::State& s) { throughput(s, ours_mul); }
void BM_mul_tput_flint(benchmark::State& s) { throughput(s, flint_mul); }
void BM_mul_lat_mulrec64(benchmark::State& s) { latency(s, ours_mulrec); }
void BM_mul_lat_mul64s(benchmark::State& s) { latency(s, ours_mul); }
void BM_mul_lat_flint(benchmark::State& s) { latency(s, flint_mul); }

template <class F>
void powers(benchmark::State& st, F f) {
  const auto& x = in();
  u64 check = 0;
  for (auto _ : st) {
    u64 s = 0;
    for (int i = 0; i < 64; ++i) s += f(x.a[i], x.e[i]);
    benchmark::DoNotOptimize(s);
    check = s;
  }
  st.counters["sum"] = static_cast<double>(check % 1000003);  // equal across rows
  st.SetItemsProcessed(st.iterations() * 64);
}

void BM_pow_powmodP64s(benchmark::State& s) {
  powers(s, [](u64 a, long e) {
    return static_cast<u64>(powmodP64s(static_cast<long>(a), e, static_cast<long>(kP), kR));
  });
}
void BM_pow_powmod64s(benchmark::State& s) {
  powers(s, [](u64 a, long e) {
    return static_cast<u64>(powmod64s(static_cast<long>(a), e, static_cast<long>(kP)));
  });
}
void BM_pow_flint(benchmark::State& s) {
  powers(s, [](u64 a, long e) { return n_powmod2_preinv(a, static_cast<u64>(e), kP, kFlintInv); });
}

// Short exponents: where the Montgomery set-up starts to pay (arg = exponent bits).
void BM_pow_bits_powmodP64s(benchmark::State& st) {
  const auto& x = in();
  const int bits = static_cast<int>(st.range(0));
  for (auto _ : st) {
    u64 s = 0;
    for (int i = 0; i < 64; ++i)
      s += static_cast<u64>(
          powmodP64s(static_cast<long>(x.a[i]), x.e[i] >> (63 - bits), static_cast<long>(kP), kR));
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(st.iterations() * 64);
}
void BM_pow_bits_flint(benchmark::State& st) {
  const auto& x = in();
  const int bits = static_cast<int>(st.range(0));
  for (auto _ : st) {
    u64 s = 0;
    for (int i = 0; i < 64; ++i)
      s += n_powmod2_preinv(x.a[i], static_cast<u64>(x.e[i] >> (63 - bits)), kP, kFlintInv);
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(st.iterations() * 64);
}
// Inverses in a dependent chain (each input depends on the last result).
template <class F>
void inverses(benchmark::State& st, F f) {
  const auto& x = in();
  u64 p = (u64{1} << st.range(0)) - 1;
  while (!n_is_prime(p)) p -= 2;
  u64 check = 0;
  for (auto _ : st) {
    u64 v = 0;
    for (int i = 0; i < kN; ++i) v = f((x.a[i] ^ (v >> 63)) % (p - 1) + 1, p);
    benchmark::DoNotOptimize(v);
    check = v;
  }
  st.counters["last"] = static_cast<double>(check % 1000003);  // equal across rows
  st.SetItemsProcessed(st.iterations() * kN);
}
void BM_inv_ours(benchmark::State& s) {
  inverses(s, [](u64 a, u64 p) {
    return static_cast<u64>(modinv64s(static_cast<long>(a), static_cast<long>(p)));
  });
}
void BM_inv_euclid(benchmark::State& s) {
  inverses(s, [](u64 a, u64 p) { return gcd6::field::detail::inverse_euclid(a, p); });
}
void BM_inv_flint(benchmark::State& s) {
  inverses(s, [](u64 a, u64 p) { return n_invmod(a, p); });
}

BENCHMARK(BM_inv_ours)->Name("inv/ours")->Arg(20)->Arg(32)->Arg(63);
BENCHMARK(BM_inv_euclid)->Name("inv/euclid")->Arg(20)->Arg(32)->Arg(63);
BENCHMARK(BM_inv_flint)->Name("inv/flint")->Arg(20)->Arg(32)->Arg(63);
BENCHMARK(BM_pow_bits_powmodP64s)->Name("pow_bits/ours")->DenseRange(4, 10, 1);
BENCHMARK(BM_pow_bits_flint)->Name("pow_bits/flint")->DenseRange(4, 10, 1);

BENCHMARK(BM_mul_tput_mulrec64)->Name("mul_tput/ours")->Arg(kN);
BENCHMARK(BM_mul_tput_mul64s)->Name("mul_tput/mul64s")->Arg(kN);
BENCHMARK(BM_mul_tput_flint)->Name("mul_tput/flint")->Arg(kN);
BENCHMARK(BM_mul_lat_mulrec64)->Name("mul_lat/ours")->Arg(kN);
BENCHMARK(BM_mul_lat_mul64s)->Name("mul_lat/mul64s")->Arg(kN);
BENCHMARK(BM_mul_lat_flint)->Name("mul_lat/flint")->Arg(kN);
BENCHMARK(BM_pow_powmodP64s)->Name("pow/ours")->Arg(64);
BENCHMARK(BM_pow_powmod64s)->Name("pow/powmod64s")->Arg(64);
BENCHMARK(BM_pow_flint)->Name("pow/flint")->Arg(64);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, nullptr, [] {});
}
