// The evaluation-sequence kernels for AVX-512 (evalseq.hpp), eight terms per
// vector: the two-word products by 32-bit partial products (vpmuludq), the
// low words by vpmullq, the corrections under mask registers.
#include <immintrin.h>

#include "interp/evalseq.hpp"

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

namespace gcd6::interp {
namespace {

using V = __m512i;

// The high word of a b, from the low and high halves of each (a1 = a >> 32,
// b1 = b >> 32): the four partial products and their carries.
inline V mul_high(V a, V a1, V b, V b1) {
  const V m32 = _mm512_set1_epi64(0xffffffffLL);
  const V ll = _mm512_mul_epu32(a, b), lh = _mm512_mul_epu32(a, b1);
  const V hl = _mm512_mul_epu32(a1, b), hh = _mm512_mul_epu32(a1, b1);
  const V t = _mm512_add_epi64(lh, _mm512_srli_epi64(ll, 32));  // no carry out
  const V u = _mm512_add_epi64(hl, _mm512_and_si512(t, m32));   // nor here
  return _mm512_add_epi64(_mm512_add_epi64(hh, _mm512_srli_epi64(t, 32)), _mm512_srli_epi64(u, 32));
}

struct Consts {
  __m128i s;  // the shift of p
  V v, v1, d0;
};

// x y mod p in each lane, as field::mul: u = x (y << s) = U1 2^64 + U0 with
// U1 < d0; the estimate q = v U1 + (U1 + 1) 2^64 + U0; r = U0 - q1 d0 and the
// two corrections.
inline V mul_lanes(V x, V y, const Consts& C) {
  const V ys = _mm512_sll_epi64(y, C.s);
  const V U1 = mul_high(x, _mm512_srli_epi64(x, 32), ys, _mm512_srli_epi64(ys, 32));
  const V U0 = _mm512_mullo_epi64(x, ys);
  const V H = mul_high(U1, _mm512_srli_epi64(U1, 32), C.v, C.v1);
  const V q0 = _mm512_add_epi64(_mm512_mullo_epi64(U1, C.v), U0);
  const V ones = _mm512_set1_epi64(-1);
  V q1 = _mm512_sub_epi64(_mm512_add_epi64(H, U1), ones);
  q1 = _mm512_mask_sub_epi64(q1, _mm512_cmplt_epu64_mask(q0, U0), q1, ones);
  V r = _mm512_sub_epi64(U0, _mm512_mullo_epi64(q1, C.d0));
  r = _mm512_mask_add_epi64(r, _mm512_cmpgt_epu64_mask(r, q0), r, C.d0);
  r = _mm512_mask_sub_epi64(r, _mm512_cmpge_epu64_mask(r, C.d0), r, C.d0);
  return _mm512_srl_epi64(r, C.s);
}

}  // namespace

void mul_terms_avx512(u64* x, const u64* y, long n, field::Mod M) {
  const Consts C{_mm_cvtsi64_si128(static_cast<long long>(M.R.shift)),
                 _mm512_set1_epi64(static_cast<long long>(M.R.v)),
                 _mm512_set1_epi64(static_cast<long long>(M.R.v >> 32)),
                 _mm512_set1_epi64(static_cast<long long>(M.R.d0))};
  long i = 0;
  for (; i + 8 <= n; i += 8)
    _mm512_storeu_si512(x + i, mul_lanes(_mm512_loadu_si512(x + i), _mm512_loadu_si512(y + i), C));
  if (i < n) {  // the tail under a mask: nothing read or written past n
    const __mmask8 k = static_cast<__mmask8>((1u << (n - i)) - 1);
    const V a = _mm512_maskz_loadu_epi64(k, x + i), b = _mm512_maskz_loadu_epi64(k, y + i);
    _mm512_mask_storeu_epi64(x + i, k, mul_lanes(a, b, C));
  }
}

void pow_terms_avx512(u64* x, long n, const u64* T, int w, field::Mod M) {
  const Consts C{_mm_cvtsi64_si128(static_cast<long long>(M.R.shift)),
                 _mm512_set1_epi64(static_cast<long long>(M.R.v)),
                 _mm512_set1_epi64(static_cast<long long>(M.R.v >> 32)),
                 _mm512_set1_epi64(static_cast<long long>(M.R.d0))};
  const V digit = _mm512_set1_epi64((1LL << w) - 1);
  const __m128i sw = _mm_cvtsi64_si128(w);
  const long row = 1L << w;
  for (long i = 0; i < n; i += 8) {
    const __mmask8 k = n - i >= 8 ? 0xff : static_cast<__mmask8>((1u << (n - i)) - 1);
    // Exponents of 0 and below as 0: their lanes gather the ones of column 0.
    V e = _mm512_max_epi64(_mm512_maskz_loadu_epi64(k, x + i), _mm512_setzero_si512());
    const long long* t = reinterpret_cast<const long long*>(T);
    V r = _mm512_i64gather_epi64(_mm512_and_si512(e, digit), t, 8);
    e = _mm512_srl_epi64(e, sw);
    while (_mm512_test_epi64_mask(e, e) != 0) {  // up to the longest exponent of the eight
      t += row;
      r = mul_lanes(r, _mm512_i64gather_epi64(_mm512_and_si512(e, digit), t, 8), C);
      e = _mm512_srl_epi64(e, sw);
    }
    _mm512_mask_storeu_epi64(x + i, k, r);
  }
}

u128 sum_terms_avx512(const u64* x, long n) {
  // Two words per lane: the low word, and the count of its carries.
  V lo0 = _mm512_setzero_si512(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
  const V ones = _mm512_set1_epi64(-1);
  long i = 0;
  for (; i + 16 <= n; i += 16) {
    const V a = _mm512_loadu_si512(x + i), b = _mm512_loadu_si512(x + i + 8);
    lo0 = _mm512_add_epi64(lo0, a);
    lo1 = _mm512_add_epi64(lo1, b);
    hi0 = _mm512_mask_sub_epi64(hi0, _mm512_cmplt_epu64_mask(lo0, a), hi0, ones);
    hi1 = _mm512_mask_sub_epi64(hi1, _mm512_cmplt_epu64_mask(lo1, b), hi1, ones);
  }
  for (; i < n; i += 8) {
    const __mmask8 k = n - i >= 8 ? 0xff : static_cast<__mmask8>((1u << (n - i)) - 1);
    const V a = _mm512_maskz_loadu_epi64(k, x + i);
    lo0 = _mm512_add_epi64(lo0, a);
    hi0 = _mm512_mask_sub_epi64(hi0, _mm512_cmplt_epu64_mask(lo0, a), hi0, ones);
  }
  // The second pair into the first, then the lanes: the high words are
  // small, the low ones are summed by their 32-bit halves, exactly.
  lo0 = _mm512_add_epi64(lo0, lo1);
  hi0 = _mm512_add_epi64(hi0, hi1);
  hi0 = _mm512_mask_sub_epi64(hi0, _mm512_cmplt_epu64_mask(lo0, lo1), hi0, ones);
  const u64 h = static_cast<u64>(_mm512_reduce_add_epi64(hi0));
  const u64 lh = static_cast<u64>(_mm512_reduce_add_epi64(_mm512_srli_epi64(lo0, 32)));
  const u64 ll = static_cast<u64>(
      _mm512_reduce_add_epi64(_mm512_and_si512(lo0, _mm512_set1_epi64(0xffffffffLL))));
  return (static_cast<u128>(h) << 64) + (static_cast<u128>(lh) << 32) + ll;
}

}  // namespace gcd6::interp

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
