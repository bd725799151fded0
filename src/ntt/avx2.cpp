// The double-precision transform product for AVX2 with FMA (fp.hpp), compiled
// for those instructions alone; dispatch.cpp calls it only where cpuid shows them.
#include <immintrin.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "ntt/backends.hpp"
#include "ntt/crt.hpp"
#include "ntt/primes.hpp"

// The instruction set of every function below: GCC by its target pragma, clang
// (which ignores that pragma) by the same target attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace gcd6::ntt {
namespace {

#include "ntt/v4.hpp"
using VB = V4;
#include "ntt/fp.hpp"

// The word transforms on two or three primes below 2^30, eight lanes of 32
// bits: for products whose coefficients, below terms (p - 1)^2, fit below
// q0 q1 (about 2^59.8; twice that centred) or q0 q1 q2 (2^89.7), where the
// double-precision transforms would take two primes of four lanes. A value x is held in [0, 2q)
// between passes (sums below 4q fit a lane, q < 2^30); a product by a fixed w is Shoup's, with w' =
// floor(w 2^32 / q): for any x < 2^32, x w - floor(x w' / 2^32) q lies in [0, 2q). The pointwise
// products are Montgomery's (a, b < 2q give a b 2^-32 mod q in [0, 2q)), times N^-1 2^32 by
// Shoup's. Layout as in the double-precision transforms: decimation in frequency, bit-reversed out,
// the inverse undoing it; the last three levels run on 8 x 8 blocks transposed, left transposed for
// the pointwise product and transposed back by the inverse.
namespace w32 {

using u32 = std::uint32_t;
using I = __m256i;

// The primes q0 < q1 < q2 (ntt/primes.hpp kW32Primes).
constexpr u32 kQ[3] = {static_cast<u32>(kW32Primes[0]), static_cast<u32>(kW32Primes[1]),
                       static_cast<u32>(kW32Primes[2])};
constexpr u32 kG[3] = {static_cast<u32>(kW32Roots[0]), static_cast<u32>(kW32Roots[1]),
                       static_cast<u32>(kW32Roots[2])};
constexpr int kTopLog = kW32MaxLog;
static_assert(kWords32MaxLog2 <= kTopLog && kWords32MaxLog3 <= kTopLog);

u32 pow_mod(u64 a, u64 e, u64 q) {
  u64 r = 1;
  for (a %= q; e != 0; e >>= 1, a = a * a % q)
    if (e & 1) r = r * a % q;
  return static_cast<u32>(r);
}
u32 shoup(u32 w, u32 q) { return static_cast<u32>((static_cast<u64>(w) << 32) / q); }

// The tables of prime i at level k (1 .. kTopLog), forward or inverse:
// W_{2^k}^(+-j) for j < 2^(k-1), then their Shoup factors. Built on first
// use, kept for the process; null when memory cannot be had.
const u32* roots(int i, int k, bool inv) {
  static std::atomic<const u32*> tab[3][2][kTopLog + 1];
  static std::mutex m;
  std::atomic<const u32*>& slot = tab[i][inv][k];
  if (const u32* t = slot.load(std::memory_order_acquire)) return t;
  const std::lock_guard<std::mutex> g(m);
  if (const u32* t = slot.load(std::memory_order_relaxed)) return t;
  const long h = 1L << (k - 1);
  u32* t = new (std::nothrow) u32[static_cast<std::size_t>(2 * h)];
  if (t == nullptr) return nullptr;
  const u64 q = kQ[i];
  u64 w = pow_mod(kG[i], (q - 1) >> k, q);
  if (inv) w = pow_mod(w, q - 2, q);
  u64 x = 1;
  for (long j = 0; j < h; ++j, x = x * w % q) {
    t[j] = static_cast<u32>(x);
    t[h + j] = shoup(static_cast<u32>(x), static_cast<u32>(q));
  }
  slot.store(t, std::memory_order_release);
  return t;
}

struct Prime {
  I q, q2;
  explicit Prime(u32 Q)
      : q(_mm256_set1_epi32(static_cast<int>(Q))), q2(_mm256_set1_epi32(static_cast<int>(2 * Q))) {}
};

// Lanes 4h .. 4h + 3 (below 2^31) as doubles.
inline __m256d half_to_double(I v, int h) {
  return _mm256_cvtepi32_pd(h ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v));
}
inline I bc(u32 v) { return _mm256_set1_epi32(static_cast<int>(v)); }
inline I ld(const u32* p) { return _mm256_loadu_si256(reinterpret_cast<const I*>(p)); }
inline void st(u32* p, I x) { _mm256_storeu_si256(reinterpret_cast<I*>(p), x); }
inline I add(I a, I b) { return _mm256_add_epi32(a, b); }
inline I sub(I a, I b) { return _mm256_sub_epi32(a, b); }
// x < 4q to [0, 2q); x < 2q to [0, q).
inline I red2(I x, const Prime& P) { return _mm256_min_epu32(x, sub(x, P.q2)); }
inline I red1(I x, const Prime& P) { return _mm256_min_epu32(x, sub(x, P.q)); }
// x w mod q in [0, 2q) for any x, w' the Shoup factor; wo holds w' in the
// even halves of the odd lanes' words (w' >> 32 per word, or w' itself when
// broadcast).
inline I mulw(I x, I w, I wp, I wo, const Prime& P) {
  const I pe = _mm256_mul_epu32(x, wp);
  const I po = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), wo);
  const I h = _mm256_blend_epi32(_mm256_srli_epi64(pe, 32), po, 0xAA);
  return sub(_mm256_mullo_epi32(x, w), _mm256_mullo_epi32(h, P.q));
}
inline I mulw(I x, I w, I wp, const Prime& P) {
  return mulw(x, w, wp, _mm256_srli_epi64(wp, 32), P);
}
// a b 2^-32 mod q in [0, 2q) for a, b < 2q; qn = -q^-1 mod 2^32.
inline I mont(I a, I b, I qn, const Prime& P) {
  const I te = _mm256_mul_epu32(a, b);
  const I to = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
  const I re = _mm256_add_epi64(te, _mm256_mul_epu32(_mm256_mul_epu32(te, qn), P.q));
  const I ro = _mm256_add_epi64(to, _mm256_mul_epu32(_mm256_mul_epu32(to, qn), P.q));
  return _mm256_blend_epi32(_mm256_srli_epi64(re, 32), ro, 0xAA);
}

