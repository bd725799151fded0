/*
 * Builds the text that failing assertions print, and finds where two vectors part.
 */
#include "support/report.hpp"

#include <sstream>

#include "support/testrand.hpp"

namespace gcd6::test {

std::string show(const char* name, const std::vector<long>& a) {
  // The size becomes signed before the subtraction, so an empty vector shows as [] (deg -1).
  std::ostringstream o;
  o << name << " = [" << join(a) << "] (deg " << static_cast<long>(a.size()) - 1 << ")\n";
  return o.str();
}

std::string replay(std::uint64_t seed, int iter, std::uint64_t p) {
  std::ostringstream o;
  o << "seed " << seed << ", iteration " << iter << ", p = " << p << "\n";
  return o.str();
}

std::string at_crossover(const char* constant, long k, long n) {
  std::ostringstream o;
  o << constant << " = " << k << ", size " << n << "\n";
  return o.str();
}

// A prefix differs at the shorter length: {1, 2} against {1, 2, 3} gives 2.
long first_diff(const std::vector<long>& x, const std::vector<long>& y) {
  const std::size_t n = x.size() < y.size() ? x.size() : y.size();
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return static_cast<long>(i);
  return x.size() == y.size() ? -1 : static_cast<long>(n);
}

}  // namespace gcd6::test
