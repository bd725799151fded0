// The internal products: classical below the Karatsuba crossovers, Karatsuba
// above on one heap block of scratch, the transforms (ntt/ntt.hpp) above
// theirs; when a block cannot be had, the next method down, and at the bottom
// the classical kernels, which need none.
#include "poly/product.hpp"

#include <cstdlib>

#include "ntt/ntt.hpp"
#include "poly/karatsuba.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

// n words from the heap, or null. Callers free with std::free.
u64* take(long n) { return static_cast<u64*>(std::malloc(static_cast<size_t>(n) * sizeof(u64))); }

}  // namespace

void mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  const long m = na < nb ? na : nb;
  if (m >= ntt::mul_min() && ntt::mul(c, a, na, b, nb, M)) return;
  if (m >= kPolMulKaratsubaMin) {
    if (u64* s = take(mul_karatsuba_scratch(na > nb ? na : nb))) {
      mul_karatsuba(c, a, na, b, nb, M.p, s);
      std::free(s);
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, na + nb - 1, M.p, M.R);
}

void sqr(u64* c, const u64* a, long n, field::Mod M) {
  if (n >= ntt::sqr_min() && ntt::sqr(c, a, n, M)) return;
  if (n >= kPolSqrKaratsubaMin) {
    if (u64* s = take(sqr_karatsuba_scratch(n))) {
      sqr_karatsuba(c, a, n, M.p, s);
      std::free(s);
      return;
    }
  }
  sqr_classical(c, a, n, M.p, M.R);
}

void mul_inplace(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  const long m = na < nb ? na : nb;
  // The transforms read both operands before they write c.
  if (m >= ntt::mul_min() && ntt::mul(c, a, na, b, nb, M)) return;
  if (m >= kPolMulKaratsubaMin) {
    if (c != a && c != b) {
      mul(c, a, na, b, nb, M);
      return;
    }
    const long copies = (c == a ? na : 0) + (c == b && b != a ? nb : 0);
    if (u64* s = take(copies)) {
      const u64* x = a;
      const u64* y = b;
      u64* t = s;
      if (c == a) {
        for (long i = 0; i < na; ++i) t[i] = a[i];
        x = t;
        t += na;
      }
      if (b == a) {
        y = x;
      } else if (c == b) {
        for (long i = 0; i < nb; ++i) t[i] = b[i];
        y = t;
      }
      mul(c, x, na, y, nb, M);
      std::free(s);
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, na + nb - 1, M.p, M.R);
}

void sqr_inplace(u64* c, const u64* a, long n, field::Mod M) {
  if (n >= ntt::sqr_min() && ntt::sqr(c, a, n, M)) return;
  if (n >= kPolSqrKaratsubaMin) {
    if (c != a) {
      sqr(c, a, n, M);
      return;
    }
    if (u64* s = take(n)) {
      for (long i = 0; i < n; ++i) s[i] = a[i];
      sqr(c, s, n, M);
      std::free(s);
      return;
    }
  }
  sqr_classical(c, a, n, M.p, M.R);
}

void mullow(u64* c, const u64* a, long na, const u64* b, long nb, long n, field::Mod M) {
  if (na > n) na = n;
  if (nb > n) nb = n;
  const long full = na + nb - 1;
  if (full < n) {
    mul(c, a, na, b, nb, M);
    for (long i = full; i < n; ++i) c[i] = 0;
    return;
  }
  if ((na < nb ? na : nb) >= kPolMulKaratsubaMin) {
    if (u64* s = take(mullow_karatsuba_scratch(n))) {
      mullow_karatsuba(c, a, na, b, nb, n, M.p, s);
      std::free(s);
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, n, M.p, M.R);
}

void mulmid(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  // The full product of the needed part of a, then the middle words of it.
  if (u64* t = take(na + nb - 1)) {
    mul(t, a, na, b, nb, M);
    for (long i = 0; i <= na - nb; ++i) c[i] = t[nb - 1 + i];
    std::free(t);
    return;
  }
  // No block: each middle coefficient as its own sum.
  for (long k = nb - 1; k < na; ++k) {
    u64 s = 0;
    for (long j = 0; j < nb; ++j) s = field::add(s, field::mul(a[k - j], b[j], M), M);
    c[k - nb + 1] = s;
  }
}

}  // namespace gcd6::poly
