// The double-precision transforms, written once for any vector width and
// compiled per instruction set: avx2.cpp and avx512.cpp include this file
// inside an anonymous namespace, after the target pragma, with the vector
// type VB in scope (load, store, arithmetic, the fused products, rounding,
// transpose of VB::L rows, and the word conversions).
//
// Arithmetic modulo a prime q < 2^50 on doubles (van der Hoeven, Lecerf and
// Quintin): a value is an integer held exactly, in a centred range. The
// product a b splits exactly as h + l, h = fl(a b) and l = fma(a, b, -h);
// with c = round(h / q) from the precomputed 1/q, fma(-c, q, h) is exact, and
// r = fma(-c, q, h) + l is congruent to a b. Write u = 2^-53 and (1 + e) / q
// for the double nearest 1/q. For |a b| <= K q^2 (K <= 8): the rounded
// h (1 + e) / q is within |h| (|e| + u) (1 + u) / q of h / q, so c is within
// 1/2 + K q (|e| + u) (1 + 2u) of h / q, and |l| <= u |h|, so
//   |r| <= (1/2 + C K) q,  C = q (|e| + 2u) (1 + 2u).
// Any q < 2^50 has q u, q |e| < 1/8 and so C < 3/8; the three transform
// primes have |e| = 0.554, 0.253 and 0.482 u, and C = 0.3192, 0.2816 and
// 0.3103 (C <= 0.32 below). A sum |x| <= 2^53 is reduced to
// |r| <= q/2 + 0.2 |x| / q <= q/2 + 2 by the same rounding.
// Invariants: forward values have |x| <= 2.0001 q (the closing argument is at
// bfly_fwd), inverse values |x| < 1.1 q; twiddles have |w| <= q/2 + 1. Each
// comment below gives the K of its product.
//
// Layout: the forward transform is a decimation in frequency, natural order
// in and bit-reversed order out; the inverse is the decimation in time that
// undoes it, so no reordering pass is needed. A length 3 * 2^k begins with
// one radix-3 step. Above kLeafLog the radix-4 steps recurse depth first, so
// that everything below runs in a block that fits in the first-level cache.

template <class V>
struct Ar {
  using T = typename V::T;
  T p, pinv;
  explicit Ar(double q) : p(V::set1(q)), pinv(V::set1(1.0 / q)) {}
  // |x| <= 2^53: a value congruent to x with |r| <= q/2 + 2.
  T red(T x) const { return V::fnmadd(V::round(V::mul(x, pinv)), p, x); }
  // |a b| <= K q^2: a value congruent to a b with |r| <= (1/2 + 3K/8) q.
  T mul(T a, T b) const {
    // Without fused products (V::kFused false) the vector type forms the same
    // r from split products.
    if constexpr (requires { V::kFused; })
      if constexpr (!V::kFused) return V::mul_mod(a, b, p, pinv);
    const T h = V::mul(a, b);
    const T l = V::fmsub(a, b, h);
    return V::add(V::fnmadd(V::round(V::mul(h, pinv)), p, h), l);
  }
  // The canonical residue in [0, q).
  T canon(T x) const { return V::add_if_negative(red(x), p); }
};

// Where a pass reads its input: the array it writes (InPlace), or the words
// a[0 .. na - 1] reduced on the fly, zeros above (Words), so that the first
// pass of a transform also loads its operand.
template <class V>
struct InPlace {
  const double* x;
  typename V::T get(long i) const { return V::load(x + i); }
  static bool zero_from(long) { return false; }
};

// Forward radix-2 step at level k (pairs at distance s = 2^(k-1)) on blocks
// of 2s in x[0 .. len - 1].
template <class V>
void fwd2(double* x, long len, int k, const double* w, double q) {
  const Ar<V> A(q);
  const long s = 1L << (k - 1);
  for (long b = 0; b < len; b += 2 * s)
    for (long j = 0; j < s; j += V::L) {
      double* y = x + b + j;
      const auto u = V::load(y), v = V::load(y + s);
      V::store(y, A.red(V::add(u, v)));
      V::store(y + s, A.mul(V::sub(u, v), V::load(w + j)));  // K 2: 1.14 q
    }
}

// The twiddles of levels k and k - 1 at j < s = 2^(k-2): W_k^j, W_k^(j+s) and
// W_{k-1}^j, from w[k] and w[k - 1] (forward or inverse tables). Above
// kFpTableLog the tables of a level hold only their first B = 2^kFpPrefixLog
// entries, and W_k^j = W_{k-P}^(j / B) W_k^(j mod B) (P = kFpPrefixLog) is
// formed from the table of level k - P: a product and a reduction a twiddle
// (|w| <= q/2 + 1), where a full table would cost a stream from memory.
template <class V>
struct Twiddles {
  using T = typename V::T;
  const double *wk, *wk1, *hk = nullptr, *hk1 = nullptr;
  long s, block;
  bool big;
  Twiddles(const double* const* w, int k)
      : wk(w[k]), wk1(w[k - 1]), s(1L << (k - 2)), block(s), big(k > kFpTableLog) {
    if (big) {
      hk = w[k - kFpPrefixLog];
      hk1 = w[k - 1 - kFpPrefixLog];
      block = 1L << kFpPrefixLog;
    }
  }
  // The factors of the block from j0 (a multiple of block).
  struct High {
    T h1, h2, h3;
  };
  High high(long j0) const {
    if (!big) return High{};
    return High{V::set1(hk[j0 >> kFpPrefixLog]), V::set1(hk[(j0 + s) >> kFpPrefixLog]),
                V::set1(hk1[j0 >> kFpPrefixLog])};
  }
  template <bool Big>
  void get(long j, const High& H, const Ar<V>& A, T& w1, T& w2, T& w3) const {
    if constexpr (!Big) {
      w1 = V::load(wk + j);
      w2 = V::load(wk + j + s);
      w3 = V::load(wk1 + j);
    } else {
      const long l = j & (block - 1);
      const T a = V::load(wk + l), c = V::load(wk1 + l);
      w1 = A.red(A.mul(H.h1, a));  // K 0.25, then q/2 + 1
      w2 = A.red(A.mul(H.h2, a));
      w3 = A.red(A.mul(H.h3, c));
    }
  }
};

