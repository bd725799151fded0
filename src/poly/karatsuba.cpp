// Karatsuba products and squares; see karatsuba.hpp.
//
// With h = ceil(n / 2), a = a0 + a1 x^h and b = b0 + b1 x^h:
//   a b = a0 b0 + ((a0 + a1)(b0 + b1) - a0 b0 - a1 b1) x^h + a1 b1 x^2h,
// the outer products go straight into c (c[2h - 1] is the one gap between
// them), the middle one into scratch, and the middle terms are added last.
// Operands much shorter than the other are taken in blocks of their length.
#include "poly/karatsuba.hpp"

#include "poly/mul.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

using field::add;
using field::sub;

// The middle terms: c[h + i] += m[i] - c[i] - c[2h + i], i < 2h - 1, where
// c[0 .. 2h - 2] is the low product P0, c[2h - 1] = 0 and c[2h .. 2h + nhi - 1]
// the high one P2 (nhi <= 2h - 1). One pass over i < h: with P0 = L0 + x^h L1,
// P2 = H0 + x^h H1 and m = M0 + x^h M1, word h + i becomes L1 + M0 - L0 - H0
// and word 2h + i becomes H0 + M1 - L1 - H1; step i reads words i, h + i,
// 2h + i and 3h + i, of which it writes the middle two and no later step
// reads those again. Words past the product (i >= nhi) would be zero and are
// not written.
void add_middle(u64* c, const u64* m, long h, long nhi, u64 p) {
  u64* c1 = c + h;
  u64* c2 = c + 2 * h;
  const u64* c3 = c + 3 * h;
  const long nh1 = nhi - h;  // length of H1 (may be <= 0)
  const long n2 = nhi < h ? nhi : h;
  long i = 0;
  for (; i < n2; ++i) {
    const u64 l0 = c[i], l1 = c1[i], h0 = c2[i];
    const u64 h1 = i < nh1 ? c3[i] : 0;
    const u64 m1 = i < h - 1 ? m[h + i] : 0;
    c1[i] = sub(add(l1, m[i], p), add(l0, h0, p), p);
    c2[i] = sub(add(h0, m1, p), add(l1, h1, p), p);
  }
  for (; i < h; ++i) c1[i] = sub(add(c1[i], m[i], p), c[i], p);
}

void mul_rec(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M, u64* s) {
  const u64 p = M.p;
  if (na < nb) {
    const u64* t = a;
    a = b;
    b = t;
    const long n = na;
    na = nb;
    nb = n;
  }
  if (nb < kKaratsubaMulMin) {
    mullow_classical(c, a, na, b, nb, na + nb - 1, M);
    return;
  }
  const long h = (na + 1) / 2;
  if (nb <= h) {
    // a in blocks of nb: each block product lands nb words above the last.
    mul_rec(c, a, nb, b, nb, M, s);
    for (long i = 2 * nb - 1; i < na + nb - 1; ++i) c[i] = 0;
    for (long off = nb; off < na; off += nb) {
      const long len = na - off < nb ? na - off : nb;
      mul_rec(s, a + off, len, b, nb, M, s + (len + nb - 1));
      for (long i = 0; i < len + nb - 1; ++i) c[off + i] = add(c[off + i], s[i], p);
    }
    return;
  }
  // na - h <= h < nb: both high halves are nonempty and no longer than h.
  const long na1 = na - h, nb1 = nb - h;
  u64* sa = s;
  u64* sb = s + h;
  u64* m = s + 2 * h;
  u64* rest = s + 4 * h - 1;
  for (long i = 0; i < na1; ++i) sa[i] = add(a[i], a[h + i], p);
  for (long i = na1; i < h; ++i) sa[i] = a[i];
  for (long i = 0; i < nb1; ++i) sb[i] = add(b[i], b[h + i], p);
  for (long i = nb1; i < h; ++i) sb[i] = b[i];
  mul_rec(m, sa, h, sb, h, M, rest);
  mul_rec(c, a, h, b, h, M, rest);
  c[2 * h - 1] = 0;
  mul_rec(c + 2 * h, a + h, na1, b + h, nb1, M, rest);
  add_middle(c, m, h, na1 + nb1 - 1, M.p);
}

