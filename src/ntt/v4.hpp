// Four doubles in an AVX2 register, for fp.hpp. Included by the AVX2 and
// AVX-512 files inside their target region and anonymous namespace.

struct V4 {
  using T = __m256d;
  static constexpr int L = 4;
  static T load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, T x) { _mm256_storeu_pd(p, x); }
  static T set1(double x) { return _mm256_set1_pd(x); }
  static T add(T a, T b) { return _mm256_add_pd(a, b); }
  static T sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T fmsub(T a, T b, T c) { return _mm256_fmsub_pd(a, b, c); }
  static T fnmadd(T a, T b, T c) { return _mm256_fnmadd_pd(a, b, c); }
  static T round(T x) { return _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
  static T add_if_negative(T x, T p) {
    return _mm256_add_pd(x, _mm256_and_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ), p));
  }
  // The 4 x 4 matrix of rows r[0..3] to its columns.
  static void transpose(T (&r)[4]) {
    const T t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
    const T t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
    r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
  }
  // Four words to the doubles of their top 38 and low 26 bits.
  static void split26(const u64* a, T& hi, T& lo) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);  // 2^52
    const T m = _mm256_castsi256_pd(magic);
    hi = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(v, 26), magic)), m);
    const __m256i low = _mm256_and_si256(v, _mm256_set1_epi64x((1LL << 26) - 1));
    lo = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(low, magic)), m);
  }
  // x in the lanes whose word a[j] exceeds h (a[j], h < 2^63), 0 elsewhere.
  static T above(const u64* a, u64 h, T x) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i m = _mm256_cmpgt_epi64(v, _mm256_set1_epi64x(static_cast<long long>(h)));
    return _mm256_and_pd(_mm256_castsi256_pd(m), x);
  }
  static T floor(T x) { return _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
  // Integers in [0, 2^52) stored as words.
  static void store_word(double* p, T x) {
    const T m = _mm256_set1_pd(4503599627370496.0);
    const __m256i v =
        _mm256_xor_si256(_mm256_castpd_si256(_mm256_add_pd(x, m)), _mm256_castpd_si256(m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
};