// The forward radix-4 butterfly on registers, x_i at distance s: levels k
// (twiddles w1, w2) and k - 1 (w3). Inputs |x| <= B q (B >= 0.3) give
// outputs |x| <= max(q/2 + 2, (1/2 + 2 C B) q) <= (1/2 + 0.64 B) q (x1's
// product, K = 2B, bounds them all), so the bound closes on itself: the
// sources give B <= 1.00002 (centred words: x mod q, |x| <= q/2 + 2.2 10^10
// from the product of the top bits, K = 2^36 / q, less p mod q, |p mod q| <=
// q/2, for a word above (p - 1) / 2; uncentred ones 0.50002), a
// pass of bfly_fwd_half at most doubles that (2.00004), and each pass of
// this butterfly takes B to 1/2 + 0.64 B: 1.78 after a half pass, then down
// to the fixed point 1/(2 - 4C), 1.39 (1.15 and 1.32 for the other primes).
// So B <= 2.00004 everywhere, and the sums a0 +- a1, at most 4 B q <=
// 8.0002 q, are exact: each prime is at least 5.5 10^10 below 2^50, so
// 2^53 >= 8.0004 q. (By the general C = 3/8 the fixed point is 2 and the
// sums stay below 8.0002 q as well.) From reduced inputs (B = 0.5 + 2/q)
// those sums stay below 2.1 q.
template <class V>
inline void bfly_fwd(const Ar<V>& A, typename V::T& x0, typename V::T& x1, typename V::T& x2,
                     typename V::T& x3, typename V::T w1, typename V::T w2, typename V::T w3) {
  const auto a0 = V::add(x0, x2), a1 = V::add(x1, x3);                        // 2B q
  const auto a2 = A.mul(V::sub(x0, x2), w1), a3 = A.mul(V::sub(x1, x3), w2);  // K B: 1.14 q
  x0 = A.red(V::add(a0, a1));                                                 // 4B q <= 8.0002 q
  x1 = A.mul(V::sub(a0, a1), w3);  // K 2B: (1/2 + 0.64 B) q <= 1.78 q
  // A vector type whose products are reduced (V::kReduced, ntt/v2e.hpp:
  // |r| <= q/2 + 1.4) leaves this sum of two as it is, below 1.1 q.
  if constexpr (requires { V::kReduced; })
    x2 = V::add(a2, a3);
  else
    x2 = A.red(V::add(a2, a3));
  x3 = A.mul(V::sub(a2, a3), w3);  // K 1.14: 0.87 q
}
// The same with x2 = x3 = 0 (the source zero from 2s on) and x0, x1 straight
// from the source (|x| <= 1.00002 q): the sums need no reduction, every
// output below 2.00004 q (x0 + x1; the others below 1.33 q).
template <class V>
inline void bfly_fwd_half(const Ar<V>& A, typename V::T& x0, typename V::T& x1, typename V::T& x2,
                          typename V::T& x3, typename V::T w1, typename V::T w2, typename V::T w3) {
  const auto a2 = A.mul(x0, w1), a3 = A.mul(x1, w2);  // K 0.5: 0.66 q
  const auto d = V::sub(x0, x1);
  x0 = V::add(x0, x1);
  x1 = A.mul(d, w3);  // K 1: 0.82 q
  x2 = V::add(a2, a3);
  x3 = A.mul(V::sub(a2, a3), w3);  // K 0.66: 0.71 q
}

// Forward levels k and k - 1 in one pass: quadruples at distance s = 2^(k-2).
// Half: the source is zero from 2s on (an operand of at most half the
// length), so x2 = x3 = 0 and, the source being read as it is
// (|x| <= 1.00002 q), the sums need no reduction: every output below
// 2.00004 q (bfly_fwd_half).
template <class V, bool Big, bool Half, class Src>
void fwd4_at(double* x, long len, int k, const Twiddles<V>& W, double q, const Src& src) {
  const Ar<V> A(q);
  const long s = 1L << (k - 2);
  for (long b = 0; b < len; b += 4 * s)
    for (long j0 = 0; j0 < s; j0 += W.block) {
      const auto H = W.high(j0);
      for (long j = j0; j < j0 + W.block; j += V::L) {
        double* y = x + b + j;
        const long o = b + j;
        typename V::T w1, w2, w3;
        W.template get<Big>(j, H, A, w1, w2, w3);
        typename V::T x0 = src.get(o), x1 = src.get(o + s), x2, x3;
        if constexpr (Half) {
          bfly_fwd_half(A, x0, x1, x2, x3, w1, w2, w3);
        } else {
          x2 = src.get(o + 2 * s);
          x3 = src.get(o + 3 * s);
          bfly_fwd(A, x0, x1, x2, x3, w1, w2, w3);
        }
        V::store(y, x0);
        V::store(y + s, x1);
        V::store(y + 2 * s, x2);
        V::store(y + 3 * s, x3);
      }
    }
}

template <class V, class Src = InPlace<V>>
void fwd4(double* x, long len, int k, const double* const* w, double q, const Src& src) {
  const Twiddles<V> W(w, k);
  const bool half = len == 1L << k && src.zero_from(len / 2);
  if (W.big)
    half ? fwd4_at<V, true, true>(x, len, k, W, q, src)
         : fwd4_at<V, true, false>(x, len, k, W, q, src);
  else if (half)
    fwd4_at<V, false, true>(x, len, k, W, q, src);
  else
    fwd4_at<V, false, false>(x, len, k, W, q, src);
}

// Inverse radix-2 step at level k.
template <class V>
void inv2(double* x, long len, int k, const double* w, double q) {
  const Ar<V> A(q);
  const long s = 1L << (k - 1);
  for (long b = 0; b < len; b += 2 * s)
    for (long j = 0; j < s; j += V::L) {
      double* y = x + b + j;
      const auto u = V::load(y), t = A.mul(V::load(y + s), V::load(w + j));  // K 0.55
      V::store(y, A.red(V::add(u, t)));
      V::store(y + s, A.red(V::sub(u, t)));
    }
}

// Inverse levels k - 1 and k in one pass. Without Reduce the outputs are left
// as they come: inputs |x| <= B give |y| <= 1.41 B + 1.1 (B = 0.5: 1.8 q,
// B = 1.8: 3.63 q), and a reducing pass takes inputs up to 3.63 q (its sums
// below 6.3 q), so two passes in three may skip the reductions (inv_upper).
template <class V, bool Big, bool Reduce = true>
void inv4_at(double* x, long len, int k, const Twiddles<V>& W, double q) {
  const Ar<V> A(q);
  const long s = 1L << (k - 2);
  for (long b = 0; b < len; b += 4 * s)
    for (long j0 = 0; j0 < s; j0 += W.block) {
      const auto H = W.high(j0);
      for (long j = j0; j < j0 + W.block; j += V::L) {
        double* y = x + b + j;
        const auto x0 = V::load(y), x1 = V::load(y + s), x2 = V::load(y + 2 * s),
                   x3 = V::load(y + 3 * s);
        typename V::T w1, w2, w3;
        W.template get<Big>(j, H, A, w1, w2, w3);
        auto t = A.mul(x1, w3);                             // K 0.55: 0.71 q
        const auto a0 = V::add(x0, t), a1 = V::sub(x0, t);  // 1.81 q
        t = A.mul(x3, w3);
        const auto a2 = V::add(x2, t), a3 = V::sub(x2, t);
        t = A.mul(a2, w1);  // K 0.91
        if constexpr (!Reduce) {
          V::store(y, V::add(a0, t));
          V::store(y + 2 * s, V::sub(a0, t));
          t = A.mul(a3, w2);
          V::store(y + s, V::add(a1, t));
          V::store(y + 3 * s, V::sub(a1, t));
          continue;
        }
        V::store(y, A.red(V::add(a0, t)));
        V::store(y + 2 * s, A.red(V::sub(a0, t)));
        t = A.mul(a3, w2);
        V::store(y + s, A.red(V::add(a1, t)));
        V::store(y + 3 * s, A.red(V::sub(a1, t)));
      }
    }
}

template <class V, bool Reduce = true>
void inv4(double* x, long len, int k, const double* const* w, double q) {
  const Twiddles<V> W(w, k);
  if (W.big)
    inv4_at<V, true, Reduce>(x, len, k, W, q);
  else
    inv4_at<V, false, Reduce>(x, len, k, W, q);
}

