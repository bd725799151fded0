// Shared helpers of the interpolation tests: FLINT oracles and small builders.
#pragma once

#include <flint/nmod_poly.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "gcd6.h"
#include "peers/flint_poly.hpp"
#include "support/testrand.hpp"

namespace gcd6::test {

// Distinct nonzero values in [1, p), n of them (n < p).
inline std::vector<long> distinct_nonzero(Rng& rng, int n, std::uint64_t p) {
  std::set<long> seen;
  std::vector<long> v;
  while (static_cast<int>(v.size()) < n) {
    long x = static_cast<long>(1 + rng.below(p - 1));
    if (seen.insert(x).second) v.push_back(x);
  }
  return v;
}

// prod (x - m_i) by FLINT.
inline std::vector<long> flint_product(const std::vector<long>& m, std::uint64_t p) {
  nmod_t mod;
  nmod_init(&mod, p);
  std::vector<long> L(m.size() + 1);
  _nmod_poly_product_roots_nmod_vec(reinterpret_cast<mp_ptr>(L.data()),
                                    reinterpret_cast<mp_srcptr>(m.data()),
                                    static_cast<slong>(m.size()), mod);
  return L;
}

// The distinct roots of f (coefficients low first) in the field, sorted.
inline std::vector<long> flint_roots(const std::vector<long>& f, std::uint64_t p) {
  peers::FlintPoly F(f, p);
  nmod_poly_factor_t R;
  nmod_poly_factor_init(R);
  nmod_poly_roots(R, F, 0);
  std::vector<long> out;
  for (slong i = 0; i < R->num; ++i) {
    const ulong c0 = nmod_poly_get_coeff_ui(R->p + i, 0);
    out.push_back(static_cast<long>(c0 == 0 ? 0 : p - c0));
  }
  nmod_poly_factor_clear(R);
  std::sort(out.begin(), out.end());
  return out;
}

// Product of the polynomials given by their coefficient lists, by FLINT.
inline std::vector<long> flint_mul(const std::vector<std::vector<long>>& fs, std::uint64_t p) {
  peers::FlintPoly A(std::vector<long>{1}, p);
  for (const auto& f : fs) {
    const peers::FlintPoly B(f, p);
    nmod_poly_mul(A, A, B);
  }
  return A.coeffs();
}

inline long mulmod(long a, long b, std::uint64_t p) {
  return static_cast<long>(mul64s(static_cast<UINT64>(a), static_cast<UINT64>(b), p));
}

}  // namespace gcd6::test
