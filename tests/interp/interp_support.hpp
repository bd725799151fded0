// Shared helpers of the interpolation tests: FLINT oracles and small builders.
#pragma once

#include <flint/nmod_poly.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "gcd6.h"
#include "peers/flint_poly.hpp"
#include "support/guard.hpp"
#include "support/testrand.hpp"

namespace gcd6::test {

// The multiplier polroots64s leaves in the generator (and sets on its reset).
constexpr UINT64 kMult = 0x5851f42d4c957f2bULL;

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

// Reference: the random splitting step by step on FLINT polynomials, drawing
// from rand64s.
inline void ref_split(const nmod_poly_t f, UINT64 p, std::vector<long>& out) {
  const slong d = nmod_poly_degree(f);
  if (d == 1) {
    ulong c = nmod_poly_get_coeff_ui(f, 0);
    out.push_back(static_cast<long>(c == 0 ? 0 : p - c));
    return;
  }
  peers::FlintPoly b(p), h(p), g(p), q(p);
  for (;;) {
    long r = rand64s(static_cast<long>(p));
    nmod_poly_zero(b);
    nmod_poly_set_coeff_ui(b, 0, static_cast<ulong>(r));
    nmod_poly_set_coeff_ui(b, 1, 1);
    nmod_poly_powmod_ui_binexp(h, b, (p - 1) / 2, f);
    if (nmod_poly_degree(h) <= 0) continue;
    nmod_poly_set_coeff_ui(h, 0, (nmod_poly_get_coeff_ui(h, 0) + 1) % p);
    nmod_poly_gcd(g, h, f);
    if (nmod_poly_degree(g) == 0) continue;
    break;
  }
  nmod_poly_div(q, f, g);
  ref_split(q, p, out);
  ref_split(g, p, out);
}

// Runs polroots64s on a copy of f in guarded arrays of the stated room.
inline std::vector<long> run_roots(const std::vector<long>& f, UINT64 p, bool* room_ok = nullptr) {
  const int d = static_cast<int>(f.size()) - 1;
  Guarded F(f.size()), roots(std::max(d, 0)), work(d >= 1 ? 3 * d - 1 : 0);
  std::copy(f.begin(), f.end(), F.data());
  const int n = polroots64s(F.data(), d, roots.data(), work.data(), p);
  if (room_ok) *room_ok = F.intact() && roots.intact() && work.intact() && n >= 0 && n <= d;
  return std::vector<long>(roots.data(), roots.data() + std::max(n, 0));
}

}  // namespace gcd6::test
