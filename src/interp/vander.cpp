// The product of linear factors, and the transposed Vandermonde solve of the
// last step of a sparse interpolation.
//
// Defaults: p a prime below 2^63; values in [0, p); arrays pairwise disjoint.
#include "base/scratch.hpp"
#include "field/mod.hpp"
#include "interp/lambda.hpp"
#include "interp/lanes.hpp"
#include "interp/tuning.hpp"
#include "poly/dot.hpp"
#include "poly/polymod.hpp"
#include "poly/product.hpp"
#include "poly/tree.hpp"

namespace gcd6::interp {
namespace {

using field::Mod;
using poly::Acc;

// L[0..n] = prod (x - m_i), one factor at a time. n >= 1.
void lambda_iter(const u64* m, int n, u64* L, Mod M) {
  L[0] = field::neg(m[0], M);
  L[1] = 1;
  for (int i = 1; i < n; ++i) {
    const u64 w = field::neg(m[i], M);
    const field::Shoup W = field::shoup_prepare(w, M);
    L[i + 1] = 1;
    for (int j = i; j >= 1; --j) L[j] = field::add(L[j - 1], field::mul_shoup(L[j], W, M), M);
    L[0] = field::mul_shoup(L[0], W, M);
  }
}

}  // namespace

void lambda(const u64* m, int n, u64* L, u64* T, Mod M) {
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
  if (h >= kLambdaProductMin) {  // A B by the products of poly/product.hpp
    for (int i = 0; i < n; ++i) T[i] = L[i];
    poly::tree_node_mul(L, T, h, T + h, k, M);
    L[n] = 1;
    return;
  }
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
    poly::dot_rev_add(S, A + lo, B + (j - lo), hi - lo + 1, p);
    if (j >= k) poly::acc_add_word(S, A[j - k]);
    if (j >= h) poly::acc_add_word(S, B[j - h]);
    poly::acc_fold(S, p);
    L[j] = poly::acc_mod(S, M);
  }
  L[n] = 1;
}

namespace {

// The passes of B unknowns w[0..B-1] over Lambda (degree n >= 1, in L): the
// quotient q = Lambda / (x - w) by synthetic division, its value at w by
// Horner, and the dot product with a, all in one sweep from the top.
template <int B>
void vander_pass(const u64* L, const u64* a, int n, const u64* w, u64* dot, u64* val, Mod M) {
  const u64 p = M.p;
  field::Shoup wf[B];
  u64 q[B], e[B];
  Acc acc[B];
#pragma GCC unroll 4
  for (int j = 0; j < B; ++j) {
    wf[j] = field::shoup_prepare(w[j], M);
    q[j] = 1;  // q_{n-1}
    e[j] = 1;
    acc[j] = Acc{0, a[n - 1]};
  }
  for (int k = n - 1; k >= 1; --k) {
    const u64 lk = L[k];
    const u64 ak = a[k - 1];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
      q[j] = field::add(lk, field::mul_shoup(q[j], wf[j], M), M);  // q_{k-1}
      e[j] = field::add(field::mul_shoup(e[j], wf[j], M), q[j], M);
      poly::acc_add(acc[j], ak, q[j]);
      if ((k & 1) == 0) poly::acc_fold(acc[j], p);
    }
  }
#pragma GCC unroll 4
  for (int j = 0; j < B; ++j) {
    poly::acc_fold(acc[j], p);
    dot[j] = poly::acc_mod(acc[j], M);
    val[j] = e[j];
  }
}

// Q and D end as after the division by the last divisor: Q[0] = Lambda(m_{n-1}),
// which is 0, and Q[1..n] = Lambda / (x - m_{n-1}); D = x - m_{n-1}. n >= 1.
void vander_last_quotient(u64* Q, u64* D, const u64* L, const u64* m, int n, Mod M) {
  const field::Shoup W = field::shoup_prepare(m[n - 1], M);
  Q[n] = 1;
  for (int k = n - 1; k >= 0; --k) Q[k] = field::add(L[k], field::mul_shoup(Q[k + 1], W, M), M);
  D[0] = field::neg(m[n - 1], M);
}