// The last log2(L) levels (blocks of L = V::L) on L blocks at a time,
// transposed so that each vector holds one position of L blocks.
template <class V>
struct Last {
  using T = typename V::T;
  static constexpr int L = V::L;
  static constexpr int LG = L == 8 ? 3 : L == 4 ? 2 : 1;
  Ar<V> A;
  T tw[LG + 1][L / 2];
  Last(const double* const* w, double q) : A(q) {
    for (int k = 1; k <= LG; ++k)
      for (int j = 0; j < (1 << (k - 1)); ++j) tw[k][j] = V::set1(w[k][j]);
  }
  // The forward levels on the rows r (transposed), w the forward tables.
  void fwd(T (&r)[L]) const {
#pragma GCC unroll 8
    for (int k = LG; k >= 1; --k) {
      const int s = 1 << (k - 1);
#pragma GCC unroll 8
      for (int c = 0; c < L; c += 2 * s)
#pragma GCC unroll 8
        for (int j = 0; j < s; ++j) {
          const auto u = r[c + j], v = r[c + j + s];  // 2.00004 q
          r[c + j] = A.red(V::add(u, v));
          // At the top level the difference at j = 0 (below 4.0001 q) is left
          // for the next level, which reduces both its outputs there (below
          // 5.2 q).
          // (With one level, LG = 1, there is no next level: reduced.)
          r[c + j + s] = j != 0              ? A.mul(V::sub(u, v), tw[k][j])  // K 2: 1.14 q
                         : k == LG && LG > 1 ? V::sub(u, v)
                                             : A.red(V::sub(u, v));
        }
    }
  }
  // The inverse levels, w the inverse tables. The inputs (the pointwise
  // products) are below 1.03 q: the first level's sums and differences
  // (below 2.1 q) go unreduced to the second, which reduces every output.
  void inv(T (&r)[L]) const {
#pragma GCC unroll 8
    for (int k = 1; k <= LG; ++k) {
      const int s = 1 << (k - 1);
#pragma GCC unroll 8
      for (int c = 0; c < L; c += 2 * s)
#pragma GCC unroll 8
        for (int j = 0; j < s; ++j) {
          const auto u = r[c + j];
          const auto t = j == 0 ? r[c + j + s] : A.mul(r[c + j + s], tw[k][j]);  // K 0.55
          // (With one level, LG = 1, its outputs are reduced.)
          r[c + j] = k == 1 && LG > 1 ? V::add(u, t) : A.red(V::add(u, t));
          r[c + j + s] = k == 1 && LG > 1 ? V::sub(u, t) : A.red(V::sub(u, t));
        }
    }
  }
  static void load(T (&r)[L], const double* x) {
#pragma GCC unroll 8
    for (int i = 0; i < L; ++i) r[i] = V::load(x + i * L);
    V::transpose(r);
  }
  static void store(double* x, T (&r)[L]) {
    V::transpose(r);
#pragma GCC unroll 8
    for (int i = 0; i < L; ++i) V::store(x + i * L, r[i]);
  }
};

template <class V>
void fwd_last(double* x, long len, const double* const* w, double q) {
  const Last<V> F(w, q);
  for (long b = 0; b < len; b += V::L * V::L) {
    typename V::T r[V::L];
    F.load(r, x + b);
    F.fwd(r);
    F.store(x + b, r);
  }
}

// The tables one prime needs for lengths up to 3 * 2^K: w[k] and iw[k] the
// levels 1..K (above kFpTableLog, their first 2^kFpPrefixLog entries: see
// Twiddles), w3 and iw3 the radix-3 step at 3 * 2^K (when used; above
// kFpTableLog their prefixes, and w3h, iw3h the radix-3 tables at
// K - kFpPrefixLog, else null), om3 and iom3 the cube roots of unity of the
// three-point transform.
struct Plan {
  double q;
  const double* w[kMaxLog + 1];
  const double* iw[kMaxLog + 1];
  const double* w3;
  const double* iw3;
  const double* w3h;
  const double* iw3h;
  double om3, iom3;
};

// W_{3M}^i at i (a multiple of L), from the table w or from its prefix w and
// the table wh of W_{3M / B}, B = 2^kFpPrefixLog, as in Twiddles.
inline VB::T twiddle3(const double* w, const double* wh, long i, const Ar<VB>& A) {
  if (wh == nullptr) return VB::load(w + i);
  const long l = i & ((1L << kFpPrefixLog) - 1);
  return A.red(A.mul(VB::set1(wh[i >> kFpPrefixLog]), VB::load(w + l)));  // K 0.25
}

// Leaf blocks: 2^12 doubles, 32 KiB, inside the first-level cache.
constexpr int kLeafLog = 12;

// log2 of the vector width: the levels that fwd_last does.
constexpr int kLastLog = VB::L == 8 ? 3 : VB::L == 4 ? 2 : 1;
static_assert(VB::L == 2 || VB::L == 4 || VB::L == 8);

// The levels K .. kLastLog + 1 of a leaf, K <= kLeafLog, forward and inverse.
// The first pass reads the source (K >= kLastLog + 2).
template <class Src = InPlace<VB>>
void fwd_upper(double* x, int K, const Plan& P, const Src& src) {
  const long len = 1L << K;
  fwd4<VB>(x, len, K, P.w, P.q, src);
  int k = K - 2;
  for (; k >= kLastLog + 2; k -= 2) fwd4<VB>(x, len, k, P.w, P.q, InPlace<VB>{x});
  if (k == kLastLog + 1) fwd2<VB>(x, len, k, P.w[k], P.q);
}

// The inverse passes from the leaf's up to the last radix-4 pass above it
// (`after` of them follow the leaf's) make one sequence: from reduced values
// (|x| <= 0.5 q + 1), at most two passes in a row unreduced, and the last
// one reducing (every third from the end).
inline bool reducing(int from_end) { return from_end % 3 == 1; }

void inv_upper(double* x, int K, const Plan& P, int after) {
  const long len = 1L << K;
  int k = kLastLog;
  if ((K - k) & 1) {
    ++k;
    inv2<VB>(x, len, k, P.iw[k], P.q);
  }
  for (int left = (K - k) / 2; left > 0; --left, k += 2)
    if (reducing(left + after))
      inv4<VB, true>(x, len, k + 2, P.iw, P.q);
    else
      inv4<VB, false>(x, len, k + 2, P.iw, P.q);
}

// The last levels of the inverse, for the unfused sweep (kFuseLast false).
[[maybe_unused]] void inv_last(double* x, long len, const Plan& P) {
  const Last<VB> I(P.iw, P.q);
  for (long b = 0; b < len; b += VB::L * VB::L) {
    typename VB::T r[VB::L];
    I.load(r, x + b);
    I.inv(r);
    I.store(x + b, r);
  }
}

// Forward transform of x[0 .. 2^K - 1], K >= 2 kLastLog.
void fwd_pow2(double* x, int K, const Plan& P) {
  const long len = 1L << K;
  if (K > kLeafLog) {
    fwd4<VB>(x, len, K, P.w, P.q, InPlace<VB>{x});
    for (int i = 0; i < 4; ++i) fwd_pow2(x + i * (len >> 2), K - 2, P);
    return;
  }
  fwd_upper(x, K, P, InPlace<VB>{x});
  fwd_last<VB>(x, len, P.w, P.q);
}

