// Every crossover of interp/tuning.hpp at k - 1, k and k + 1, and the root
// finder across the powering's crossover of poly/tuning.hpp (its factors'
// degree), at primes of every size: the products of linear factors against
// FLINT, the Vandermonde solutions by recovering known coefficients, and the
// roots against the known root sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interp/interp_support.hpp"
#include "interp/tuning.hpp"
#include "poly/tuning.hpp"
#include "support/guard.hpp"
#include "support/report.hpp"

namespace gcd6::test {
namespace {

// k - 1, k and k + 1.
std::vector<int> around(int k) { return {k - 1, k, k + 1}; }

std::string where(const char* constant, int k, int n, std::uint64_t seed, int it, UINT64 p) {
  return at_crossover(constant, k, n) + replay(seed, it, p);
}

TEST(Crossover, LinearFactorProducts) {
  const std::uint64_t seed = test_seed(0x7501);
  Rng rng(seed);
  const int k = interp::kLambdaIterative;
  // At the entry, and where the halving gives halves of k - 1, k and k + 1.
  std::vector<int> sizes = around(k);
  for (int n : around(k)) sizes.push_back(2 * n);
  int it = 0;
  for (UINT64 p : primes_every_size(seed))
    for (int n : sizes) {
      std::vector<long> m(static_cast<std::size_t>(n));
      for (auto& x : m) x = static_cast<long>(rng.biased(p));
      const std::size_t un = static_cast<std::size_t>(n) & 0xffffff;  // bounded, for g++ 12
      Guarded L(un + 1), T(un);
      polLambda64s(m.data(), n, L.data(), T.data(), p);
      ASSERT_EQ(std::vector<long>(L.data(), L.data() + n + 1), flint_product(m, p))
          << where("kLambdaIterative", k, n, seed, it, p) << show("m", m);
      ASSERT_TRUE(L.intact() && T.intact()) << where("kLambdaIterative", k, n, seed, it, p);
      ++it;
    }
}

// sum_i c_i m_i^(s+k) for k < n.
std::vector<long> transposed_values(const std::vector<long>& c, const std::vector<long>& m,
                                    UINT64 p, long s) {
  const std::size_t n = m.size();
  std::vector<long> a(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    long pw = mulmod(c[i], powmod64s(m[i], s, static_cast<long>(p)), p);
    for (std::size_t k = 0; k < n; ++k) {
      a[k] = add64s(a[k], pw, static_cast<long>(p));
      pw = mulmod(pw, m[i], p);
    }
  }
  return a;
}

TEST(Crossover, VandermondeLanesAndBatches) {
  const std::uint64_t seed = test_seed(0x7502);
  Rng rng(seed);
  struct Row {
    const char* constant;
    int k;
    std::vector<int> n;
  };
  const int b = interp::kVanderBatch;
  std::vector<int> batches = around(b);
  for (int n : around(2 * b)) batches.push_back(n);
  const Row rows[] = {{"kVanderLanes", interp::kVanderLanes, around(interp::kVanderLanes)},
                      {"kVanderBatch", b, batches}};
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  int it = 0;
  for (const Row& row : rows)
    for (int n : row.n)
      for (long s : {0L, 1L, 1000003L}) {
        UINT64 p;
        do p = ps[rng.below(ps.size())];
        while (p <= static_cast<UINT64>(n));  // n distinct nonzero values
        const std::vector<long> m = distinct_nonzero(rng, n, p);
        std::vector<long> c(static_cast<std::size_t>(n));
        for (auto& x : c) x = static_cast<long>(rng.biased(p));
        const std::vector<long> a = transposed_values(c, m, p, s);
        const std::size_t un = static_cast<std::size_t>(n) & 0xffffff;  // bounded, for g++ 12
        Guarded C(un), L(un + 1), Q(un + 1), D(2);
        const std::string ctx = where(row.constant, row.k, n, seed, it, p) +
                                "s = " + std::to_string(s) + "\n" + show("m", m) + show("a", a);
        ASSERT_EQ(Vander(C.data(), a.data(), m.data(), L.data(), Q.data(), D.data(), n, p, s), n)
            << ctx;
        ASSERT_EQ(std::vector<long>(C.data(), C.data() + n), c) << ctx;
        ASSERT_EQ(std::vector<long>(L.data(), L.data() + n + 1), flint_product(m, p)) << ctx;
        ASSERT_TRUE(C.intact() && L.intact() && Q.intact() && D.intact()) << ctx;
        ++it;
      }
}

// Products of d distinct linear factors (a root 0 among them now and then,
// a constant factor always), d around the degree from which the powerings
// reduce by the inverse of the reversed modulus.
TEST(Crossover, RootsAcrossThePoweringCrossover) {
  const std::uint64_t seed = test_seed(0x7503);
  Rng rng(seed);
  const int k = poly::kPowModInverseMin;
  const std::vector<std::uint64_t> ps = primes_every_size(seed, true);
  int it = 0;
  for (int d : around(k))
    for (int zero = 0; zero < 2; ++zero, ++it) {
      UINT64 p;
      do p = ps[rng.below(ps.size())];
      while (p <= static_cast<UINT64>(4 * d));
      std::vector<long> rs = distinct_nonzero(rng, d - zero, p);
      if (zero) rs.push_back(0);
      std::vector<std::vector<long>> fs;
      for (long r : rs) fs.push_back({r == 0 ? 0 : static_cast<long>(p) - r, 1});
      fs.push_back({static_cast<long>(1 + rng.below(p - 1))});
      const std::vector<long> f = flint_mul(fs, p);
      const std::size_t ud = static_cast<std::size_t>(d) & 0xffffff;  // bounded, for g++ 12
      Guarded F(ud + 1), roots(ud), work(3 * ud - 1);
      std::copy(f.begin(), f.end(), F.data());
      const std::string ctx = where("kPowModInverseMin", k, d, seed, it, p) + show("f", f);
      const int n = polroots64s(F.data(), d, roots.data(), work.data(), p);
      ASSERT_EQ(n, d) << ctx;
      std::vector<long> got(roots.data(), roots.data() + n);
      if (zero) {
        ASSERT_EQ(got[0], 0) << ctx;
      }
      std::sort(got.begin(), got.end());
      std::sort(rs.begin(), rs.end());
      ASSERT_EQ(got, rs) << ctx;
      ASSERT_TRUE(F.intact() && roots.intact() && work.intact()) << ctx;
    }
}

}  // namespace
}  // namespace gcd6::test
