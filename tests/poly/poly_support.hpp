// Helpers shared by the polynomial tests: random degrees and polynomials,
// pairs with prescribed remainder degrees, and FLINT's products, sums and
// divisibility as references. The moduli come from primes_every_size and the
// failure reports from support/report.hpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "peers/flint_poly.hpp"
#include "support/report.hpp"
#include "support/testrand.hpp"

namespace gcd6::test {

using Poly = std::vector<long>;

inline int deg(const Poly& a) { return static_cast<int>(a.size()) - 1; }

inline Poly trimmed(Poly a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
  return a;
}

// A degree in -1..maxd, biased towards the small ones where the edge cases are.
inline int random_degree(Rng& r, int maxd = 300) {
  switch (r.below(8)) {
    case 0:
      return -1 + static_cast<int>(r.below(3));
    case 1:
    case 2:
    case 3:
      return static_cast<int>(r.below(17));
    default:
      return static_cast<int>(r.below(static_cast<std::uint64_t>(maxd) + 1));
  }
}

// A polynomial of degree exactly d (leading coefficient nonzero), biased coefficients.
inline Poly rand_poly(Rng& r, int d, std::uint64_t p) {
  if (d < 0) return {};
  Poly a = r.poly(d, p);
  if (a[d] == 0) a[d] = 1;
  return a;
}

inline Poly mul(const Poly& a, const Poly& b, std::uint64_t p) {
  peers::FlintPoly fa(a, p), fb(b, p), fc(p);
  nmod_poly_mul(fc, fa, fb);
  return fc.coeffs();
}

inline Poly add(const Poly& a, const Poly& b, std::uint64_t p) {
  peers::FlintPoly fa(a, p), fb(b, p), fc(p);
  nmod_poly_add(fc, fa, fb);
  return fc.coeffs();
}

// True when b divides a.
inline bool divides(const Poly& b, const Poly& a, std::uint64_t p) {
  peers::FlintPoly fa(a, p), fb(b, p), q(p), r(p);
  nmod_poly_divrem(q, r, fa, fb);
  return r.degree() < 0;
}

// A pair whose remainder sequence has the degrees degs[0] > degs[1] > ... (the last
// one the degree of the gcd, up to a unit), built upwards from the bottom:
// r(i-1) = q(i) r(i) + r(i+1) with random quotients of the right degrees.
inline std::pair<Poly, Poly> with_remainder_degrees(Rng& r, const std::vector<int>& degs,
                                                    std::uint64_t p) {
  Poly lo, hi = rand_poly(r, degs.back(), p);  // lo = 0, hi = the last nonzero remainder
  for (std::size_t i = degs.size() - 1; i-- > 0;) {
    Poly next = add(mul(rand_poly(r, degs[i] - degs[i + 1], p), hi, p), lo, p);
    lo = hi;
    hi = next;
  }
  return {hi, lo};
}

// A descending degree sequence from d0 with steps of 1, sometimes larger.
inline std::vector<int> random_degrees(Rng& r, int d0, int last) {
  std::vector<int> d = {d0};
  while (d.back() > last) {
    int step = r.below(4) == 0 ? 2 + static_cast<int>(r.below(6)) : 1;
    d.push_back(std::max(last, d.back() - step));
  }
  return d;
}

}  // namespace gcd6::test
