// The internal products: classical below the Karatsuba crossovers, Karatsuba
// above, on one block of scratch; without it, the classical kernels.
#include "poly/product.hpp"

#include "base/scratch.hpp"
#include "poly/karatsuba.hpp"
#include "poly/mul.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

void mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  if ((na < nb ? na : nb) >= kPolMulKaratsubaMin) {
    Scratch s(mul_karatsuba_scratch(na > nb ? na : nb), std::nothrow);
    if (s.data() != nullptr) {
      mul_karatsuba(c, a, na, b, nb, M, s.data());
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, na + nb - 1, M);
}

void sqr(u64* c, const u64* a, long n, field::Mod M) {
  if (n >= kPolSqrKaratsubaMin) {
    Scratch s(sqr_karatsuba_scratch(n), std::nothrow);
    if (s.data() != nullptr) {
      sqr_karatsuba(c, a, n, M, s.data());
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
  if ((na < nb ? na : nb) >= kPolMulKaratsubaMin) {
    Scratch s(mullow_karatsuba_scratch(n), std::nothrow);
    if (s.data() != nullptr) {
      mullow_karatsuba(c, a, na, b, nb, n, M, s.data());
      return;
    }
  }
  mullow_classical(c, a, na, b, nb, n, M);
}

void mulmid(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  // The full product of the needed part of a, then the middle words of it.
  Scratch t(na + nb - 1, std::nothrow);
  if (t.data() != nullptr) {
    mul(t.data(), a, na, b, nb, M);
    for (long i = 0; i <= na - nb; ++i) c[i] = t.data()[nb - 1 + i];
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