// The sources of the first pass: the array itself, or the words a[0 .. na - 1]
// (below p < 2q), zeros above.
struct InPlace32 {
  const u32* x;
  I get(long i) const { return ld(x + i); }
};
template <bool Centred>
struct Words32 {
  const u64* a;
  long na;
  I half, adj;  // (p - 1) / 2, and q - p modulo 2^32
  Words32(const u64* a_, long na_, u64 p, u32 q)
      : a(a_), na(na_), half(bc(static_cast<u32>((p - 1) / 2))), adj(bc(q - static_cast<u32>(p))) {}
  // Centred (p odd), a word above (p - 1) / 2 stands for a - p, held as
  // a - p + q, in (q - p / 2, q) (p < 2q).
  I pack(const u64* w) const {
    const __m256 s = _mm256_shuffle_ps(
        _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const I*>(w))),
        _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const I*>(w + 4))), 0x88);
    const I v = _mm256_permute4x64_epi64(_mm256_castps_si256(s), 0xD8);
    if constexpr (Centred) return add(v, _mm256_and_si256(_mm256_cmpgt_epi32(v, half), adj));
    return v;
  }
  [[gnu::always_inline]] I get(long i) const {
    if (i + 8 <= na) return pack(a + i);
    if (i >= na) return _mm256_setzero_si256();
    u64 t[8] = {};
    for (long j = i; j < na; ++j) t[j - i] = a[j];
    return pack(t);
  }
};

struct Tables {
  const u32* w[kTopLog + 1];
  const u32* iw[kTopLog + 1];
  u32 q;
};

// Forward level k alone (pairs at distance s = 2^(k-1) >= 8).
template <class Src>
void fwd2(u32* x, long len, int k, const Tables& T, const Prime& P, const Src& src) {
  const long s = 1L << (k - 1);
  const u32* w = T.w[k];
  for (long b = 0; b < len; b += 2 * s)
    for (long j = 0; j < s; j += 8) {
      const I u = src.get(b + j), v = src.get(b + j + s);
      st(x + b + j, red2(add(u, v), P));
      st(x + b + j + s, mulw(add(sub(u, v), P.q2), ld(w + j), ld(w + s + j), P));
    }
}

