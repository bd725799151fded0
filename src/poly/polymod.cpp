// Reduction by the precomputed inverse of the reversed modulus; see polymod.hpp.
#include "poly/polymod.hpp"

#include "poly/div.hpp"
#include "poly/dot.hpp"
#include "poly/karatsuba.hpp"
#include "poly/mul.hpp"
#include "poly/powmod.hpp"
#include "poly/product.hpp"
#include "poly/trim.hpp"

namespace gcd6::poly {
namespace {

// Words of scratch behind the inverse: a copy of an operand, or the
// reduction's reversed top and its low product with the inverse, or the low
// part of q m (2 dm words at most), plus the products' own scratch.
long work_words(long dm) {
  return 2 * dm + mullow_karatsuba_scratch(dm + 1) + sqr_karatsuba_scratch(dm + 1);
}

// g[0 .. n - 1] = rev(m)^-1 mod x^n, where rev(m) has coefficients
// h[i] = m[dm - i] (0 for i > dm): g[0] = 1 / h[0] and, for j >= 1,
// g[j] = -g[0] (h[1] g[j - 1] + ... + h[j] g[0]), one dot product each:
// about n^2 / 2 products.
void inverse_rev_classical(u64* g, long n, const PolyMod& P) {
  const u64* f = P.m;
  const field::Mod M = P.M;
  g[0] = P.inv;
  for (long j = 1; j < n; ++j) {
    const long t = j < P.dm ? j : P.dm;  // h[1..t] reach
    Acc acc;
    dot_add(acc, g + (j - t), f + (P.dm - t), t, M.p);
    const u64 v = field::neg(acc_mod(acc, M), M);
    g[j] = P.inv == 1 ? v : field::mul_shoup(v, P.inv_shoup, M);
  }
}

}  // namespace

// Newton's iteration from the classical inverse at short lengths: with g right
// mod x^len and e = h g mod x^new (new <= 2 len), e is 1 below len, and
// g - g (e - 1) = g - x^len g e_hi is right mod x^new. Two low products a step;
// the lengths are n, ceil(n / 2), ... down to kInverseNewtonMin, so that no
// step is much shorter than its operands.
void inverse_rev(u64* g, long n, const PolyMod& P, u64* s) {
  const long base = inverse_newton_min();
  if (n <= base) {
    inverse_rev_classical(g, n, P);
    return;
  }
  long lens[64];
  int steps = 0;
  for (long t = n; t > base; t = (t + 1) / 2) lens[steps++] = t;
  long len = (lens[steps - 1] + 1) / 2;
  inverse_rev_classical(g, len, P);
  const u64* f = P.m;
  const field::Mod M = P.M;
  while (steps > 0) {
    const long nw = lens[--steps], k = nw - len;
    const long nh = nw < P.dm + 1 ? nw : P.dm + 1;
    u64* h = s;       // h mod x^nw, then e_hi
    u64* e = s + nw;  // coefficients len - 1 .. nw - 1 of h g, then g e_hi mod x^k
    for (long i = 0; i < nh; ++i) h[i] = f[P.dm - i];
    for (long i = nh; i < nw; ++i) h[i] = 0;
    mulmid(e, h, nw, g, len, M);
    for (long i = 0; i < k; ++i) h[i] = e[1 + i];
    mullow(e, g, k, h, k, k, M);  // k <= len
    for (long i = 0; i < k; ++i) g[len + i] = field::neg(e[i], M);
    len = nw;
  }
}

PowerModulus::PowerModulus(const PolyMod& P)
    : P_(P), mem_(P.dm < kPowModInverseMin ? 0 : (P.dm - 1L) + work_words(P.dm), std::nothrow) {
  if (P.dm < kPowModInverseMin || mem_.data() == nullptr) return;
  inv_ = mem_.data();
  work_ = inv_ + (P.dm - 1);
  inverse_rev(inv_, P.dm - 1, P_, work_);
  fast_ = true;
  const long dm = P.dm;
  big_ = dm - 1 >= ntt::mul_min();
  ntt_ = big_ && inv_t_.prepare(inv_, dm - 1, 2 * dm - 3, P.M) &&
         m_t_.prepare(P.m, dm + 1, dm + 1, P.M);
}

int PowerModulus::reduce_ntt(u64* a, long e) {
  const long dm = P_.dm, k = e - dm + 1;
  const field::Mod M = P_.M;
  u64* top = work_;         // k words
  u64* t = work_ + k;       // k words
  u64* q = work_ + 2 * k;   // k words
  u64* qm = work_ + 3 * k;  // dm words
  for (long i = 0; i < k; ++i) top[i] = a[e - i];
  // rev(q): the low k words of top * inv, which the cyclic length
  // N >= 2 dm - 3 >= k + (dm - 1) - 1 does not wrap.
  if (!inv_t_.mul(t, k, top, k)) return -2;
  for (long j = 0; j < k; ++j) q[j] = t[k - 1 - j];
  // q m mod (x^N - 1), N >= dm + 1: word i < dm is (q m)_i + (q m)_{i+N},
  // and (q m)_{i+N} = a_{i+N} since i + N >= dm.
  if (!m_t_.mul(qm, dm, q, k)) return -2;
  const long N = m_t_.length();
  for (long i = 0; i < dm; ++i) {
    const u64 r = field::sub(a[i], qm[i], M);
    a[i] = i + N <= e ? field::add(r, a[i + N], M) : r;
  }
  for (long j = 0; j < k; ++j) a[dm + j] = q[j];
  return trim(a, static_cast<int>(dm) - 1);
}

int PowerModulus::reduce(u64* a, long e) {
  const long dm = P_.dm, k = e - dm + 1;
  GCD6_ASSERT(fast_ && k >= 1 && e <= 2 * dm - 2);
  if (ntt_ && k >= ntt::mul_min()) {
    const int d = reduce_ntt(a, e);
    if (d != -2) return d;
  }
  const field::Mod M = P_.M;
  // rev(q) = (a[e], a[e - 1], ..., a[dm]) * inv mod x^k.
  u64* top = work_;
  u64* t = work_ + k;
  for (long i = 0; i < k; ++i) top[i] = a[e - i];
  if (big_)
    mullow(t, top, k, inv_, k, k, M);
  else
    mullow_karatsuba(t, top, k, inv_, k, k, M, t + k);
  u64* q = a + dm;
  for (long j = 0; j < k; ++j) q[j] = t[k - 1 - j];
  // The remainder: a - q m below dm, where only m[0..dm-1] reaches.
  u64* qm = work_;
  if (big_)
    mullow(qm, q, k, P_.m, dm, dm, M);
  else
    mullow_karatsuba(qm, q, k, P_.m, dm, dm, M, qm + dm);
  for (long i = 0; i < dm; ++i) a[i] = field::sub(a[i], qm[i], M);
  return trim(a, static_cast<int>(dm) - 1);
}

int PowerModulus::square(u64* w, int d) {
  if (d < 0) return d;
  if (!pays(2L * d)) {
    // A long square with a short quotient (the first one past the modulus):
    // the fused classical step would cost d^2 / 2 products, the square by the
    // fast products and the classical division only the quotient's share.
    if (!fast_ || 2L * d < P_.dm) return square_mod(w, d, P_);
    return divrem_inplace(w, sqr_trimmed(w, w, d, P_.M), P_);
  }
  const long n = d + 1L;
  for (long i = 0; i < n; ++i) work_[i] = w[i];
  if (big_)
    poly::sqr(w, work_, n, P_.M);
  else
    sqr_karatsuba(w, work_, n, P_.M, work_ + n);
  return reduce(w, 2L * d);
}

int PowerModulus::mul(const u64* a, int da, u64* w, int d) {
  GCD6_ASSERT(da >= 0 && d >= 0 && da < P_.dm && d < P_.dm && pays(static_cast<long>(da) + d));
  const long n = d + 1L;
  for (long i = 0; i < n; ++i) work_[i] = w[i];
  if (big_)
    poly::mul(w, a, da + 1L, work_, n, P_.M);
  else
    mul_karatsuba(w, a, da + 1L, work_, n, P_.M, work_ + n);
  return reduce(w, static_cast<long>(da) + d);
}

}  // namespace gcd6::poly