void mullow_rec(u64* c, const u64* a, long na, const u64* b, long nb, long n, field::Mod M,
                u64* s) {
  const u64 p = M.p;
  if (na > n) na = n;
  if (nb > n) nb = n;
  if (na + nb - 1 <= n) {
    mul_rec(c, a, na, b, nb, M, s);
    for (long i = na + nb - 1; i < n; ++i) c[i] = 0;
    return;
  }
  if ((na < nb ? na : nb) < kKaratsubaMulMin) {
    mullow_classical(c, a, na, b, nb, n, M);
    return;
  }
  // a0 b0 in full (its top past n dropped), then x^h (a0 b1 + a1 b0) mod x^n;
  // a1 b1 starts at x^2h, beyond n.
  long h = n * kMuldersSplit / 16;
  if (2 * h < n) h = (n + 1) / 2;
  const long n0 = na < h ? na : h, m0 = nb < h ? nb : h, r = n - h;
  mul_rec(s, a, n0, b, m0, M, s + (n0 + m0 - 1));
  for (long i = 0; i < n; ++i) c[i] = i < n0 + m0 - 1 ? s[i] : 0;
  if (nb > h) {
    mullow_rec(s, a, n0, b + h, nb - h, r, M, s + r);
    for (long i = 0; i < r; ++i) c[h + i] = add(c[h + i], s[i], p);
  }
  if (na > h) {
    mullow_rec(s, a + h, na - h, b, m0, r, M, s + r);
    for (long i = 0; i < r; ++i) c[h + i] = add(c[h + i], s[i], p);
  }
}

void sqr_rec(u64* c, const u64* a, long n, field::Mod M, u64* s) {
  const u64 p = M.p;
  if (n < kKaratsubaSqrMin) {
    sqr_classical(c, a, n, M);
    return;
  }
  const long h = (n + 1) / 2, n1 = n - h;
  u64* sa = s;
  u64* m = s + h;
  u64* rest = s + 3 * h - 1;
  for (long i = 0; i < n1; ++i) sa[i] = add(a[i], a[h + i], p);
  for (long i = n1; i < h; ++i) sa[i] = a[i];
  sqr_rec(m, sa, h, M, rest);
  sqr_rec(c, a, h, M, rest);
  c[2 * h - 1] = 0;
  sqr_rec(c + 2 * h, a + h, n1, M, rest);
  add_middle(c, m, h, 2 * n1 - 1, M.p);
}

}  // namespace

// One level at length n takes 4h - 1 words (3h - 1 for the square), h =
// ceil(n / 2), and passes the rest on to operands of length h; the blocks of
// an unbalanced product take 2 nb - 1 <= 2h - 1 words and recurse at length nb
// <= h, so the balanced bound covers them.
long mul_karatsuba_scratch(long n) {
  long w = 0;
  for (; n >= kKaratsubaMulMin; n = (n + 1) / 2) w += 4 * ((n + 1) / 2);
  return w;
}

// A low product takes 2h' - 1 <= 2n words for its full part, or r <= n / 2
// words for each of its two low parts, each with the recursion's own.
long mullow_karatsuba_scratch(long n) { return 2 * n + mul_karatsuba_scratch(n); }

long sqr_karatsuba_scratch(long n) {
  long w = 0;
  for (; n >= kKaratsubaSqrMin; n = (n + 1) / 2) w += 3 * ((n + 1) / 2);
  return w;
}

void mul_karatsuba(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M, u64* s) {
  GCD6_ASSERT(na >= 1 && nb >= 1);
  mul_rec(c, a, na, b, nb, M, s);
}

void mullow_karatsuba(u64* c, const u64* a, long na, const u64* b, long nb, long n, field::Mod M,
                      u64* s) {
  GCD6_ASSERT(na >= 1 && nb >= 1 && n >= 1);
  mullow_rec(c, a, na, b, nb, n, M, s);
}

void sqr_karatsuba(u64* c, const u64* a, long n, field::Mod M, u64* s) {
  GCD6_ASSERT(n >= 1);
  sqr_rec(c, a, n, M, s);
}

}  // namespace gcd6::poly