// Forward levels k and k - 1 (quadruples at distance s = 2^(k-2) >= 8).
template <class Src>
void fwd4(u32* x, long len, int k, const Tables& T, const Prime& P, const Src& src) {
  const long s = 1L << (k - 2), h = 2 * s;  // h: the size of level k's table
  const u32 *w = T.w[k], *v = T.w[k - 1];
  for (long b = 0; b < len; b += 4 * s)
    for (long j = 0; j < s; j += 8) {
      const long o = b + j;
      const I x0 = src.get(o), x1 = src.get(o + s), x2 = src.get(o + 2 * s),
              x3 = src.get(o + 3 * s);
      const I a0 = red2(add(x0, x2), P), a1 = red2(add(x1, x3), P);
      const I a2 = mulw(add(sub(x0, x2), P.q2), ld(w + j), ld(w + h + j), P);
      const I a3 = mulw(add(sub(x1, x3), P.q2), ld(w + s + j), ld(w + h + s + j), P);
      const I v1 = ld(v + j), v2 = ld(v + s + j), v2o = _mm256_srli_epi64(v2, 32);
      st(x + o, red2(add(a0, a1), P));
      st(x + o + s, mulw(add(sub(a0, a1), P.q2), v1, v2, v2o, P));
      st(x + o + 2 * s, red2(add(a2, a3), P));
      st(x + o + 3 * s, mulw(add(sub(a2, a3), P.q2), v1, v2, v2o, P));
    }
}

// Inverse level k alone, and levels k - 1 and k.
void inv2(u32* x, long len, int k, const Tables& T, const Prime& P) {
  const long s = 1L << (k - 1);
  const u32* w = T.iw[k];
  for (long b = 0; b < len; b += 2 * s)
    for (long j = 0; j < s; j += 8) {
      u32* y = x + b + j;
      const I u = ld(y), t = mulw(ld(y + s), ld(w + j), ld(w + s + j), P);
      st(y, red2(add(u, t), P));
      st(y + s, red2(add(sub(u, t), P.q2), P));
    }
}
void inv4(u32* x, long len, int k, const Tables& T, const Prime& P) {
  const long s = 1L << (k - 2), h = 2 * s;
  const u32 *w = T.iw[k], *v = T.iw[k - 1];
  for (long b = 0; b < len; b += 4 * s)
    for (long j = 0; j < s; j += 8) {
      u32* y = x + b + j;
      const I v1 = ld(v + j), v2 = ld(v + s + j), v2o = _mm256_srli_epi64(v2, 32);
      const I x0 = ld(y), x2 = ld(y + 2 * s);
      I t = mulw(ld(y + s), v1, v2, v2o, P);
      const I a0 = red2(add(x0, t), P), a1 = red2(add(sub(x0, t), P.q2), P);
      t = mulw(ld(y + 3 * s), v1, v2, v2o, P);
      const I a2 = red2(add(x2, t), P), a3 = red2(add(sub(x2, t), P.q2), P);
      t = mulw(a2, ld(w + j), ld(w + h + j), P);
      st(y, red2(add(a0, t), P));
      st(y + 2 * s, red2(add(sub(a0, t), P.q2), P));
      t = mulw(a3, ld(w + s + j), ld(w + h + s + j), P);
      st(y + s, red2(add(a1, t), P));
      st(y + 3 * s, red2(add(sub(a1, t), P.q2), P));
    }
}

// The 8 x 8 matrix of rows r to its columns.
inline void transpose(I (&r)[8]) {
  I t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
}

