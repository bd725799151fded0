// The portable products on up to six primes below 2^25 (ntt/exact.hpp, the
// portable path on x86-64) against FLINT, on that path (ctest poly_portable
// and poly_sse2): each change of the number of primes or of centring at its
// lengths T - 1, T, T + 1, the longest transforms, 2^19 and 3 2^18, the
// longer products in pieces, and where those give out.
#include <flint/ulong_extras.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gcd6.h"
#include "ntt/exact_primes.hpp"
#include "ntt/tuning.hpp"
#include "poly/poly_support.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

// Whether the products run on these primes: the portable path of x86-64
// (forced, or a processor without AVX2 and FMA). Elsewhere the tests would
// only repeat the other products' tests.
bool exact_path() {
#if defined(__x86_64__)
  const char* env = std::getenv("GCD6_CPU");
  if (env != nullptr && (std::strcmp(env, "portable") == 0 || std::strcmp(env, "sse2") == 0))
    return true;
  __builtin_cpu_init();
  return !__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma");
#else
  return false;
#endif
}

// polmul64s(a, b) and, for equal lengths, polsqr64s(a), against FLINT.
void check(const Poly& a, const Poly& b, std::uint64_t p, const std::string& ctx) {
  const long lp = static_cast<long>(p);
  const int da = deg(a), db = deg(b);
  const Poly want = mul(a, b, p);
  Guarded c(static_cast<std::size_t>(da + db + 1));
  int d = polmul64s(a.data(), b.data(), c.data(), da, db, lp);
  const Poly got(c.data(), c.data() + d + 1);
  ASSERT_EQ(got, want) << ctx << "first difference at " << first_diff(got, want);
  ASSERT_TRUE(c.intact()) << ctx;
  if (da != db) return;
  const Poly want2 = mul(a, a, p);
  Guarded s(static_cast<std::size_t>(2 * da + 1));
  d = polsqr64s(a.data(), s.data(), da, lp);
  ASSERT_EQ(Poly(s.data(), s.data() + d + 1), want2)
      << "square\n"
      << ctx << "first difference at " << first_diff(Poly(s.data(), s.data() + d + 1), want2);
  ASSERT_TRUE(s.intact()) << ctx;
}

// For k = 1 .. 5 primes, the prime p whose bounds Q_k / (p - 1)^2 (the
// uncentred form's last length) and twice that (the centred one's) fall
// between 2500 and 9000, above both crossovers to the transforms; at each
// length where the form changes, T - 1, T and T + 1, balanced, with every
// coefficient p - 1 (the largest sums) and at random. Six primes are
// reached only by p above 2^55, at lengths the other tests take.
TEST(NttExact, EveryFormAtItsBoundsMatchesFlint) {
  if (!exact_path()) GTEST_SKIP() << "GCD6_CPU=portable or sse2 runs it";
  const std::uint64_t seed = test_seed(141);
  Rng r(seed);
  int it = 0;
  for (int k = 1; k <= 5; ++k) {
    long double Q = 1;
    for (int i = 0; i < k; ++i) Q *= static_cast<long double>(ntt::kExactPrimes[i]);
    std::uint64_t p = static_cast<std::uint64_t>(std::sqrt(Q / 3000));
    while (!n_is_prime(p)) --p;
    const auto form = [&](long n) {
      const ntt::Form F = ntt::exact_form(n, p);
      return 2 * F.k + (F.centred ? 1 : 0);
    };
    int changes = 0;
    for (long n = std::max(ntt::kMulMinPortable, ntt::kSqrMinPortable) + 2; n <= 9000; ++n) {
      if (form(n) == form(n - 1)) continue;
      ++changes;
      for (long m = n - 1; m <= n + 1; ++m)
        for (const bool full : {true, false}) {
          Poly a = rand_poly(r, static_cast<int>(m - 1), p), b = a;
          if (full) {
            std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
            b = a;
          } else {
            b = rand_poly(r, static_cast<int>(m - 1), p);
          }
          const std::string ctx = replay(seed, it++, p) + "k = " + std::to_string(k) + ", length " +
                                  std::to_string(m) + (full ? ", all p - 1\n" : "\n");
          check(a, b, p, ctx);
          if (::testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(changes, 2) << "p = " << p << ", k = " << k;
  }
}

// The longest transforms, 2^19 (the second set of primes) and 3 2^18, and
// the products beyond them, taken in
// pieces (each piece transformed once, the pointwise sums of the products of
// pieces transformed back and their overlaps added) up to length
// 2^kExactPiecesMaxLog, and one past that (fp.hpp's primes): p = 2^63 - 25
// (six primes), a short operand (one piece), balanced ones (and the square),
// unequal long ones; all p - 1 (the largest sums) or random.
TEST(NttExact, LongestShapeAndPiecesMatchFlint) {
  if (!exact_path()) GTEST_SKIP() << "GCD6_CPU=portable or sse2 runs it";
  const std::uint64_t seed = test_seed(142);
  Rng r(seed);
  const std::uint64_t p = 9223372036854775783ULL;
  const long top = 3L << ntt::kExactTop, most = 1L << ntt::kExactPiecesMaxLog;
  const long cases[][2] = {{1L << 18, 1L << 18}, {top - 1999, 2000},
                           {top - 1998, 2000},   {(1L << 18) + 1, (1L << 18) + 1},
                           {300001, 200003},     {most - 1999, 2000},
                           {most - 1998, 2000}};
  int it = 0;
  for (const auto& c : cases) {
    const int na = static_cast<int>(c[0]), nb = static_cast<int>(c[1]);
    const bool full = it % 2 == 0;
    Poly a(static_cast<std::size_t>(na), static_cast<long>(p - 1));
    Poly b(static_cast<std::size_t>(nb), static_cast<long>(p - 1));
    if (!full) {
      a = rand_poly(r, na - 1, p);
      b = rand_poly(r, nb - 1, p);
    }
    check(a, b, p,
          replay(seed, it++, p) + "lengths " + std::to_string(na) + " and " + std::to_string(nb) +
              (full ? ", all p - 1\n" : "\n"));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace gcd6::test
