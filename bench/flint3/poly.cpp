// The product and the square beside FLINT 3 (nmod_poly_mul, and
// nmod_poly_mul(a, a) for the square), on the same inputs, results checked
// equal, at lengths 8 to 2^20.
//
//   taskset -c <core> build/bench/flint3/bench_flint3_poly [--reps R] [--min N] [--max N]
//                                                          [--bits B]
//
// Each length runs R rounds (default 9) of ours then FLINT's, each round
// timing enough calls to fill about 20 ms, and prints the medians: nanoseconds
// per call, per coefficient of the operand, and the ratio ours / FLINT 3.
// p = 2^63 - 25 unless --bits asks for the largest prime below 2^B.
#include <flint/nmod_poly.h>
#include <flint/ulong_extras.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gcd6.h"

namespace {

using u64 = std::uint64_t;
using Clock = std::chrono::steady_clock;

double now_ns() {
  return std::chrono::duration<double, std::nano>(Clock::now().time_since_epoch()).count();
}

// Nanoseconds per call of f, timed over enough calls to take about 20 ms.
template <class F>
double time_calls(F&& f, long calls) {
  const double t0 = now_ns();
  for (long i = 0; i < calls; ++i) f();
  return (now_ns() - t0) / static_cast<double>(calls);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void usage(const char* prog, int code) {
  std::fprintf(code ? stderr : stdout,
               "usage: %s [--reps R] [--min M] [--max N] [--bits B]\n"
               "  the product and square of two length-n polynomials, ours and FLINT 3's,\n"
               "  n = M, 2M, ..., N (default 8 to 2^20), medians of R rounds (default 9)\n",
               prog);
  std::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 9, bits = 0;
  long minn = 8, maxn = 1L << 20;
  for (int i = 1; i < argc; ++i) {
    const std::string o = argv[i];
    if (o == "--help" || o == "-h") usage(argv[0], 0);
    if (i + 1 >= argc) usage(argv[0], 2);
    const long v = std::strtol(argv[++i], nullptr, 10);
    if (o == "--reps" && v >= 1)
      reps = static_cast<int>(v);
    else if (o == "--min" && v >= 1)
      minn = v;
    else if (o == "--max" && v >= 8)
      maxn = v;
    else if (o == "--bits" && v >= 2 && v <= 63)
      bits = static_cast<int>(v);
    else
      usage(argv[0], 2);
  }
  u64 p = 9223372036854775783ULL;
  if (bits != 0) {
    p = (u64{1} << bits) - 1;
    while (!n_is_prime(p)) --p;
  }
  std::printf("p = %llu, medians of %d rounds, ns per call (per coefficient)\n",
              static_cast<unsigned long long>(p), reps);
  std::printf("%8s %4s %14s %10s %14s %10s %8s\n", "n", "op", "ours", "/coef", "flint3", "/coef",
              "ratio");
  std::mt19937_64 g(12);
  for (long n = minn; n <= maxn; n *= 2) {
    std::vector<long> a(n), b(n), c(2 * n - 1);
    for (auto& x : a) x = static_cast<long>(g() % p);
    for (auto& x : b) x = static_cast<long>(g() % p);
    nmod_poly_t fa, fb, fc;
    nmod_poly_init(fa, p);
    nmod_poly_init(fb, p);
    nmod_poly_init(fc, p);
    for (long i = 0; i < n; ++i) {
      nmod_poly_set_coeff_ui(fa, i, static_cast<ulong>(a[i]));
      nmod_poly_set_coeff_ui(fb, i, static_cast<ulong>(b[i]));
    }
    for (int op = 0; op < 2; ++op) {
      const bool sq = op == 1;
      auto ours = [&] {
        if (sq)
          polsqr64s(a.data(), c.data(), static_cast<int>(n - 1), static_cast<long>(p));
        else
          polmul64s(a.data(), b.data(), c.data(), static_cast<int>(n - 1), static_cast<int>(n - 1),
                    static_cast<long>(p));
      };
      auto theirs = [&] { nmod_poly_mul(fc, fa, sq ? fa : fb); };
      ours();
      theirs();
      for (long i = 0; i < 2 * n - 1; ++i)
        if (static_cast<ulong>(c[i]) != nmod_poly_get_coeff_ui(fc, i)) {
          std::fprintf(stderr, "results differ at n = %ld (%s), coefficient %ld\n", n,
                       sq ? "sqr" : "mul", i);
          return 1;
        }
      const double t1 = time_calls(ours, 1), t2 = time_calls(theirs, 1);
      const long calls1 = std::max(1L, static_cast<long>(2e7 / std::max(t1, 1.0)));
      const long calls2 = std::max(1L, static_cast<long>(2e7 / std::max(t2, 1.0)));
      std::vector<double> r1, r2;
      for (int r = 0; r < reps; ++r) {
        r1.push_back(time_calls(ours, calls1));
        r2.push_back(time_calls(theirs, calls2));
      }
      const double m1 = median(r1), m2 = median(r2);
      std::printf("%8ld %4s %14.0f %10.2f %14.0f %10.2f %8.2f\n", n, sq ? "sqr" : "mul", m1,
                  m1 / static_cast<double>(n), m2, m2 / static_cast<double>(n), m1 / m2);
      std::fflush(stdout);
    }
    nmod_poly_clear(fa);
    nmod_poly_clear(fb);
    nmod_poly_clear(fc);
  }
  return 0;
}