// The last three levels, on eight blocks of eight at a time.
struct Last {
  Prime P;
  I w[4][4], wp[4][4];  // level k, j < 2^(k-1)
  Last(const u32* const* t, u32 q) : P(q) {
    for (int k = 1; k <= 3; ++k)
      for (int j = 0; j < (1 << (k - 1)); ++j) {
        w[k][j] = _mm256_set1_epi32(static_cast<int>(t[k][j]));
        wp[k][j] = _mm256_set1_epi32(static_cast<int>(t[k][(1 << (k - 1)) + j]));
      }
  }
  void fwd(I (&r)[8]) const {
#pragma GCC unroll 4
    for (int k = 3; k >= 1; --k) {
      const int s = 1 << (k - 1);
#pragma GCC unroll 8
      for (int c = 0; c < 8; c += 2 * s)
#pragma GCC unroll 4
        for (int j = 0; j < s; ++j) {
          const I u = r[c + j], v = r[c + j + s], d = add(sub(u, v), P.q2);
          r[c + j] = red2(add(u, v), P);
          r[c + j + s] = j == 0 ? red2(d, P) : mulw(d, w[k][j], wp[k][j], wp[k][j], P);
        }
    }
  }
  void inv(I (&r)[8]) const {
#pragma GCC unroll 4
    for (int k = 1; k <= 3; ++k) {
      const int s = 1 << (k - 1);
#pragma GCC unroll 8
      for (int c = 0; c < 8; c += 2 * s)
#pragma GCC unroll 4
        for (int j = 0; j < s; ++j) {
          const I u = r[c + j];
          const I t = j == 0 ? r[c + j + s] : mulw(r[c + j + s], w[k][j], wp[k][j], wp[k][j], P);
          r[c + j] = red2(add(u, t), P);
          r[c + j + s] = red2(add(sub(u, t), P.q2), P);
        }
    }
  }
};

void fwd_last(u32* x, long len, const Last& F) {
  for (long b = 0; b < len; b += 64) {
    I r[8];
    for (int i = 0; i < 8; ++i) r[i] = ld(x + b + 8 * i);
    transpose(r);
    F.fwd(r);
    for (int i = 0; i < 8; ++i) st(x + b + 8 * i, r[i]);
  }
}
void inv_last(u32* x, long len, const Last& I_) {
  for (long b = 0; b < len; b += 64) {
    I r[8];
    for (int i = 0; i < 8; ++i) r[i] = ld(x + b + 8 * i);
    I_.inv(r);
    transpose(r);
    for (int i = 0; i < 8; ++i) st(x + b + 8 * i, r[i]);
  }
}

// Leaf blocks: 2^12 words, 16 KiB an operand.
constexpr int kLeaf32 = 12;

template <class Src>
void fwd_upper(u32* x, int K, const Tables& T, const Prime& P, const Src& src) {
  const long len = 1L << K;
  int k = K;
  if ((K - 3) & 1) {
    fwd2(x, len, k, T, P, src);
    k -= 1;
  } else {
    fwd4(x, len, k, T, P, src);
    k -= 2;
  }
  for (; k >= 5; k -= 2) fwd4(x, len, k, T, P, InPlace32{x});
}
void inv_upper(u32* x, int K, const Tables& T, const Prime& P) {
  const long len = 1L << K;
  int k = 4;
  if ((K - 3) & 1) {
    inv2(x, len, k, T, P);
    k += 1;
  }
  for (; k < K; k += 2) inv4(x, len, k + 1, T, P);
}

struct Conv {
  const Tables& T;
  Prime P;
  Last F, IL;
  I qn, s, sp;
  bool square;
  Conv(const Tables& T_, int K, bool sq)
      : T(T_), P(T_.q), F(T_.w, T_.q), IL(T_.iw, T_.q), square(sq) {
    const u32 q = T.q;
    u32 inv = 1;  // q^-1 mod 2^32 by Newton's steps
    for (int i = 0; i < 5; ++i) inv *= 2 - q * inv;
    qn = _mm256_set1_epi32(static_cast<int>(0u - inv));
    // N^-1 2^32 mod q
    const u32 S = static_cast<u32>(
        (static_cast<u64>(pow_mod(pow_mod(2, static_cast<u64>(K), q), q - 2, q)) << 32) % q);
    s = _mm256_set1_epi32(static_cast<int>(S));
    sp = _mm256_set1_epi32(static_cast<int>(shoup(S, q)));
  }
  template <class SA, class SB>
  void run(u32* x, u32* y, int K, const SA& sa, const SB& sb) const {
    const long len = 1L << K;
    if (K > kLeaf32) {
      const bool two = (K - kLeaf32) & 1;
      if (two) {
        fwd2(x, len, K, T, P, sa);
        if (!square) fwd2(y, len, K, T, P, sb);
      } else {
        fwd4(x, len, K, T, P, sa);
        if (!square) fwd4(y, len, K, T, P, sb);
      }
      const int d = two ? 1 : 2;
      const long m = len >> d;
      for (long i = 0; i < len; i += m) {
        u32* const yi = square ? y : y + i;  // y is null for a square
        run(x + i, yi, K - d, InPlace32{x + i}, InPlace32{yi});
      }
      if (two)
        inv2(x, len, K, T, P);
      else
        inv4(x, len, K, T, P);
      return;
    }
    fwd_upper(x, K, T, P, sa);
    fwd_last(x, len, F);
    if (!square) {
      fwd_upper(y, K, T, P, sb);
      fwd_last(y, len, F);
    }
    const u32* z = square ? x : y;
    for (long i = 0; i < len; i += 8) {
      const I a = ld(x + i);
      st(x + i, mulw(mont(a, ld(z + i), qn, P), s, sp, sp, P));
    }
    inv_last(x, len, IL);
    inv_upper(x, K, T, P);
  }
};

