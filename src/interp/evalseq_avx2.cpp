// The evaluation-sequence kernels for AVX2 (evalseq.hpp), four terms per
// vector: the products of evalseq_avx512.cpp with 32-bit partial products
// only, the unsigned comparisons as signed ones on words with the top bit
// flipped.
#include <immintrin.h>

#include "interp/evalseq.hpp"

// The instruction set of every function below: GCC by its target pragma, clang
// (which ignores that pragma) by the same target attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace gcd6::interp {
namespace {

using V = __m256i;

// The high word of a b (a1 = a >> 32, b1 = b >> 32), as in the AVX-512 file.
inline V mul_high(V a, V a1, V b, V b1) {
  const V m32 = _mm256_set1_epi64x(0xffffffffLL);
  const V ll = _mm256_mul_epu32(a, b), lh = _mm256_mul_epu32(a, b1);
  const V hl = _mm256_mul_epu32(a1, b), hh = _mm256_mul_epu32(a1, b1);
  const V t = _mm256_add_epi64(lh, _mm256_srli_epi64(ll, 32));
  const V u = _mm256_add_epi64(hl, _mm256_and_si256(t, m32));
  return _mm256_add_epi64(_mm256_add_epi64(hh, _mm256_srli_epi64(t, 32)), _mm256_srli_epi64(u, 32));
}

// The low word of a b: the low partial product and the two cross ones shifted.
inline V mul_low(V a, V a1, V b, V b1) {
  const V cross = _mm256_add_epi64(_mm256_mul_epu32(a, b1), _mm256_mul_epu32(a1, b));
  return _mm256_add_epi64(_mm256_mul_epu32(a, b), _mm256_slli_epi64(cross, 32));
}

// All ones in the lanes where a > b as unsigned words.
inline V gt_unsigned(V a, V b) {
  const V top = _mm256_set1_epi64x(static_cast<long long>(u64{1} << 63));
  return _mm256_cmpgt_epi64(_mm256_xor_si256(a, top), _mm256_xor_si256(b, top));
}

struct Consts {
  __m128i s;
  V v, v1, d0, d01;  // d01 = d0 >> 32
};

// x y mod p in each lane, the steps of the AVX-512 file.
inline V mul_lanes(V x, V y, const Consts& C) {
  const V ys = _mm256_sll_epi64(y, C.s);
  const V x1 = _mm256_srli_epi64(x, 32), ys1 = _mm256_srli_epi64(ys, 32);
  const V U1 = mul_high(x, x1, ys, ys1);
  const V U0 = mul_low(x, x1, ys, ys1);
  const V U11 = _mm256_srli_epi64(U1, 32);
  const V H = mul_high(U1, U11, C.v, C.v1);
  const V q0 = _mm256_add_epi64(mul_low(U1, U11, C.v, C.v1), U0);
  // q1 = H + U1 + 1 + (q0 < U0); the comparison gives -1 for a carry.
  const V q1 = _mm256_sub_epi64(_mm256_sub_epi64(_mm256_add_epi64(H, U1), _mm256_set1_epi64x(-1)),
                                gt_unsigned(U0, q0));
  V r = _mm256_sub_epi64(U0, mul_low(q1, _mm256_srli_epi64(q1, 32), C.d0, C.d01));
  r = _mm256_add_epi64(r, _mm256_and_si256(gt_unsigned(r, q0), C.d0));
  r = _mm256_sub_epi64(r, _mm256_andnot_si256(gt_unsigned(C.d0, r), C.d0));
  return _mm256_srl_epi64(r, C.s);
}

}  // namespace

void mul_terms_avx2(u64* x, const u64* y, long n, field::Mod M) {
  const Consts C{_mm_cvtsi64_si128(static_cast<long long>(M.R.shift)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.v)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.v >> 32)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.d0)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.d0 >> 32))};
  long i = 0;
  for (; i + 4 <= n; i += 4) {
    const V a = _mm256_loadu_si256(reinterpret_cast<const V*>(x + i));
    const V b = _mm256_loadu_si256(reinterpret_cast<const V*>(y + i));
    _mm256_storeu_si256(reinterpret_cast<V*>(x + i), mul_lanes(a, b, C));
  }
  mul_terms_portable(x + i, y + i, n - i, M);
}

void pow_terms_avx2(u64* x, long n, const u64* T, int w, field::Mod M) {
  const Consts C{_mm_cvtsi64_si128(static_cast<long long>(M.R.shift)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.v)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.v >> 32)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.d0)),
                 _mm256_set1_epi64x(static_cast<long long>(M.R.d0 >> 32))};
  const V digit = _mm256_set1_epi64x((1LL << w) - 1);
  const __m128i sw = _mm_cvtsi64_si128(w);
  const long row = 1L << w;
  long i = 0;
  for (; i + 4 <= n; i += 4) {
    V e = _mm256_loadu_si256(reinterpret_cast<const V*>(x + i));
    e = _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), e), e);  // e <= 0 as 0
    const long long* t = reinterpret_cast<const long long*>(T);
    V r = _mm256_i64gather_epi64(t, _mm256_and_si256(e, digit), 8);
    e = _mm256_srl_epi64(e, sw);
    while (!_mm256_testz_si256(e, e)) {
      t += row;
      r = mul_lanes(r, _mm256_i64gather_epi64(t, _mm256_and_si256(e, digit), 8), C);
      e = _mm256_srl_epi64(e, sw);
    }
    _mm256_storeu_si256(reinterpret_cast<V*>(x + i), r);
  }
  pow_terms_portable(x + i, n - i, T, w, M);
}

u128 sum_terms_avx2(const u64* x, long n) {
  // The low and high halves of the words summed apart: 2^31 halves below 2^32
  // each stay below 2^63 in a lane.
  const V m32 = _mm256_set1_epi64x(0xffffffffLL);
  V lo0 = _mm256_setzero_si256(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
  long i = 0;
  for (; i + 8 <= n; i += 8) {
    const V a = _mm256_loadu_si256(reinterpret_cast<const V*>(x + i));
    const V b = _mm256_loadu_si256(reinterpret_cast<const V*>(x + i + 4));
    lo0 = _mm256_add_epi64(lo0, _mm256_and_si256(a, m32));
    hi0 = _mm256_add_epi64(hi0, _mm256_srli_epi64(a, 32));
    lo1 = _mm256_add_epi64(lo1, _mm256_and_si256(b, m32));
    hi1 = _mm256_add_epi64(hi1, _mm256_srli_epi64(b, 32));
  }
  alignas(32) u64 l[4], h[4];
  _mm256_store_si256(reinterpret_cast<V*>(l), _mm256_add_epi64(lo0, lo1));
  _mm256_store_si256(reinterpret_cast<V*>(h), _mm256_add_epi64(hi0, hi1));
  u128 s = 0;
  for (int j = 0; j < 4; ++j) s += (static_cast<u128>(h[j]) << 32) + l[j];
  for (; i < n; ++i) s += x[i];
  return s;
}

}  // namespace gcd6::interp

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
