// The double-precision transform product for AVX-512 (fp.hpp): eight lanes
// for the strides of eight and more, AVX2's four below; dispatch.cpp calls it
// only where cpuid shows these instructions.
#include <immintrin.h>

#include <cstdlib>
#include <cstring>

#include "ntt/backends.hpp"
#include "ntt/crt.hpp"
#include "ntt/primes.hpp"

#pragma GCC push_options
// g++ 12 sees its own intrinsics' deliberately undefined registers as unset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC target("avx2,fma,avx512f,avx512dq,avx512vl")

namespace gcd6::ntt {
namespace {

#include "ntt/v4.hpp"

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
  static T round(T x) { return _mm512_roundscale_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
  static T add_if_negative(T x, T p) {
    return _mm512_mask_add_pd(x, _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_LT_OQ), x, p);
  }
  static void split26(const u64* a, T& hi, T& lo) {
    const __m512i v = _mm512_loadu_si512(a);
    const __m512i magic = _mm512_set1_epi64(0x4330000000000000LL);
    const T m = _mm512_castsi512_pd(magic);
    hi = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(_mm512_srli_epi64(v, 26), magic)), m);
    const __m512i low = _mm512_and_si512(v, _mm512_set1_epi64((1LL << 26) - 1));
    lo = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(low, magic)), m);
  }
  static void store_word(double* p, T x) {
    const T m = _mm512_set1_pd(4503599627370496.0);
    const __m512i v =
        _mm512_xor_si512(_mm512_castpd_si512(_mm512_add_pd(x, m)), _mm512_castpd_si512(m));
    _mm512_storeu_si512(p, v);
  }
};

using VB = V8;
using VS = V4;
#include "ntt/fp.hpp"

}  // namespace

bool product_avx512(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M,
                    bool square) {
  return product(c, a, na, b, nb, M, square);
}

}  // namespace gcd6::ntt

#pragma GCC diagnostic pop
#pragma GCC pop_options