// The radix-3 step of a length 3M, M = 2^K: (x_i, x_{i+M}, x_{i+2M}) to their
// three-point transform, the j-th output times W_{3M}^{ij}.
// Half: the source is zero from 2M on (x_{i+2M} = 0) and its words below
// 1.00002 q: the sums need no reduction, y0 below 2.00004 q (within the
// forward bound 2.0001 q), y1 below 1.66 q and y2 below 2.66 q before their
// twiddles.
template <bool Half, class Src>
void fwd3_at(double* x, long M, const double* w, const double* wh, double w3, double q,
             const Src& src) {
  const Ar<VB> A(q);
  const auto om = VB::set1(w3);
  for (long i = 0; i < M; i += VB::L) {
    const auto x0 = src.get(i), x1 = src.get(i + M);
    typename VB::T y0, y1, y2;
    if constexpr (Half) {
      const auto m = A.mul(x1, om);  // K 0.5: 0.66 q
      y0 = VB::add(x0, x1);
      y1 = VB::add(x0, m);
      y2 = VB::sub(VB::sub(x0, x1), m);
    } else {
      const auto x2 = src.get(i + 2 * M);
      const auto m = A.mul(VB::sub(x1, x2), om);  // K 1
      y0 = A.red(VB::add(VB::add(x0, x1), x2));
      y1 = A.red(VB::add(VB::sub(x0, x2), m));
      y2 = A.red(VB::sub(VB::sub(x0, x1), m));
    }
    const auto t = twiddle3(w, wh, i, A), t2 = A.mul(t, t);
    VB::store(x + i, y0);
    VB::store(x + i + M, A.mul(y1, t));       // K 0.83 (0.25 without Half)
    VB::store(x + i + 2 * M, A.mul(y2, t2));  // K 1.55 (0.45)
  }
}

template <class Src = InPlace<VB>>
void fwd3(double* x, long M, const double* w, const double* wh, double w3, double q,
          const Src& src) {
  if (src.zero_from(2 * M))
    fwd3_at<true>(x, M, w, wh, w3, q, src);
  else
    fwd3_at<false>(x, M, w, wh, w3, q, src);
}

void inv3(double* x, long M, const double* iw, const double* iwh, double iw3, double q) {
  const Ar<VB> A(q);
  const auto om = VB::set1(iw3);
  for (long i = 0; i < M; i += VB::L) {
    const auto t = twiddle3(iw, iwh, i, A), t2 = A.mul(t, t);
    const auto y0 = VB::load(x + i);
    const auto z1 = A.mul(VB::load(x + i + M), t);       // K 0.55
    const auto z2 = A.mul(VB::load(x + i + 2 * M), t2);  // K 0.99
    const auto m = A.mul(VB::sub(z1, z2), om);           // K 0.93
    VB::store(x + i, A.red(VB::add(VB::add(y0, z1), z2)));
    VB::store(x + i + M, A.red(VB::add(VB::sub(y0, z2), m)));
    VB::store(x + i + 2 * M, A.red(VB::sub(VB::sub(y0, z1), m)));
  }
}

void forward(double* x, Shape S, const Plan& P) {
  if (!S.three) return fwd_pow2(x, S.K, P);
  const long M = 1L << S.K;
  fwd3(x, M, P.w3, P.w3h, P.om3, P.q, InPlace<VB>{x});
  for (int i = 0; i < 3; ++i) fwd_pow2(x + i * M, S.K, P);
}

// The words a[0 .. na - 1] modulo q, zeros above, as a source of passes:
// a = hi 2^26 + lo with hi < 2^37, and hi (2^26 mod q) + lo. Centred (p odd),
// a word above (p - 1) / 2 stands for a - p: p mod q is taken off it.
template <bool Centred>
struct Words {
  const u64* a;
  long na;
  Ar<VB> A;
  typename VB::T c, pq;
  u64 half;
  Words(const u64* a_, long na_, double q, double c26, u64 p, double pmodq)
      : a(a_), na(na_), A(q), c(VB::set1(c26)), pq(VB::set1(pmodq)), half((p - 1) / 2) {}
  [[gnu::always_inline]] typename VB::T value(const u64* w) const {
    typename VB::T hi, lo;
    VB::split26(w, hi, lo);
    const auto x = VB::add(A.mul(hi, c), lo);  // |x| <= 0.51 q
    if constexpr (Centred) return VB::sub(x, VB::above(w, half, pq));
    return x;
  }
  bool zero_from(long i) const { return i >= na; }
  // Inlined always: the first pass of every transform loads through it, and
  // the many instantiations of the passes over memory would otherwise push
  // it out of line (3 % of a product of 256 .. 2^20 coefficients).
  [[gnu::always_inline]] typename VB::T get(long i) const {
    if (i + VB::L <= na) return value(a + i);
    if (i >= na) return VB::set1(0.0);
    u64 t[VB::L] = {};
    for (long j = i; j < na; ++j) t[j - i] = a[j];
    return value(t);
  }
};

// x[0 .. len - 1] from its source: nothing to do in place.
inline void fill(double*, long, const InPlace<VB>&) {}
template <bool C>
void fill(double* x, long len, const Words<C>& w) {
  for (long i = 0; i < len; i += VB::L) VB::store(x + i, w.get(i));
}

// The cyclic convolution of x and y, both of length 2^K, into x, times s:
// forward transforms, pointwise product and inverse, block by block, so that
// each block of the two operands is transformed, multiplied and transformed
// back while it is in cache, rather than each step passing over the whole
// arrays. kMul transforms both (y is clobbered); kSqr squares x (y unused);
// kPre takes y already transformed (forward()), and only reads it. The first
// pass reads the operands from their sources. Radix 4 below 2^kRadix16MinLog:
// passes of radix 16 over the arrays beyond the second-level cache (four
// levels per pass over memory) took 1.05 .. 1.22 of this time at 2^17 .. 2^20
// on both paths (builds side by side, interleaved, medians of 11, core 2);
// from 2^21 on, where the arrays stream from memory, the top passes are of
// radix 16 (fwd16, ntt/tuning.hpp).
enum Mode { kMul, kSqr, kPre };

// Whether the last levels and the pointwise product share one pass in
// registers (ntt/tuning.hpp).
constexpr bool kFuseLast = VB::L == 8   ? kFuseLastAvx512
                           : VB::L == 4 ? kFuseLastAvx2
                                        : kFuseLastPortable;

