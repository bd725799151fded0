#include "support/testrand.hpp"

#include <cstdlib>
#include <sstream>

namespace gcd6::test {

std::uint64_t test_seed(std::uint64_t fallback) {
  const char* s = std::getenv("GCD6_SEED");
  return s && *s ? std::strtoull(s, nullptr, 0) : fallback;
}

int scaled(int n) {
  const char* s = std::getenv("GCD6_TEST_SCALE");
  double f = s && *s ? std::strtod(s, nullptr) : 1.0;
  if (!(f > 0)) f = 1.0;
  long k = static_cast<long>(n * f);
  return k < 1 ? 1 : static_cast<int>(k);
}

std::uint64_t Rng::biased(std::uint64_t n) {
  switch (below(8)) {
    case 0: {
      const std::uint64_t edge[] = {0, 1, n - 1, n / 2, n - 2};
      std::uint64_t v = edge[below(5)];
      return v < n ? v : 0;
    }
    case 1: {
      int b = static_cast<int>(below(64));
      std::uint64_t v = (std::uint64_t{1} << b) + below(3) - 1;
      return v < n ? v : v % n;
    }
    default:
      return below(n);
  }
}

std::uint64_t Rng::biased_word() {
  switch (below(6)) {
    case 0: return ~std::uint64_t{0} - below(3);
    case 1: return below(3);
    case 2: {
      int b = static_cast<int>(below(64));
      return (std::uint64_t{1} << b) + (below(3) - 1);
    }
    case 3: {
      int b = 1 + static_cast<int>(below(64));
      return b == 64 ? word() : word() >> (64 - b);
    }
    default: return word();
  }
}

std::vector<long> Rng::poly(int d, std::uint64_t p) {
  std::vector<long> a(d < 0 ? 0 : d + 1);
  int mode = static_cast<int>(below(10));
  for (auto& c : a) {
    if (mode == 0) c = static_cast<long>(p - 1);
    else if (mode == 1) c = below(4) == 0 ? static_cast<long>(below(p)) : 0;
    else c = static_cast<long>(below(p));
  }
  if (d >= 0 && a[d] == 0) a[d] = 1;
  return a;
}

std::string join(const long* a, int n) {
  std::ostringstream o;
  for (int i = 0; i < n; ++i) o << (i ? ", " : "") << a[i];
  return o.str();
}

std::string join(const std::vector<long>& a) { return join(a.data(), static_cast<int>(a.size())); }

const std::vector<std::uint64_t>& test_primes() {
  static const std::vector<std::uint64_t> ps = {
      9223372036854775783ULL,  // 2^63 - 25
      4611686018427387847ULL,  // just below 2^62
      2305843009213693951ULL,  // 2^61 - 1
      1000003ULL, 101ULL, 11ULL, 3ULL};
  return ps;
}

namespace {

std::uint64_t mulmod(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % n);
}

// Miller-Rabin on the first twelve primes as bases: exact below 2^64.
bool is_prime(std::uint64_t n) {
  if (n < 2) return false;
  const std::uint64_t bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  for (std::uint64_t q : bases)
    if (n % q == 0) return n == q;
  std::uint64_t d = n - 1;
  int r = 0;
  for (; d % 2 == 0; d /= 2) ++r;
  for (std::uint64_t a : bases) {
    std::uint64_t x = 1, b = a, e = d;
    for (; e; e >>= 1, b = mulmod(b, b, n))
      if (e & 1) x = mulmod(x, b, n);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    for (int i = 1; i < r && composite; ++i) {
      x = mulmod(x, x, n);
      if (x == n - 1) composite = false;
    }
    if (composite) return false;
  }
  return true;
}

}  // namespace

const std::vector<std::uint64_t>& bit_size_primes() {
  static const std::vector<std::uint64_t> ps = [] {
    std::vector<std::uint64_t> v;
    for (int b = 2; b <= 63; ++b) {
      std::uint64_t q = (std::uint64_t{1} << b) - 1;
      while (!is_prime(q)) --q;
      v.push_back(q);
    }
    return v;
  }();
  return ps;
}

}  // namespace gcd6::test