// A residue from [0, 2q) into [0, q), plus h (below q) where centred.
template <bool Centred>
inline I residue(const u32* r, const Prime& P, I h) {
  const I y = red1(ld(r), P);
  if constexpr (Centred) return red1(add(y, h), P);
  return y;
}

bool tables(Tables& T, int i, int K) {
  T.q = kQ[i];
  for (int k = 1; k <= K; ++k) {
    T.w[k] = roots(i, k, false);
    T.iw[k] = roots(i, k, true);
    if (T.w[k] == nullptr || T.iw[k] == nullptr) return false;
  }
  return true;
}

// How the product of a shorter operand of `terms` coefficients at transform
// length 2^K is held on these transforms: by k = 2 or 3 primes (0: not on
// them), the operands centred or not, as in form_for: K from 6 to the limit
// of the count (ntt/tuning.hpp), the coefficients (below terms (p - 1)^2)
// below q0 q1 (q0 q1 q2), or centred (p odd) within half of it, and where
// the double-precision transforms need two primes or more.
Form takes(long terms, u64 p, int K, const Form& F) {
  if (K < 6 || p >= (u64{1} << 30) || F.k < 2) return Form{0, false};
  const u128 m = p - 1, b = m * m * static_cast<u128>(terms);
  const u128 q01 = static_cast<u128>(kQ[0]) * kQ[1], q012 = q01 * kQ[2];
  const bool odd = p & 1;
  if (K <= kWords32MaxLog2) {
    if (b < q01) return Form{2, false};
    if (odd && b <= 2 * (q01 - 1)) return Form{2, true};
  }
  if (K <= kWords32MaxLog3) {
    if (b < q012) return Form{3, false};
    if (odd && b <= 2 * (q012 - 1)) return Form{3, true};
  }
  return Form{0, false};
}