// The last forward levels of x (and of y for kMul), the pointwise product
// times s (y already transformed for kPre, x itself for kSqr) and the first
// inverse levels, on L blocks of L at a time in registers.
// Y is double* for kMul (y written) and const double* for kPre.
template <int Mode, class Y>
void last_conv(double* x, Y y, long len, const Plan& P, double s) {
  if constexpr (!kFuseLast) {
    fwd_last<VB>(x, len, P.w, P.q);
    if constexpr (Mode == kMul) fwd_last<VB>(y, len, P.w, P.q);
    const Ar<VB> A(P.q);
    const auto S = VB::set1(s);
    const double* z = Mode == kSqr ? static_cast<const double*>(x) : y;
    for (long i = 0; i < len; i += VB::L)
      VB::store(x + i, A.mul(A.mul(VB::load(x + i), VB::load(z + i)), S));  // K 6.25, then 1.42
    inv_last(x, len, P);
    return;
  }
  const Last<VB> F(P.w, P.q), I(P.iw, P.q);
  const auto S = VB::set1(s);
  for (long b = 0; b < len; b += VB::L * VB::L) {
    typename VB::T r[VB::L], u[VB::L];
    F.load(r, x + b);
    F.fwd(r);
    if (Mode != kSqr) {
      F.load(u, y + b);
      if (Mode == kMul) F.fwd(u);
    }
#pragma GCC unroll 8
    for (int i = 0; i < VB::L; ++i)
      r[i] = F.A.mul(F.A.mul(r[i], Mode == kSqr ? r[i] : u[i]), S);  // K 6.25, then 1.42
    I.inv(r);
    I.store(x + b, r);
  }
}

// The inverse radix-4 butterfly of inv4_at on registers (same bounds); the
// forward ones are bfly_fwd and bfly_fwd_half.
inline void bfly_inv(const Ar<VB>& A, VB::T& x0, VB::T& x1, VB::T& x2, VB::T& x3, VB::T w1,
                     VB::T w2, VB::T w3) {
  auto t = A.mul(x1, w3);  // K 0.55: 0.71 q
  const auto a0 = VB::add(x0, t), a1 = VB::sub(x0, t);
  t = A.mul(x3, w3);
  const auto a2 = VB::add(x2, t), a3 = VB::sub(x2, t);
  t = A.mul(a2, w1);  // K 0.91
  x0 = A.red(VB::add(a0, t));
  x2 = A.red(VB::sub(a0, t));
  t = A.mul(a3, w2);
  x1 = A.red(VB::add(a1, t));
  x3 = A.red(VB::sub(a1, t));
}

// Levels K .. K - 3 of x[0 .. 2^K - 1] in one pass over memory, where fwd4 at
// K and then at K - 2 on each quarter take two: the sixteen values at
// j + m s' + i s (s' = 2^(K-4), s = 4 s', m, i < 4, j < s') go through the
// butterflies of level K (over i, at j + m s') and of level K - 2 (over m, at
// j) in registers. Pre: K - 4 >= kFpPrefixLog (whole blocks of twiddles).
// Half: the source is zero from 2s on, and the level-K butterflies are those
// of fwd4_at's Half.
template <bool Big1, bool Big2, bool Half, class Src>
void fwd16_at(double* x, int K, const Twiddles<VB>& W1, const Twiddles<VB>& W2, double q,
              const Src& src) {
  const Ar<VB> A(q);
  const long s1 = 1L << (K - 4), s = 4 * s1, B = 1L << kFpPrefixLog;
  for (long j0 = 0; j0 < s1; j0 += B) {
    typename Twiddles<VB>::High H1[4];
    for (int m = 0; m < 4; ++m) H1[m] = W1.high(j0 + m * s1);
    const auto H2 = W2.high(j0);
    for (long j = j0; j < j0 + B; j += VB::L) {
      typename VB::T r[4][4];  // r[i][m] at j + m s1 + i s
      for (int m = 0; m < 4; ++m)
        for (int i = 0; i < (Half ? 2 : 4); ++i) r[i][m] = src.get(j + m * s1 + i * s);
      for (int m = 0; m < 4; ++m) {
        typename VB::T w1, w2, w3;
        W1.template get<Big1>(j + m * s1, H1[m], A, w1, w2, w3);
        if constexpr (Half)
          bfly_fwd_half(A, r[0][m], r[1][m], r[2][m], r[3][m], w1, w2, w3);
        else
          bfly_fwd(A, r[0][m], r[1][m], r[2][m], r[3][m], w1, w2, w3);
      }
      typename VB::T w1, w2, w3;
      W2.template get<Big2>(j, H2, A, w1, w2, w3);
      for (int i = 0; i < 4; ++i) {
        bfly_fwd(A, r[i][0], r[i][1], r[i][2], r[i][3], w1, w2, w3);
        for (int m = 0; m < 4; ++m) VB::store(x + j + m * s1 + i * s, r[i][m]);
      }
    }
  }
}

template <bool Big1, bool Big2>
void inv16_at(double* x, int K, const Twiddles<VB>& W1, const Twiddles<VB>& W2, double q) {
  const Ar<VB> A(q);
  const long s1 = 1L << (K - 4), s = 4 * s1, B = 1L << kFpPrefixLog;
  for (long j0 = 0; j0 < s1; j0 += B) {
    typename Twiddles<VB>::High H1[4];
    for (int m = 0; m < 4; ++m) H1[m] = W1.high(j0 + m * s1);
    const auto H2 = W2.high(j0);
    for (long j = j0; j < j0 + B; j += VB::L) {
      typename VB::T r[4][4];
      typename VB::T w1, w2, w3;
      W2.template get<Big2>(j, H2, A, w1, w2, w3);
      for (int i = 0; i < 4; ++i) {
        for (int m = 0; m < 4; ++m) r[i][m] = VB::load(x + j + m * s1 + i * s);
        bfly_inv(A, r[i][0], r[i][1], r[i][2], r[i][3], w1, w2, w3);
      }
      for (int m = 0; m < 4; ++m) {
        W1.template get<Big1>(j + m * s1, H1[m], A, w1, w2, w3);
        bfly_inv(A, r[0][m], r[1][m], r[2][m], r[3][m], w1, w2, w3);
        for (int i = 0; i < 4; ++i) VB::store(x + j + m * s1 + i * s, r[i][m]);
      }
    }
  }
}

template <class Src>
void fwd16(double* x, int K, const Plan& P, const Src& src) {
  const Twiddles<VB> W1(P.w, K), W2(P.w, K - 2);
  const auto run = [&](auto half) {
    constexpr bool H = decltype(half)::value;
    if (W2.big)
      fwd16_at<true, true, H>(x, K, W1, W2, P.q, src);
    else if (W1.big)
      fwd16_at<true, false, H>(x, K, W1, W2, P.q, src);
    else
      fwd16_at<false, false, H>(x, K, W1, W2, P.q, src);
  };
  if (src.zero_from(1L << (K - 1)))
    run(std::true_type{});
  else
    run(std::false_type{});
}

void inv16(double* x, int K, const Plan& P) {
  const Twiddles<VB> W1(P.iw, K), W2(P.iw, K - 2);
  if (W2.big)
    inv16_at<true, true>(x, K, W1, W2, P.q);
  else if (W1.big)
    inv16_at<true, false>(x, K, W1, W2, P.q);
  else
    inv16_at<false, false>(x, K, W1, W2, P.q);
}

