// Reduction by the precomputed inverse of the reversed modulus; see premod.hpp.
#include "poly/premod.hpp"

#include "poly/dot.hpp"
#include "poly/karatsuba.hpp"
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
void inverse_rev_classical(u64* g, long n, const Modulus& M) {
  const u64* f = reinterpret_cast<const u64*>(M.m);
  g[0] = M.inv;
  for (long j = 1; j < n; ++j) {
    const long t = j < M.dm ? j : M.dm;  // h[1..t] reach
    Acc acc;
    dot_add(acc, g + (j - t), f + (M.dm - t), t, M.p);
    const u64 s = acc_mod(acc, M.R);
    const u64 v = s == 0 ? 0 : M.p - s;
    g[j] = M.inv == 1 ? v : fixed_mul(v, M.inv_fixed);
  }
}

}  // namespace

// Newton's iteration from the classical inverse at short lengths: with g right
// mod x^len and e = h g mod x^new (new <= 2 len), e is 1 below len, and
// g - g (e - 1) = g - x^len g e_hi is right mod x^new. Two low products a step.
void inverse_rev(u64* g, long n, const Modulus& M, u64* s) {
  if (n <= kInverseNewtonMin) {
    inverse_rev_classical(g, n, M);
    return;
  }
  long len = kInverseNewtonMin;
  inverse_rev_classical(g, len, M);
  const u64* f = reinterpret_cast<const u64*>(M.m);
  const field::Mod F = field::mod_of_record(M.R);
  while (len < n) {
    const long nw = 2 * len < n ? 2 * len : n, k = nw - len;
    const long nh = nw < M.dm + 1 ? nw : M.dm + 1;
    u64* h = s;       // h mod x^nw, then e_hi
    u64* e = s + nw;  // h g mod x^nw, then g e_hi mod x^k
    for (long i = 0; i < nh; ++i) h[i] = f[M.dm - i];
    mullow(e, h, nh, g, len, nw, F);
    for (long i = 0; i < k; ++i) h[i] = e[len + i];
    mullow(e, g, k, h, k, k, F);  // k <= len
    for (long i = 0; i < k; ++i) g[len + i] = e[i] == 0 ? 0 : M.p - e[i];
    len = nw;
  }
}

PowerModulus::PowerModulus(const Modulus& M)
    : M_(M), mem_(M.dm < kPowModInverseMin ? 0 : (M.dm - 1) + work_words(M.dm)) {
  if (M.dm < kPowModInverseMin) return;
  inv_ = mem_.data();
  work_ = inv_ + (M.dm - 1);
  inverse_rev(inv_, M.dm - 1, M_, work_);
  fast_ = true;
}

int PowerModulus::reduce(long* w, int e) {
  const long dm = M_.dm, k = e - dm + 1;
  GCD6_ASSERT(fast_ && k >= 1 && e <= 2 * dm - 2);
  const u64 p = M_.p;
  u64* a = reinterpret_cast<u64*>(w);
  // rev(q) = (a[e], a[e - 1], ..., a[dm]) * inv mod x^k.
  u64* top = work_;
  u64* t = work_ + k;
  for (long i = 0; i < k; ++i) top[i] = a[e - i];
  mullow_karatsuba(t, top, k, inv_, k, k, p, t + k);
  u64* q = a + dm;
  for (long j = 0; j < k; ++j) q[j] = t[k - 1 - j];
  // The remainder: a - q m below dm, where only m[0..dm-1] reaches.
  u64* qm = work_;
  mullow_karatsuba(qm, q, k, reinterpret_cast<const u64*>(M_.m), dm, dm, p, qm + dm);
  for (long i = 0; i < dm; ++i) a[i] = field::subu(a[i], qm[i], p);
  return trim(w, static_cast<int>(dm) - 1);
}

int PowerModulus::square(long* w, int d) {
  if (d < 0) return d;
  if (!pays(2 * d)) return square_mod(w, d, M_);
  u64* a = reinterpret_cast<u64*>(w);
  const long n = d + 1;
  for (long i = 0; i < n; ++i) work_[i] = a[i];
  sqr_karatsuba(a, work_, n, M_.p, work_ + n);
  return reduce(w, 2 * d);
}

int PowerModulus::mul(const long* a, int da, long* w, int d) {
  GCD6_ASSERT(da >= 0 && d >= 0 && da < M_.dm && d < M_.dm && pays(da + d));
  u64* c = reinterpret_cast<u64*>(w);
  const long n = d + 1;
  for (long i = 0; i < n; ++i) work_[i] = c[i];
  mul_karatsuba(c, reinterpret_cast<const u64*>(a), da + 1, work_, n, M_.p, work_ + n);
  return reduce(w, da + d);
}

}  // namespace gcd6::poly
