// The internal products: classical below the Karatsuba crossovers, Karatsuba
// above on one block of scratch, the transforms (ntt/ntt.hpp) above theirs;
// when a block cannot be had, the next method down, and at the bottom the
// classical kernels, which need none.
#include "poly/product.hpp"

#include "base/scratch.hpp"
#include "ntt/ntt.hpp"
#include "poly/dot.hpp"
#include "poly/karatsuba.hpp"
#include "poly/mul.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

void mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  const long m = na < nb ? na : nb;
  if (ntt::mul_pays(m, na + nb - 1) && ntt::mul(c, a, na, b, nb, M)) return;
  if (m >= kPolMulKaratsubaMin) {
    Scratch s(mul_karatsuba_scratch(na > nb ? na : nb), std::nothrow);
    if (s.data() != nullptr) {
      mul_karatsuba(c, a, na, b, nb, M, s.data());
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, na + nb - 1, M);
}

void sqr(u64* c, const u64* a, long n, field::Mod M) {
  if (ntt::sqr_pays(n) && ntt::sqr(c, a, n, M)) return;
  if (n >= kPolSqrKaratsubaMin) {
    Scratch s(sqr_karatsuba_scratch(n), std::nothrow);
    if (s.data() != nullptr) {
      sqr_karatsuba(c, a, n, M, s.data());
      return;
    }
  }
  sqr_classical(c, a, n, M);
}

void mul_inplace(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  const long m = na < nb ? na : nb;
  // The transforms read both operands before they write c.
  if (ntt::mul_pays(m, na + nb - 1) && ntt::mul(c, a, na, b, nb, M)) return;
  if (m >= kPolMulKaratsubaMin) {
    if (c != a && c != b) {
      mul(c, a, na, b, nb, M);
      return;
    }
    const long copies = (c == a ? na : 0) + (c == b && b != a ? nb : 0);
    Scratch s(copies, std::nothrow);
    if (s.data() != nullptr) {
      const u64* x = a;
      const u64* y = b;
      u64* t = s.data();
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
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, na + nb - 1, M);
}

void sqr_inplace(u64* c, const u64* a, long n, field::Mod M) {
  if (ntt::sqr_pays(n) && ntt::sqr(c, a, n, M)) return;
  if (n >= kPolSqrKaratsubaMin) {
    if (c != a) {
      sqr(c, a, n, M);
      return;
    }
    Scratch s(n, std::nothrow);
    if (s.data() != nullptr) {
      for (long i = 0; i < n; ++i) s.data()[i] = a[i];
      sqr(c, s.data(), n, M);
      return;
    }
  }
  sqr_classical(c, a, n, M);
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
  const long m = na < nb ? na : nb;
  // The full product on the transforms (they cost the same up to the
  // transform length), only its low words recombined.
  if (m >= ntt::mul_min() && m >= kMullowTransformMin && ntt::mul_part(c, 0, n, a, na, b, nb, M))
    return;
  if (m >= kPolMulKaratsubaMin) {
    Scratch s(mullow_karatsuba_scratch(n), std::nothrow);
    if (s.data() != nullptr) {
      mullow_karatsuba(c, a, na, b, nb, n, M, s.data());
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, n, M);
}

namespace {

// The middle product by one dot product per coefficient, two neighbours per
// pass sharing their loads: (na - nb + 1) nb products, half of what the full
// product costs classically, and no scratch.
void mulmid_direct(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  const long nc = na - nb + 1;
  long s = 0;
  for (; s + 1 < nc; s += 2) {  // c[s + 1] and c[s]
    Acc hi, lo;
    dot2_rev_add(hi, lo, b, a + (nb + s), nb, M.p);
    c[s + 1] = acc_mod(hi, M);
    c[s] = acc_mod(lo, M);
  }
  if (s < nc) {
    Acc acc;
    dot_rev_add(acc, b, a + (nb - 1 + s), nb, M.p);
    c[s] = acc_mod(acc, M);
  }
}

}  // namespace

void mulmid(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  const long nc = na - nb + 1;
  if (nb < kMulmidDirectMax || nc < kMulmidDirectMax) {
    mulmid_direct(c, a, na, b, nb, M);
    return;
  }
  if (nb >= ntt::mul_min()) {
    // The cyclic product of length N >= na: coefficient i of a b for
    // nb - 1 <= i < na gets no wrapped term, since i + N >= na + nb - 1.
    ntt::Transformed T;
    if (T.prepare(b, nb, na, M) && T.mul(c, nc, a, na, nb - 1)) return;
  }
  // The full product, then its middle words; without a block, the dot products.
  Scratch t(na + nb - 1, std::nothrow);
  if (t.data() == nullptr) {
    mulmid_direct(c, a, na, b, nb, M);
    return;
  }
  mul(t.data(), a, na, b, nb, M);
  for (long i = 0; i < nc; ++i) c[i] = t.data()[nb - 1 + i];
}

}  // namespace gcd6::poly