// c[0 .. nc - 1] = coefficients lo .. lo + nc - 1 of a b mod p, as product(),
// on k primes. The digits of each coefficient: x1 = r0,
// x2 = (r1 - r0) / q0 mod q1, x3 = ((r2 - r0) / q0 - x2) / q1 mod q2, and
// x1 + x2 (q0 mod p) + x3 (q0 q1 mod p) in doubles modulo p. Centred, each
// residue first gets (Q - 1) / 2 mod q_i = (q_i - 1) / 2 (Q the primes'
// product), and the sum (Q - 1) / 2 mod p less.
template <int k, bool Centred>
bool product(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb, field::Mod M,
             bool square, int K) {
  const long N = 1L << K;
  Tables T[k];
  for (int i = 0; i < k; ++i)
    if (!tables(T[i], i, K)) return false;
  const int count = k + (square ? 0 : 1);
  const Lease l =
      lease_block(static_cast<std::size_t>(N) * static_cast<std::size_t>(count) * 4 + 64);
  if (l.p == nullptr) return false;
  u32* x[4];
  for (int i = 0; i < count; ++i) x[i] = static_cast<u32*>(l.p) + i * N;
  u32* y = square ? nullptr : x[k];
  for (int i = 0; i < k; ++i) {
    const Conv C(T[i], K, square);
    C.run(x[i], y, K, Words32<Centred>(a, na, M.p, kQ[i]), Words32<Centred>(b, nb, M.p, kQ[i]));
  }
  const Prime P0(kQ[0]), P1(kQ[1]), P2(kQ[2]);
  const auto inv_of = [](u64 v, u32 q) { return pow_mod(v, q - 2, q); };
  const u32 i01 = inv_of(kQ[0], kQ[1]), i02 = inv_of(kQ[0], kQ[2]), i12 = inv_of(kQ[1], kQ[2]);
  const I w01 = bc(i01), p01 = bc(shoup(i01, kQ[1])), w02 = bc(i02), p02 = bc(shoup(i02, kQ[2])),
          w12 = bc(i12), p12 = bc(shoup(i12, kQ[2]));
  const Ar<VB> A(static_cast<double>(M.p));
  const auto c1 = VB::set1(centred(kQ[0] % M.p, M.p));
  const auto c2 = VB::set1(centred(static_cast<u64>(static_cast<u128>(kQ[0]) * kQ[1] % M.p), M.p));
  auto c0 = VB::set1(0.0);
  I h0 = bc(0), h1 = bc(0), h2 = bc(0);
  if constexpr (Centred) {
    u128 Q = 1;
    for (int i = 0; i < k; ++i) Q = Q * (kQ[i] % M.p) % M.p;
    const u128 D = (Q + M.p - 1) % M.p * ((M.p + 1) / 2) % M.p;  // (Q - 1) / 2 mod p
    c0 = VB::set1(centred(static_cast<u64>((M.p - D) % M.p), M.p));
    h0 = bc((kQ[0] - 1) / 2);
    h1 = bc((kQ[1] - 1) / 2);
    h2 = bc((kQ[2] - 1) / 2);
  }
  const u32 *r0 = x[0] + lo, *r1 = x[1] + lo, *r2 = k > 2 ? x[2] + lo : nullptr;
  for (long i = 0; i < nc; i += 8) {
    const I y0 = residue<Centred>(r0 + i, P0, h0);
    const I y1 = residue<Centred>(r1 + i, P1, h1);
    const I d1 = red1(mulw(add(sub(y1, y0), P1.q), w01, p01, p01, P1), P1);
    I d2 = d1;
    if constexpr (k > 2) {
      const I y2 = residue<Centred>(r2 + i, P2, h2);
      const I t = red1(mulw(add(sub(y2, y0), P2.q), w02, p02, p02, P2), P2);
      d2 = red1(mulw(add(sub(t, d1), P2.q), w12, p12, p12, P2), P2);
    }
    alignas(32) u64 t[8];
    for (int h = 0; h < 2; ++h) {
      // The digits below 2^30 and |c| <= p/2: each product splits exactly
      // (|l| <= 2^6), and its remainder is within p/2 + 2^7.
      auto s = VB::add(VB::add(half_to_double(y0, h), c0), A.mul(half_to_double(d1, h), c1));
      if constexpr (k > 2) s = VB::add(s, A.mul(half_to_double(d2, h), c2));
      VB::store_word(reinterpret_cast<double*>(nc - i >= 8 ? c + i + 4 * h : t + 4 * h),
                     A.canon(s));
    }
    if (nc - i < 8) std::memcpy(c + i, t, static_cast<std::size_t>(nc - i) * 8);
  }
  return_block(l);
  return true;
}

}  // namespace w32

}  // namespace

bool product_avx2(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                  field::Mod M, bool square) {
  const long terms = na < nb ? na : nb;
  const Shape S = shape_for(na + nb - 1);
  // A length 3 * 2^K takes the word transforms at 2^(K + 2) (ntt/tuning.hpp).
  const int K = S.three ? S.K + 2 : S.K;
  const Form W = w32::takes(terms, M.p, K, form_for(terms, M.p, kFpPrimes, true));
  if (W.k == 2 && (!S.three || kWords32Shape3Two))
    return W.centred ? w32::product<2, true>(c, lo, nc, a, na, b, nb, M, square, K)
                     : w32::product<2, false>(c, lo, nc, a, na, b, nb, M, square, K);
  if (W.k == 3 && (!S.three || kWords32Shape3Three))
    return W.centred ? w32::product<3, true>(c, lo, nc, a, na, b, nb, M, square, K)
                     : w32::product<3, false>(c, lo, nc, a, na, b, nb, M, square, K);
  return product(c, lo, nc, a, na, b, nb, M, square);
}

bool transform_avx2(void* y, const u64* b, long nb, Shape S, Form F, u64 p) {
  return transform(static_cast<double*>(y), b, nb, S, F, p);
}

bool cyclic_avx2(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S, Form F,
                 field::Mod M) {
  return cyclic(c, lo, nc, a, na, static_cast<const double*>(y), S, F, M);
}

}  // namespace gcd6::ntt

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