// `after`: the radix-4 inverse passes above this call that follow its own
// (inv_upper).
template <int Mode, class Y, class SA, class SB>
void conv_pow2(double* x, Y y, int K, const Plan& P, double s, const SA& sa, const SB& sb,
               int after = 0) {
  const long len = 1L << K;
  if (K >= kRadix16MinLog && K - 4 >= kLeafLog) {
    fwd16(x, K, P, sa);
    if constexpr (Mode == kMul) fwd16(y, K, P, sb);
    const long m = len >> 4;
    for (long i = 0; i < len; i += m)
      conv_pow2<Mode>(x + i, y + i, K - 4, P, s, InPlace<VB>{x + i}, InPlace<VB>{y + i});
    inv16(x, K, P);
    return;
  }
  if (K > kLeafLog) {
    fwd4<VB>(x, len, K, P.w, P.q, sa);
    if constexpr (Mode == kMul) fwd4<VB>(y, len, K, P.w, P.q, sb);
    const long m = len >> 2;
    for (long i = 0; i < len; i += m)
      conv_pow2<Mode>(x + i, y + i, K - 2, P, s, InPlace<VB>{x + i}, InPlace<VB>{y + i}, after + 1);
    if (reducing(after + 1))
      inv4<VB, true>(x, len, K, P.iw, P.q);
    else
      inv4<VB, false>(x, len, K, P.iw, P.q);
    return;
  }
  fwd_upper(x, K, P, sa);
  if constexpr (Mode == kMul) fwd_upper(y, K, P, sb);
  last_conv<Mode>(x, y, len, P, s);
  inv_upper(x, K, P, after);
}

// conv_pow2 at any shape.
template <int Mode, class Y, class SA, class SB>
void conv(double* x, Y y, Shape S, const Plan& P, double s, const SA& sa, const SB& sb) {
  if (!S.three) return conv_pow2<Mode>(x, y, S.K, P, s, sa, sb);
  const long M = 1L << S.K;
  fwd3(x, M, P.w3, P.w3h, P.om3, P.q, sa);
  if constexpr (Mode == kMul) fwd3(y, M, P.w3, P.w3h, P.om3, P.q, sb);
  for (long i = 0; i < 3 * M; i += M)
    conv_pow2<Mode>(x + i, y + i, S.K, P, s, InPlace<VB>{x + i}, InPlace<VB>{y + i});
  inv3(x, M, P.iw3, P.iw3h, P.iom3, P.q);
}

// The residues r[0..k-1][j] of a coefficient of the product modulo the primes
// go to their mixed-radix digits: x1 = r0, x2 = (r1 - x1) / q0 mod q1,
// x3 = (r2 - x1 - q0 x2) / (q0 q1) mod q2, each in [0, q_i). The arrays are
// read in whole vectors past len (they have room: Blocks).
struct Digits {
  double c01;   // 1/q0 mod q1
  double q0m2;  // q0 mod q2
  double c012;  // 1/(q0 q1) mod q2
};

// The recombination in vectors: with c1 = q0 mod p and c2 = q0 q1 mod p,
// S = x1 + x2 c1 + x3 c2 is the coefficient modulo p. The quotient
// t = floor(S / p) is estimated in doubles from 1/p, c1/p and c2/p (each
// within 2^-54 relatively, so each of the three terms, below 2^51, within
// 2^-4): the products split exactly into integer parts, fractions and fused
// remainders, which add up exactly but for rounding of the small ones, so
// S / p - t is in (-0.19, 1.19). Then r = S - t p, formed modulo 2^64 by
// products of words, lies in (-0.19 p, 1.19 p), a window narrower than 2^64
// whose place tells r itself; three corrections bring it into [0, p).
// Centred (crt.hpp Form), the digits are those of the coefficient plus
// (Q_k - 1) / 2, and S also has c0 = -(Q_k - 1) / 2 mod p, in [0, p), whose
// quotient by p adds c0 / p (within 2^-53) to the fractions.
template <class V, bool Centred>
struct Quotient {
  typename V::T pinv, f1, f2, f0;
  u64 p, c1, c2, c0 = 0;
  Quotient(u64 P, Form F)
      : p(P),
        c1(kFpPrimes[0] % P),
        c2(static_cast<u64>((static_cast<u128>(kFpPrimes[0]) * kFpPrimes[1]) % P)) {
    const long double lp = static_cast<long double>(P);
    if (Centred) {  // p odd
      u128 Q = 1;
      for (int i = 0; i < F.k; ++i) Q = Q * (kFpPrimes[i] % P) % P;
      const u128 D = (Q + P - 1) % P * ((P + 1) / 2) % P;  // (Q_k - 1) / 2 mod p
      c0 = static_cast<u64>((P - D) % P);
    }
    pinv = V::set1(static_cast<double>(1.0L / lp));
    f1 = V::set1(static_cast<double>(static_cast<long double>(c1) / lp));
    f2 = V::set1(static_cast<double>(static_cast<long double>(c2) / lp));
    f0 = V::set1(Centred ? static_cast<double>(static_cast<long double>(c0) / lp) : 0.0);
  }
  // t for the digits x1, x2, x3 (exact, below 2^50; x2 = x3 = 0 for fewer
  // primes), an exact integer below 2^52.
  typename V::T quotient(typename V::T x1, typename V::T x2, typename V::T x3) const {
    const auto h1 = V::mul(x1, pinv), l1 = V::fmsub(x1, pinv, h1);
    const auto h2 = V::mul(x2, f1), l2 = V::fmsub(x2, f1, h2);
    const auto h3 = V::mul(x3, f2), l3 = V::fmsub(x3, f2, h3);
    const auto n1 = V::floor(h1), n2 = V::floor(h2), n3 = V::floor(h3);
    auto l = V::add(V::add(l1, l2), l3);
    if constexpr (Centred) l = V::add(l, f0);
    const auto fr = V::add(V::add(V::add(V::sub(h1, n1), V::sub(h2, n2)), V::sub(h3, n3)), l);
    return V::add(V::add(V::add(n1, n2), n3), V::floor(fr));
  }
  // The coefficient from its digits and t, in words: r = S - t p modulo 2^64,
  // then into [0, p) as in V::window.
  u64 remainder(u64 x1, u64 x2, u64 x3, u64 t) const {
    u64 r = x1 + x2 * c1 + x3 * c2 - t * p;
    if constexpr (Centred) r += c0;
    if (static_cast<std::int64_t>(r) < -(std::int64_t{1} << 61)) r -= p;
    if (static_cast<std::int64_t>(r) < 0) r += p;
    return r >= p ? r - p : r;
  }
};

// The same in vectors of words throughout.
template <class V, bool Centred>
struct Wide : Quotient<V, Centred> {
  typename V::I vp, vph, v1, v1h, v2, v2h, v0;
  Wide(u64 P, Form F)
      : Quotient<V, Centred>(P, F),
        vp(V::set1i(P)),
        vph(V::set1i(P >> 32)),
        v1(V::set1i(this->c1)),
        v1h(V::set1i(this->c1 >> 32)),
        v2(V::set1i(this->c2)),
        v2h(V::set1i(this->c2 >> 32)),
        v0(V::set1i(this->c0)) {}
  typename V::I combine(typename V::T x1, typename V::T x2, typename V::T x3) const {
    const auto t = this->quotient(x1, x2, x3);
    auto x = V::word(x1);
    if constexpr (Centred) x = V::iadd(x, v0);
    const auto S =
        V::iadd(V::iadd(x, V::mullo(V::word(x2), v1, v1h)), V::mullo(V::word(x3), v2, v2h));
    return V::window(V::isub(S, V::mullo(V::word(t), vp, vph)), vp);
  }
  // The m >= 1 coefficients of the digits into c[0 .. min(m, L) - 1].
  void store(u64* c, long m, typename V::T x1, typename V::T x2, typename V::T x3) const {
    const auto z = combine(x1, x2, x3);
    if (m >= V::L) {
      V::storei(c, z);
      return;
    }
    u64 t[V::L];
    V::storei(t, z);
    for (long j = 0; j < m; ++j) c[j] = t[j];
  }
};