// c[i] = num[i] / (den[i] m_i^s), 0 where that denominator is 0, with one
// inversion for all of them; den is overwritten.
void vander_finish(u64* c, const u64* num, u64* den, const u64* m, int n, u64 s, u64* pre, Mod M) {
  constexpr int B = kVanderLanes;
  if (s > 0)
    for (int j0 = 0; j0 < n; j0 += B) {
      u64 w[B];
      for (int j = 0; j < B; ++j) w[j] = j0 + j < n ? m[j0 + j] : 0;
      pow_lanes<B>(w, s, M);
      for (int j = 0; j < B && j0 + j < n; ++j) den[j0 + j] = field::mul(den[j0 + j], w[j], M);
    }
  divide_batch(c, num, den, n, pre, M);
}

// The transposed solve on the subproduct tree of m: with Lambda = the root,
// c_i = N(m_i) / (Lambda'(m_i) m_i^s) where N_t = sum_k a_k lambda_(k+t+1),
// the upper half of rev(a) (Lambda div x); N and Lambda' are evaluated at all
// m_i by the tree (poly/tree.hpp). Writes Lambda into L and c; false, with
// nothing written, when the one block cannot be had.
bool vander_tree(u64* c, const u64* a, const u64* m, u64* L, int n, u64 s, Mod M) {
  const long tw = poly::tree_words(n);
  Scratch mem(tw + 6L * n, std::nothrow);
  u64* T = mem.data();
  if (T == nullptr) return false;
  u64* iv = T + tw;       // n: rev(Lambda)^-1 mod x^n
  u64* sc = iv + n;       // 2n: scratch
  u64* pr = sc + 2 * n;   // 2n: rev(a) (Lambda div x), N in its upper half
  u64* den = pr + 2 * n;  // n: Lambda', then its values
  poly::tree_build(T, m, n, M);
  const u64* root = poly::tree_root(T, n);
  for (int i = 0; i < n; ++i) L[i] = root[i];
  L[n] = 1;
  poly::inverse_rev(iv, n, poly::polymod_prepare(L, n, M), sc);
  for (int i = 0; i < n; ++i) sc[i] = a[n - 1 - i];
  poly::mul(pr, sc, n, L + 1, n, M);
  u64* N = pr + (n - 1);
  for (int j = 0; j < n; ++j) den[j] = field::mul(L[j + 1], static_cast<u64>(j + 1) % M.p, M);
  poly::tree_eval(den, den, n, T, n, iv, M, sc);
  poly::tree_eval(N, N, n, T, n, iv, M, sc);
  vander_finish(c, N, den, m, n, s, sc, M);
  return true;
}
}  // namespace

// Vander on u64 arrays: cc = c, aa = a, mm = m, LL = L, QQ = Q.
int vander(u64* cc, const u64* aa, const u64* mm, u64* LL, u64* QQ, u64* D, int n, Mod M, long s) {
  D[1] = 1;
  if (n >= kVanderTreeMin && vander_tree(cc, aa, mm, LL, n, static_cast<u64>(s), M)) {
    vander_last_quotient(QQ, D, LL, mm, n, M);
    return n;
  }
  lambda(mm, n, LL, QQ, M);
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
        for (int j = 0; j < B; ++j) val[j] = field::mul(val[j], w[j], M);
      }
      for (int j = 0; j < B && j0 + j < cnt; ++j) {
        cc[i0 + j0 + j] = dot[j];
        den[j0 + j] = val[j];
      }
    }
    // One inversion for the batch; a zero denominator gives c_i = 0.
    divide_batch(cc + i0, cc + i0, den, cnt, pre, M);
  }
  vander_last_quotient(QQ, D, LL, mm, n, M);
  return n;
}

}  // namespace gcd6::interp

using namespace gcd6;

extern "C" {

void polLambda64s(const long* m, int n, long* L, long* T, UINT64 p) {
  interp::lambda(as_u64(m), n, as_u64(L), as_u64(T), field::mod_prepare(p));
}

int Vander(long* c, const long* a, const long* m, long* L, long* Q, long* D, int n, UINT64 p,
           long s) {
  return interp::vander(as_u64(c), as_u64(a), as_u64(m), as_u64(L), as_u64(Q), as_u64(D), n,
                        field::mod_prepare(p), s);
}

}  // extern "C"
