// Helpers shared by the polynomial tests: random degrees, the primes the
// differential tests sweep, and failure reports that replay.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/testrand.hpp"

namespace gcd6::test {

// The moduli of the differential tests: 2^63 - 25, a prime just below 2^62,
// 1000003, 101 and 11.
inline const std::vector<std::uint64_t>& poly_primes() {
  static const std::vector<std::uint64_t> ps = {9223372036854775783ULL, 4611686018427387847ULL,
                                                1000003ULL, 101ULL, 11ULL};
  return ps;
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

// "name = [a0, a1, ...] (deg d)" for failure messages.
inline std::string show(const char* name, const std::vector<long>& a) {
  std::ostringstream o;
  o << name << " = [" << join(a) << "] (deg " << static_cast<int>(a.size()) - 1 << ")\n";
  return o.str();
}

inline std::string replay(std::uint64_t seed, int iter, std::uint64_t p) {
  std::ostringstream o;
  o << "seed " << seed << ", iteration " << iter << ", p = " << p << "\n";
  return o.str();
}

// Index of the first difference of two vectors (or of their lengths), -1 if equal.
inline long first_diff(const std::vector<long>& x, const std::vector<long>& y) {
  const std::size_t n = x.size() < y.size() ? x.size() : y.size();
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return static_cast<long>(i);
  return x.size() == y.size() ? -1 : static_cast<long>(n);
}

}  // namespace gcd6::test