// Whether the remainders S - t p are formed in vectors of words (Wide) or one
// by one in words (Quotient::remainder, kChunk at a time from a buffer in
// the first-level cache), per code path (ntt/tuning.hpp).
constexpr bool kWideCombine = VB::L == 8 ? kWideCombineAvx512 : VB::L == 4 && kWideCombineAvx2;
constexpr long kChunk = 256;

template <bool Centred>
using WideOrNot = std::conditional_t<kWideCombine, Wide<VB, Centred>, Quotient<VB, Centred>>;

double centred(u64 x, u64 q) {
  return x > q / 2 ? -static_cast<double>(q - x) : static_cast<double>(x);
}

// For p < 2^50 the coefficient x1 + x2 c1 + x3 c2 (+ c0) is formed modulo p in
// the doubles themselves (Ar of p): the digits x2 and x3 reduced
// (|x| <= p/2 + 1), the centred constants (|c| <= p/2) multiplied in (K 0.26:
// 0.6 p each), and the sum (below 2^51) taken to [0, p) and stored as words,
// with no quotient and no words in between.
struct Small {
  Ar<VB> A;
  typename VB::T c1, c2, c0;
  template <bool Centred>
  explicit Small(const Quotient<VB, Centred>& Q)
      : A(static_cast<double>(Q.p)),
        c1(VB::set1(centred(Q.c1, Q.p))),
        c2(VB::set1(centred(Q.c2, Q.p))),
        c0(VB::set1(centred(Q.c0, Q.p))) {}
  template <int k>
  void store(u64* c, long m, typename VB::T x1, typename VB::T x2, typename VB::T x3) const {
    auto s = VB::add(x1, c0);  // below 2^50 + p / 2
    if (k > 1) s = VB::add(s, A.mul(A.red(x2), c1));
    if (k > 2) s = VB::add(s, A.mul(A.red(x3), c2));
    const auto z = A.canon(s);
    if (m >= VB::L) {
      VB::store_word(reinterpret_cast<double*>(c), z);
      return;
    }
    alignas(64) double t[VB::L];
    VB::store_word(t, z);
    std::memcpy(c, t, static_cast<std::size_t>(m) * 8);
  }
};

// c[0 .. len - 1] from the inverse transforms r[0 .. k - 1], reading them once
// and writing nothing back: the digits of L coefficients at a time in
// vectors, then their coefficients (in doubles for p < 2^50: Small).
// Centred, each residue first gets (Q_k - 1) / 2 mod q_i = (q_i - 1) / 2
// (|y| < 1.6 q_i then).
template <int k, bool Centred, class W_>
void recombine_k(u64* c, long len, double* const* r, const Digits& D, const W_& W) {
  constexpr bool kSmall = std::is_same_v<W_, Small>;
  const Ar<VB> A0(static_cast<double>(kFpPrimes[0]));
  const Ar<VB> A1(static_cast<double>(kFpPrimes[1]));
  const Ar<VB> A2(static_cast<double>(kFpPrimes[2]));
  const auto c01 = VB::set1(D.c01), q0m2 = VB::set1(D.q0m2), c012 = VB::set1(D.c012);
  const auto zero = VB::set1(0.0);
  typename VB::T d[3];
  for (int i = 0; i < 3; ++i) d[i] = VB::set1(static_cast<double>((kFpPrimes[i] - 1) / 2));
  alignas(64) double w[4][kChunk];
  for (long b = 0; b < len; b += kChunk) {
    const long m = len - b < kChunk ? len - b : kChunk;
    for (long i = 0; i < m; i += VB::L) {
      // Only the k transforms given are touched: r[k ..] may be null.
      auto y0 = VB::load(r[0] + b + i);
      if constexpr (Centred) y0 = VB::add(y0, d[0]);
      // Every inverse transform ends on a reducing pass (|y| <= q/2 + 1), so
      // uncentred the residue is canonical once made non-negative.
      const auto x1 = Centred ? A0.canon(y0) : VB::add_if_negative(y0, A0.p);
      auto x2 = zero, x3 = zero;
      if (k > 1) {
        auto y1 = VB::load(r[1] + b + i);
        if constexpr (Centred) y1 = VB::add(y1, d[1]);
        x2 = A1.canon(A1.mul(VB::sub(y1, x1), c01));  // K 1.3
      }
      if (k > 2) {
        const auto t = A2.mul(x2, q0m2);  // K 2^-14
        auto y2 = VB::load(r[2] + b + i);
        if constexpr (Centred) y2 = VB::add(y2, d[2]);
        const auto s = A2.red(VB::sub(VB::sub(y2, x1), t));
        x3 = A2.canon(A2.mul(s, c012));  // K 0.25
      }
      if constexpr (kSmall) {
        W.template store<k>(c + b + i, m - i, x1, x2, x3);
      } else if constexpr (kWideCombine) {
        W.store(c + b + i, m - i, x1, x2, x3);
      } else {
        VB::store_word(w[0] + i, x1);
        VB::store_word(w[1] + i, x2);
        VB::store_word(w[2] + i, x3);
        VB::store_word(w[3] + i, W.quotient(x1, x2, x3));
      }
    }
    if constexpr (!kWideCombine && !kSmall) {
#pragma GCC unroll 4
      for (long j = 0; j < m; ++j) {
        u64 x[4];
        for (int l = 0; l < 4; ++l) std::memcpy(x + l, w[l] + j, 8);
        c[b + j] = W.remainder(x[0], x[1], x[2], x[3]);
      }
    }
  }
}

// Up to four arrays of N doubles in one block (lease_block).
// The recombination reads whole vectors from any first coefficient, so up to
// L - 1 words past an array: the next array's, or past the last one L zeros.
struct Blocks {
  double* x[4] = {nullptr, nullptr, nullptr, nullptr};
  Lease l;
  bool ok;
  Blocks(int count, long N)
      : l(lease_block((static_cast<std::size_t>(N) * static_cast<std::size_t>(count) + VB::L) * 8)),
        ok(l.p != nullptr) {
    for (int i = 0; ok && i < count; ++i) x[i] = static_cast<double*>(l.p) + i * N;
    if (ok) VB::store(x[count - 1] + N, VB::set1(0.0));
  }
  ~Blocks() { return_block(l); }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
};

