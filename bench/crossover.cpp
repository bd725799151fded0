// One row per tuning constant that is a crossover: the exported operation it
// switches, timed at k/2, k - 1, k, k + 1 and 2k around the constant's value
// k, named <constant>/ours/<n>. A step in the row at k is the switch; to tune,
// rebuild with the constant moved (-DGCD6_TUNE_<NAME>=value, e.g.
//   cmake -S . -B build-tune -DCMAKE_CXX_FLAGS=-DGCD6_TUNE_POL_MUL_KARATSUBA_MIN=4096
// forces the classical side everywhere) and compare the rows of the two builds:
//   taskset -c <core> build/bench/bench_crossover [--benchmark_filter=pol_mul]
// p = 2^63 - 25; inputs are fixed-seed random polynomials, rotated over kSets.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common.hpp"
#include "field/tuning.hpp"
#include "gcd6.h"
#include "interp/tuning.hpp"
#include "poly/tuning.hpp"

namespace {

using namespace gcd6::bench;

std::vector<long> random_poly(std::mt19937_64& g, long len) {
  std::vector<long> a(static_cast<std::size_t>(len < 1 ? 1 : len));
  for (auto& c : a) c = static_cast<long>(g() % kP);
  if (a.back() == 0) a.back() = 1;
  return a;
}

// kSets inputs of two polynomials of length n and one of length 2n.
struct Sets {
  std::vector<std::vector<long>> a, b, a2;
  explicit Sets(long n) {
    std::mt19937_64 g(4242 + static_cast<u64>(n));
    for (int k = 0; k < kSets; ++k) {
      a.push_back(random_poly(g, n));
      b.push_back(random_poly(g, n));
      a2.push_back(random_poly(g, 2 * n));
    }
  }
};

// The operation at size n on input set k, into the scratch w.
using Op = std::function<long(const Sets&, int k, long n, std::vector<long>& w)>;

long op_mul(const Sets& s, int k, long n, std::vector<long>& w) {
  const int d = static_cast<int>(n - 1);
  return polmul64s(s.a[k].data(), s.b[k].data(), w.data(), d, d, kP);
}
long op_sqr(const Sets& s, int k, long n, std::vector<long>& w) {
  return polsqr64s(s.a[k].data(), w.data(), static_cast<int>(n - 1), kP);
}
long op_eval(const Sets& s, int k, long n, std::vector<long>&) {
  return poleval64s(s.a2[k].data(), static_cast<int>(n), s.b[k][0], kP);  // degree n
}
long op_div(const Sets& s, int k, long n, std::vector<long>& w) {  // 2n by n
  std::memcpy(w.data(), s.a2[k].data(), sizeof(long) * static_cast<std::size_t>(2 * n));
  return poldiv64s(w.data(), s.b[k].data(), static_cast<int>(2 * n - 1), static_cast<int>(n - 1),
                   kP);
}
long op_multieval(const Sets& s, int k, long n, std::vector<long>& w) {  // n points, degree n - 1
  polmultieval64s(s.a[k].data(), static_cast<int>(n - 1), s.b[k].data(), w.data(),
                  static_cast<int>(n), kP);
  return w[0];
}
long op_taylor(const Sets& s, int k, long n, std::vector<long>& w) {  // degree n
  std::vector<long> a = s.a2[k];
  poltranslate64s(a.data(), static_cast<int>(n), s.b[k][0], w.data(), kP);
  return w[0];
}
long op_gcd(const Sets& s, int k, long n, std::vector<long>& w) {
  std::vector<long> A = s.a[k], B = s.b[k];
  (void)w;
  return polgcd64s(A.data(), B.data(), static_cast<int>(n - 1), static_cast<int>(n - 1), kP);
}
long op_xgcd(const Sets& s, int k, long n, std::vector<long>& w) {
  std::vector<long> A = s.a[k], B = s.b[k], G(n), S(n), T(n), W(2 * n + 2);
  int dg, ds, dt;
  (void)w;
  polgcdext64s(A.data(), B.data(), static_cast<int>(n - 1), static_cast<int>(n - 1), G.data(),
               S.data(), T.data(), &dg, &ds, &dt, W.data(), kP);
  return dg;
}
long op_powmod(const Sets& s, int k, long n, std::vector<long>& w) {  // x + c mod degree n
  std::vector<long> A = {s.b[k][0], 1}, M = s.a2[k], R(n + 1), W(2 * n + 1);
  M.resize(static_cast<std::size_t>(n + 1));
  M[n] = 1;
  (void)w;
  return polpowmod64s(A.data(), static_cast<long>((kP - 1) / 2), M.data(), 1, static_cast<int>(n),
                      R.data(), W.data(), kP);
}
long op_powmod_full(const Sets& s, int k, long n, std::vector<long>& w) {  // base of degree n - 1
  std::vector<long> A = s.a[k], M = s.a2[k], R(n + 1), W(2 * n + 1);
  M.resize(static_cast<std::size_t>(n + 1));
  M[n] = 1;
  (void)w;
  return polpowmod64s(A.data(), 1000003, M.data(), static_cast<int>(n - 1), static_cast<int>(n),
                      R.data(), W.data(), kP);
}
long op_pow_bits(const Sets& s, int k, long n, std::vector<long>&) {  // exponent of n bits
  static const recip_t R = recip1(kP);
  return powmodP64s(s.a[k][0], (1L << (n - 1)) | (s.b[k][0] & ((1L << (n - 1)) - 1)),
                    static_cast<long>(kP), R);
}
long op_lambda(const Sets& s, int k, long n, std::vector<long>& w) {
  std::vector<long> L(n + 1), T(n);
  (void)w;
  polLambda64s(s.a[k].data(), static_cast<int>(n), L.data(), T.data(), kP);
  return L[0];
}
long op_bm(const Sets& s, int k, long n, std::vector<long>& w) {  // 2n terms
  std::vector<long> L(n + 1), W(6 * n + 3);
  (void)w;
  return BerlekampMassey64s(s.a2[k].data(), static_cast<int>(2 * n), L.data(), W.data(), kP);
}

struct Row {
  const char* name;
  long k;
  Op op;
};

void register_rows() {
  using namespace gcd6;
  const Row rows[] = {
      {"eval_two_chain_min_degree", poly::kEvalTwoChainMinDegree, op_eval},
      {"karatsuba_mul_min", poly::kKaratsubaMulMin * 2, op_mul},  // the split of a product of 2k
      {"karatsuba_sqr_min", poly::kKaratsubaSqrMin * 2, op_sqr},
      {"pol_mul_karatsuba_min", poly::kPolMulKaratsubaMin, op_mul},
      {"pol_sqr_karatsuba_min", poly::kPolSqrKaratsubaMin, op_sqr},
      {"pow_mod_inverse_min", poly::kPowModInverseMin, op_powmod},
      {"inverse_newton_min", poly::kInverseNewtonMin + 1, op_powmod},
      {"fixed_min", poly::kFixedMin, op_gcd},
      {"div_newton_min", poly::kDivNewtonMinDivisor + 1, op_div},
      {"multi_eval_tree_min", poly::kMultiEvalTreeMin, op_multieval},
      {"translate_conv_min", poly::kTranslateConvMin, op_taylor},
      {"gcd_half_min", poly::kGcdHalfMin + 1, op_gcd},
      {"gcdext_half_min", poly::kGcdExtHalfMin + 1, op_xgcd},
      {"pow_mod_window_min_degree", poly::kPowModWindowMinDegree, op_powmod_full},
      {"montgomery_min_exponent_bits", 64 - __builtin_clzl(field::kMontgomeryMinExponent),
       op_pow_bits},
      {"lambda_iterative", interp::kLambdaIterative, op_lambda},
      {"lambda_product_min", 2L * interp::kLambdaProductMin, op_lambda},
      {"bm_half_min", interp::kBmHalfMin, op_bm},
  };
  for (const Row& r : rows) {
    std::vector<long> ns = {r.k / 2, r.k - 1, r.k, r.k + 1, 2 * r.k};
    if (std::string(r.name) == "montgomery_min_exponent_bits")
      ns = {r.k - 2, r.k - 1, r.k, r.k + 1, r.k + 2};
    for (long n : ns) {
      if (n < 1) continue;
      const Op op = r.op;
      benchmark::RegisterBenchmark((std::string(r.name) + "/ours/" + std::to_string(n)).c_str(),
                                   [op, n](benchmark::State& st) {
                                     static std::map<long, Sets> cache;
                                     auto it = cache.try_emplace(n, n).first;
                                     std::vector<long> w(static_cast<std::size_t>(4 * n + 4));
                                     Rotation rot;
                                     for (auto _ : st) {
                                       benchmark::DoNotOptimize(op(it->second, rot.next(), n, w));
                                       benchmark::ClobberMemory();
                                     }
                                   });
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, nullptr, register_rows); }
