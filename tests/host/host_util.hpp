// Shared helpers of the host-object tests: plain modular arithmetic written
// out with 128-bit division (the reference the readers are checked against).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "support/testrand.hpp"

namespace gcd6::test {

using u64 = std::uint64_t;

inline u64 ref_mul(u64 a, u64 b, u64 p) {
  return static_cast<u64>(static_cast<unsigned __int128>(a) * b % p);
}
inline u64 ref_add(u64 a, u64 b, u64 p) {
  return static_cast<u64>((static_cast<unsigned __int128>(a) + b) % p);
}
inline u64 ref_pow(u64 a, u64 e, u64 p) {
  u64 r = 1 % p;
  a %= p;
  while (e) {
    if (e & 1) r = ref_mul(r, a, p);
    a = ref_mul(a, a, p);
    e >>= 1;
  }
  return r;
}
// Inverse modulo a prime p of a nonzero a.
inline u64 ref_inv(u64 a, u64 p) { return ref_pow(a, p - 2, p); }
inline u64 ref_red(long c, u64 p) {
  long r = c % static_cast<long>(p);
  return static_cast<u64>(r < 0 ? r + static_cast<long>(p) : r);
}

// Value of a term list at the point vals (vals[i] the value of x(i+1)).
inline u64 ref_poly(const std::vector<stub::Term>& terms, const std::vector<u64>& vals, u64 p) {
  u64 s = 0;
  for (const auto& t : terms) {
    u64 v = ref_red(t.coeff, p);
    for (std::size_t i = 0; i < t.exps.size(); ++i)
      v = ref_mul(v, ref_pow(vals[i], t.exps[i], p), p);
    s = ref_add(s, v, p);
  }
  return s;
}

// nt random terms in n variables: for each term its coefficient from coeff(),
// then its exponents, each uniform in [0, emax].
template <class Coeff>
std::vector<stub::Term> random_terms(Rng& rng, int nt, int n, long emax, Coeff coeff) {
  std::vector<stub::Term> terms;
  for (int k = 0; k < nt; ++k) {
    stub::Term t{{}, coeff()};
    for (int i = 0; i < n; ++i)
      t.exps.push_back(static_cast<long>(rng.below(static_cast<u64>(emax) + 1)));
    terms.push_back(t);
  }
  return terms;
}

inline std::string terms_str(const std::vector<stub::Term>& terms) {
  std::string s;
  for (const auto& t : terms) {
    s += std::to_string(t.coeff) + "*[";
    for (long e : t.exps) s += std::to_string(e) + " ";
    s += "] ";
  }
  return s;
}

inline std::string words_str(const std::vector<u64>& v) {
  std::string s;
  for (u64 x : v) s += std::to_string(x) + ", ";
  return s;
}

}  // namespace gcd6::test
