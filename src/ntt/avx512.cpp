// The double-precision transform product for AVX-512 (fp.hpp), eight lanes;
// dispatch.cpp calls it only where cpuid shows these instructions.
#include <immintrin.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "ntt/backends.hpp"
#include "ntt/crt.hpp"
#include "ntt/primes.hpp"

// g++ 12 sees its own intrinsics' deliberately undefined registers as unset.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
// The instruction set of every function below: GCC by its target pragma, clang
// (which ignores that pragma) by the same target attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma,avx512f,avx512dq,avx512vl"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma,avx512f,avx512dq,avx512vl")
#endif

namespace gcd6::ntt {
namespace {

struct V8 {
  using T = __m512d;
  static constexpr int L = 8;
  static T load(const double* p) { return _mm512_loadu_pd(p); }
  static void store(double* p, T x) { _mm512_storeu_pd(p, x); }
  static T set1(double x) { return _mm512_set1_pd(x); }
  static T add(T a, T b) { return _mm512_add_pd(a, b); }
  static T sub(T a, T b) { return _mm512_sub_pd(a, b); }
  static T mul(T a, T b) { return _mm512_mul_pd(a, b); }
  static T fmsub(T a, T b, T c) { return _mm512_fmsub_pd(a, b, c); }
  static T fnmadd(T a, T b, T c) { return _mm512_fnmadd_pd(a, b, c); }
  static T round(T x) {
    return _mm512_roundscale_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  }
  static T add_if_negative(T x, T p) {
    return _mm512_mask_add_pd(x, _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_LT_OQ), x, p);
  }
  // The 8 x 8 matrix of rows r[0..7] to its columns: pairs, then quadruples
  // within 256-bit halves, then the halves.
  static void transpose(T (&r)[8]) {
    T t[8], u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2) {
      t[i] = _mm512_unpacklo_pd(r[i], r[i + 1]);
      t[i + 1] = _mm512_unpackhi_pd(r[i], r[i + 1]);
    }
    const __m512i lo = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i hi = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4)
#pragma GCC unroll 8
      for (int j = 0; j < 2; ++j) {
        u[i + j] = _mm512_permutex2var_pd(t[i + j], lo, t[i + j + 2]);
        u[i + j + 2] = _mm512_permutex2var_pd(t[i + j], hi, t[i + j + 2]);
      }
#pragma GCC unroll 8
    for (int j = 0; j < 4; ++j) {
      r[j] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0x44);
      r[j + 4] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0xee);
    }
  }
  static void split26(const u64* a, T& hi, T& lo) {
    const __m512i v = _mm512_loadu_si512(a);
    const __m512i magic = _mm512_set1_epi64(0x4330000000000000LL);
    const T m = _mm512_castsi512_pd(magic);
    hi = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(_mm512_srli_epi64(v, 26), magic)), m);
    const __m512i low = _mm512_and_si512(v, _mm512_set1_epi64((1LL << 26) - 1));
    lo = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(low, magic)), m);
  }
  static T above(const u64* a, u64 h, T x) {
    const __m512i v = _mm512_loadu_si512(a);
    return _mm512_maskz_mov_pd(
        _mm512_cmpgt_epu64_mask(v, _mm512_set1_epi64(static_cast<long long>(h))), x);
  }
  using I = __m512i;
  static T floor(T x) { return _mm512_roundscale_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
  static I word(T x) {
    const T m = _mm512_set1_pd(4503599627370496.0);
    return _mm512_xor_si512(_mm512_castpd_si512(_mm512_add_pd(x, m)), _mm512_castpd_si512(m));
  }
  static I set1i(u64 x) { return _mm512_set1_epi64(static_cast<long long>(x)); }
  static I iadd(I a, I b) { return _mm512_add_epi64(a, b); }
  static I isub(I a, I b) { return _mm512_sub_epi64(a, b); }
  static I mullo(I a, I b, I) { return _mm512_mullo_epi64(a, b); }
  static I window(I r, I p) {
    const I big = _mm512_set1_epi64(-(1LL << 61));
    r = _mm512_mask_sub_epi64(r, _mm512_cmpgt_epi64_mask(big, r), r, p);
    r = _mm512_mask_add_epi64(r, _mm512_cmpgt_epi64_mask(_mm512_setzero_si512(), r), r, p);
    return _mm512_mask_sub_epi64(r, _mm512_cmpge_epi64_mask(r, p), r, p);
  }
  static void storei(u64* p, I x) { _mm512_storeu_si512(p, x); }
  static void store_word(double* p, T x) {
    const T m = _mm512_set1_pd(4503599627370496.0);
    const __m512i v =
        _mm512_xor_si512(_mm512_castpd_si512(_mm512_add_pd(x, m)), _mm512_castpd_si512(m));
    _mm512_storeu_si512(p, v);
  }
};

using VB = V8;
#include "ntt/fp.hpp"

}  // namespace

bool product_avx512(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                    field::Mod M, bool square) {
  return product(c, lo, nc, a, na, b, nb, M, square);
}

bool transform_avx512(void* y, const u64* b, long nb, Shape S, Form F, u64 p) {
  return transform(static_cast<double*>(y), b, nb, S, F, p);
}

bool cyclic_avx512(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S, Form F,
                   field::Mod M) {
  return cyclic(c, lo, nc, a, na, static_cast<const double*>(y), S, F, M);
}

}  // namespace gcd6::ntt

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