// The constants of the primes, computed once: 2^26 mod q, 1/N mod q for every
// transform length, and those of the recombination.
struct Constants {
  double c26[3];
  double ninv[3][2][kMaxLog + 1];
  Digits D;
  Constants() {
    for (int i = 0; i < 3; ++i) {
      const u64 q = kFpPrimes[i];
      const field::Mod Q = field::mod_prepare(q);
      c26[i] = centred((u64{1} << 26) % q, q);
      const u64 half = (q + 1) / 2, third = field::inv(3, Q);
      u64 t = 1;
      for (int k = 0; k <= kMaxLog; ++k) {
        ninv[i][0][k] = centred(t, q);
        ninv[i][1][k] = centred(field::mul(t, third, Q), q);
        t = field::mul(t, half, Q);
      }
    }
    const u64 q0 = kFpPrimes[0], q1 = kFpPrimes[1], q2 = kFpPrimes[2];
    const field::Mod Q1 = field::mod_prepare(q1), Q2 = field::mod_prepare(q2);
    D.c01 = centred(field::inv(q0 % q1, Q1), q1);
    D.q0m2 = centred(q0 % q2, q2);
    D.c012 = centred(field::inv(field::mul(q0 % q2, q1 % q2, Q2), Q2), q2);
  }
};

const Constants& constants() {
  static const Constants K;
  return K;
}

// The plans of primes 0 .. k - 1 at shape S: full tables up to kFpTableLog,
// prefixes above (Plan).
bool make_plans(Plan* P, Shape S, int k) {
  for (int i = 0; i < k; ++i) {
    P[i].q = static_cast<double>(kFpPrimes[i]);
    for (int l = 1; l <= S.K; ++l) {
      const bool full = l <= kFpTableLog;
      P[i].w[l] = full ? fp_roots(i, l, false) : fp_prefix(i, l, false);
      P[i].iw[l] = full ? fp_roots(i, l, true) : fp_prefix(i, l, true);
      if (P[i].w[l] == nullptr || P[i].iw[l] == nullptr) return false;
    }
    P[i].w3 = P[i].iw3 = P[i].w3h = P[i].iw3h = nullptr;
    P[i].om3 = P[i].iom3 = 0;
    if (!S.three) continue;
    if (S.K <= kFpTableLog) {
      P[i].w3 = fp_roots3(i, S.K, false);
      P[i].iw3 = fp_roots3(i, S.K, true);
      if (P[i].w3 == nullptr || P[i].iw3 == nullptr) return false;
      P[i].om3 = P[i].w3[1L << S.K];
      P[i].iom3 = P[i].iw3[1L << S.K];
      continue;
    }
    const int h = S.K - kFpPrefixLog;
    P[i].w3 = fp_prefix3(i, S.K, false);
    P[i].iw3 = fp_prefix3(i, S.K, true);
    P[i].w3h = fp_roots3(i, h, false);
    P[i].iw3h = fp_roots3(i, h, true);
    if (P[i].w3 == nullptr || P[i].iw3 == nullptr || P[i].w3h == nullptr || P[i].iw3h == nullptr)
      return false;
    P[i].om3 = P[i].w3h[1L << h];
    P[i].iom3 = P[i].iw3h[1L << h];
  }
  return true;
}

// c[0 .. len - 1] from coefficients lo .. lo + len - 1 of the inverse
// transforms r[i] of the F.k primes.
template <bool Centred>
void recombine(u64* c, long lo, long len, double* const* r0, Form F, field::Mod M) {
  const Digits& D = constants().D;
  double* r[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < F.k; ++i) r[i] = r0[i] + lo;
  if (M.p < (u64{1} << 50)) {
    const Small W(Quotient<VB, Centred>(M.p, F));
    if (F.k == 3)
      recombine_k<3, Centred>(c, len, r, D, W);
    else if (F.k == 2)
      recombine_k<2, Centred>(c, len, r, D, W);
    else
      recombine_k<1, Centred>(c, len, r, D, W);
    return;
  }
  const WideOrNot<Centred> W(M.p, F);
  if (F.k == 3)
    recombine_k<3, Centred>(c, len, r, D, W);
  else if (F.k == 2)
    recombine_k<2, Centred>(c, len, r, D, W);
  else
    recombine_k<1, Centred>(c, len, r, D, W);
}

// The operand's source modulo prime i of P.
template <bool Centred>
Words<Centred> words(const u64* a, long na, int i, const Plan& P, u64 p) {
  const u64 q = kFpPrimes[i];
  return Words<Centred>(a, na, P.q, constants().c26[i], p, centred(p % q, q));
}

// y[i N .. i N + N - 1] := the forward transform of b modulo prime i < F.k.
bool transform(double* y, const u64* b, long nb, Shape S, Form F, u64 p) {
  Plan P[3];
  if (!make_plans(P, S, F.k)) return false;
  const long N = S.n();
  for (int i = 0; i < F.k; ++i) {
    if (F.centred)
      fill(y + i * N, N, words<true>(b, nb, i, P[i], p));
    else
      fill(y + i * N, N, words<false>(b, nb, i, P[i], p));
    forward(y + i * N, S, P[i]);
  }
  return true;
}

// c[0 .. nc - 1] := coefficients lo .. lo + nc - 1 of a b mod (x^N - 1), with
// y the transforms of b from transform(). Pre: na <= N, lo + nc <= N.
template <bool Centred>
bool cyclic_in(u64* c, long lo, long nc, const u64* a, long na, const double* y, Shape S, Form F,
               field::Mod M) {
  Plan P[3];
  if (!make_plans(P, S, F.k)) return false;
  const long N = S.n();
  Blocks B(F.k, N);
  if (!B.ok) return false;
  for (int i = 0; i < F.k; ++i) {
    const auto w = words<Centred>(a, na, i, P[i], M.p);
    conv<kPre>(B.x[i], y + i * N, S, P[i], constants().ninv[i][S.three][S.K], w, w);
  }
  recombine<Centred>(c, lo, nc, B.x, F, M);
  return true;
}

bool cyclic(u64* c, long lo, long nc, const u64* a, long na, const double* y, Shape S, Form F,
            field::Mod M) {
  return F.centred ? cyclic_in<true>(c, lo, nc, a, na, y, S, F, M)
                   : cyclic_in<false>(c, lo, nc, a, na, y, S, F, M);
}

// c[0 .. nc - 1] = coefficients lo .. lo + nc - 1 of a b mod p (b = a for a
// square: one forward transform a prime). Returns false, c untouched, when
// memory cannot be had.
template <bool Centred>
bool product_in(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                field::Mod M, bool square, Form F) {
  const Constants& K_ = constants();
  const long len = na + nb - 1;
  const Shape S = shape_for(len);
  const long N = S.n();
  const int k = F.k;
  Plan P[3];
  if (!make_plans(P, S, k)) return false;
  Blocks B(k + (square ? 0 : 1), N);
  if (!B.ok) return false;
  double* y = B.x[k];
  for (int i = 0; i < k; ++i) {
    const double s = K_.ninv[i][S.three][S.K];
    const auto wa = words<Centred>(a, na, i, P[i], M.p), wb = words<Centred>(b, nb, i, P[i], M.p);
    if (square)
      conv<kSqr>(B.x[i], B.x[i], S, P[i], s, wa, wa);
    else
      conv<kMul>(B.x[i], y, S, P[i], s, wa, wb);
  }
  recombine<Centred>(c, lo, nc, B.x, F, M);
  return true;
}

bool product(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb, field::Mod M,
             bool square) {
  const Form F = form_for(na < nb ? na : nb, M.p, kFpPrimes, true);
  return F.centred ? product_in<true>(c, lo, nc, a, na, b, nb, M, square, F)
                   : product_in<false>(c, lo, nc, a, na, b, nb, M, square, F);
}
