// The product of linear factors, and the transposed Vandermonde solve of the
// last step of a sparse interpolation.
//
// Defaults: p a prime below 2^63; values in [0, p); arrays pairwise disjoint.
#include "interp/kernels.hpp"
#include "interp/tuning.hpp"

namespace gcd6::interp {
namespace {

// L[0..n] = prod (x - m_i), one factor at a time. n >= 1.
void lambda_iter(const u64* m, int n, u64* L, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  L[0] = M.neg(m[0]);
  L[1] = 1;
  for (int i = 1; i < n; ++i) {
    const u64 w = M.neg(m[i]);
    const u64 ws = M.shoup(w);
    L[i + 1] = 1;
    for (int j = i; j >= 1; --j) L[j] = M.add(L[j - 1], mul_shoup(L[j], w, ws, M.p));
    L[0] = mul_shoup(L[0], w, ws, M.p);
  }
}

// L[0..n] = prod (x - m_i) by halving; T holds n words.
void lambda(const u64* m, int n, u64* L, u64* T, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  if (n <= 0) {
    L[0] = 1;
    return;
  }
  if (n < kLambdaIterative || n < 3) {
    lambda_iter(m, n, L, M);
    return;
  }
  const int h = n / 2;
  const int k = n - h;
  lambda(m, h, L, T, M);
  lambda(m + h, k, L + h, T, M);
  // L = (x^h + A) (x^k + B) with A = T[0..h-1], B = T[h..n-1]: every L[j],
  // j < n, is (A B)[j] + A[j - k] + B[j - h], closed by one reduction.
  for (int i = 0; i < n; ++i) T[i] = L[i];
  const u64* A = T;
  const u64* B = T + h;
  const u64 p = M.p;
  for (int j = 0; j < n; ++j) {
    Acc S;
    const int lo = j > k - 1 ? j - (k - 1) : 0;
    const int hi = j < h - 1 ? j : h - 1;
    int i = lo;
    for (; i + 1 <= hi; i += 2) {
      S.add(A[i], B[j - i]);
      S.add(A[i + 1], B[j - i - 1]);
      S.fold(p);
    }
    if (i <= hi) S.add(A[i], B[j - i]);
    if (j >= k) S.add_word(A[j - k]);
    if (j >= h) S.add_word(B[j - h]);
    L[j] = M.reduce(S.v());
  }
  L[n] = 1;
}

// The passes of B unknowns w[0..B-1] over Lambda (degree n >= 1, in L): the
// quotient q = Lambda / (x - w) by synthetic division, its value at w by
// Horner, and the dot product with a, all in one sweep from the top.
template <int B>
void vander_pass(const u64* L, const u64* a, int n, const u64* w, u64* dot, u64* val,
                 const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  const u64 p = M.p;
  u64 ws[B], q[B], e[B];
  Acc acc[B];
#pragma GCC unroll 4
  for (int j = 0; j < B; ++j) {
    ws[j] = M.shoup(w[j]);
    q[j] = 1;  // q_{n-1}
    e[j] = 1;
    acc[j].lo = a[n - 1];
  }
  for (int k = n - 1; k >= 1; --k) {
    const u64 lk = L[k];
    const u64 ak = a[k - 1];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
      q[j] = M.add(lk, mul_shoup(q[j], w[j], ws[j], p));  // q_{k-1}
      e[j] = M.add(mul_shoup(e[j], w[j], ws[j], p), q[j]);
      acc[j].add(ak, q[j]);
      if ((k & 1) == 0) acc[j].fold(p);
    }
  }
#pragma GCC unroll 4
  for (int j = 0; j < B; ++j) {
    dot[j] = M.reduce(acc[j].v());
    val[j] = e[j];
  }
}

// w^s for B values in lockstep, s >= 1.
template <int B>
void pow_lanes(u64* w, u64 s, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  u64 r[B], b[B];
  for (int j = 0; j < B; ++j) {
    r[j] = 1;
    b[j] = w[j];
  }
  for (;;) {
    if (s & 1)
      for (int j = 0; j < B; ++j) r[j] = M.mul(r[j], b[j]);
    s >>= 1;
    if (!s) break;
    for (int j = 0; j < B; ++j) b[j] = M.mul(b[j], b[j]);
  }
  for (int j = 0; j < B; ++j) w[j] = r[j];
}

}  // namespace
}  // namespace gcd6::interp

using namespace gcd6;
using namespace gcd6::interp;

extern "C" {

// L = prod_{i<n} (x - m_i), monic of degree n.
// Pre:     n >= 0; m[i] in [0, p).
// Room:    L holds n + 1 words.
// Scratch: T, n words (read only for n >= 3).
void polLambda64s(const long* m, int n, long* L, long* T, UINT64 p) {
  const Mod M(p);
  lambda(reinterpret_cast<const u64*>(m), n, reinterpret_cast<u64*>(L), reinterpret_cast<u64*>(T),
         M);
}

// Solves sum_i c_i m_i^(s+k) = a_k, k = 0..n-1, for c.
// Pre:     n >= 0; a[k], m[i] in [0, p); m_i distinct, nonzero when s != 0.
// Room:    c holds n words (untouched when n <= 0); L n + 1 words, Lambda on
//          return; D two words, x - m_{n-1} on return (only D[1] = 1 when n <= 0).
// Scratch: Q, n + 1 words; for n >= 1 it ends holding 0 and Lambda / (x - m_{n-1}).
// Returns: n. A repeated m_i, or m_i = 0 with s > 0, gives c_i = 0.
int Vander(long* c, const long* a, const long* m, long* L, long* Q, long* D, int n, UINT64 p,
           long s) {
  const Mod M(p);
  const u64* mm = reinterpret_cast<const u64*>(m);
  const u64* aa = reinterpret_cast<const u64*>(a);
  u64* LL = reinterpret_cast<u64*>(L);
  u64* cc = reinterpret_cast<u64*>(c);
  lambda(mm, n, LL, reinterpret_cast<u64*>(Q), M);
  D[1] = 1;
  if (n <= 0) return n;
  constexpr int B = kVanderLanes;
  u64 den[kVanderBatch + B], pre[kVanderBatch + B];
  for (int i0 = 0; i0 < n; i0 += kVanderBatch) {
    const int cnt = n - i0 < kVanderBatch ? n - i0 : kVanderBatch;
    // Numerators into c, denominators e_i m_i^s into den.
    for (int j0 = 0; j0 < cnt; j0 += B) {
      u64 w[B], dot[B], val[B];
      for (int j = 0; j < B; ++j) w[j] = j0 + j < cnt ? mm[i0 + j0 + j] : 0;
      vander_pass<B>(LL, aa, n, w, dot, val, M);
      if (s > 0) {
        pow_lanes<B>(w, static_cast<u64>(s), M);
        for (int j = 0; j < B; ++j) val[j] = M.mul(val[j], w[j]);
      }
      for (int j = 0; j < B && j0 + j < cnt; ++j) {
        cc[i0 + j0 + j] = dot[j];
        den[j0 + j] = val[j];
      }
    }
    // One inversion for the batch; a zero denominator gives c_i = 0.
    u64 run = 1;
    for (int j = 0; j < cnt; ++j) {
      pre[j] = run;
      if (den[j] != 0) run = M.mul(run, den[j]);
    }
    u64 ir = inv(run, M.p);
    for (int j = cnt - 1; j >= 0; --j) {
      if (den[j] == 0) {
        cc[i0 + j] = 0;
        continue;
      }
      const u64 dinv = M.mul(ir, pre[j]);
      ir = M.mul(ir, den[j]);
      cc[i0 + j] = M.mul(cc[i0 + j], dinv);
    }
  }
  // Q and D end as after the division by the last divisor: Q[0] = Lambda(m_{n-1}),
  // which is 0, and Q[1..n] = Lambda / (x - m_{n-1}).
  {
    const u64 w = mm[n - 1], ws = M.shoup(w);
    u64* QQ = reinterpret_cast<u64*>(Q);
    QQ[n] = 1;
    for (int k = n - 1; k >= 0; --k) QQ[k] = M.add(LL[k], mul_shoup(QQ[k + 1], w, ws, M.p));
  }
  D[0] = static_cast<long>(M.neg(mm[n - 1]));
  return n;
}

}  // extern "C"
