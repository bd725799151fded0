// Root finding for primes p = q 2^v + 1 with a small odd q, where most roots
// come from the tangent Graeffe transform and the rest from the splitting: the
// root set against FLINT, the order and the generator against the reference of
// the splitting, at the degree where the transform starts and around it, on
// inputs whose powers collide (all, half, none), with repeated roots, the root
// 0 and factors without roots, and without the memory the transform needs.
#include <flint/ulong_extras.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "interp/interp_support.hpp"
#include "interp/tuning.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

using interp::kGraeffeMin;

// The smallest prime q' 2^v + 1 with q' >= q odd.
UINT64 fft_prime(UINT64 q, int v) {
  for (q |= 1;; q += 2) {
    const UINT64 p = (q << v) + 1;
    if (n_is_prime(p)) return p;
  }
}

// The primes: q = 1 (65537), small and large q (fft_prime(1001, 52) has
// q = 1035), a p where the subgroups are short for the degree (many
// collisions), and the chain's prime.
std::vector<UINT64> primes() {
  return {65537ULL,         fft_prime(3, 12) /* 12289 */, 998244353ULL,
          fft_prime(3, 30), fft_prime(1001, 52),          4179340454199820289ULL};
}

// An element of order 2^j (2^j divides p - 1).
long two_power_root(UINT64 p, int j) {
  const long P = static_cast<long>(p);
  long z = 2;
  while (powmod64s(z, (P - 1) / 2, P) == 1) ++z;
  return powmod64s(z, (P - 1) >> j, P);
}

enum Shape { kDistinct, kCoset, kHalfNegated, kMixed, kTenthNegated };
const char* const kShapeName[] = {"distinct", "coset of 2-power roots of unity", "half negated",
                                  "mixed",
                                  "a tenth negated, with 1 and -1 (the second round's shift)"};

// Roots (and a factor without roots for kMixed) for degree about d.
std::vector<std::vector<long>> factors(Rng& rng, Shape shape, int d, UINT64 p) {
  const long P = static_cast<long>(p);
  std::vector<long> rs;
  if (shape == kCoset) {
    int j = 0;
    while ((1L << j) < d) ++j;
    const long z = two_power_root(p, j), g = static_cast<long>(1 + rng.below(p - 1));
    long x = g;
    for (int i = 0; i < d; ++i, x = static_cast<long>(static_cast<unsigned __int128>(x) * z % p))
      rs.push_back(x);
  } else {
    // Negated roots collide with their partners at the first step.
    const int negated = shape == kHalfNegated ? d / 2 : shape == kTenthNegated ? d / 10 : 0;
    rs = distinct_nonzero(rng, d - negated, p);
    std::set<long> have(rs.begin(), rs.end());
    if (shape == kTenthNegated)
      for (long x : {1L, P - 1})
        if (have.insert(x).second) rs.push_back(x);
    for (std::size_t i = 0; static_cast<int>(rs.size()) < d && i < rs.size(); ++i)
      if (negated > 0 && have.insert(P - rs[i]).second) rs.push_back(P - rs[i]);
  }
  std::vector<std::vector<long>> fs;
  for (long r : rs) fs.push_back({P - r, 1});
  if (shape == kMixed) {
    for (int i = 0; i < 3; ++i) fs.push_back(fs[rng.below(fs.size())]);  // repeated
    fs.push_back(rng.poly(10, p));
    fs.back()[10] = 1;
    fs.push_back({0, 0, 1});  // x^2
  }
  fs.push_back({static_cast<long>(1 + rng.below(p - 1))});  // not monic
  return fs;
}

// The nonzero distinct roots in the order of the splitting after the reset,
// 0 first when it is a root.
std::vector<long> ref_order(const std::vector<long>& f, UINT64 p) {
  std::vector<long> set = flint_roots(f, p), out;
  if (!set.empty() && set[0] == 0) {
    out.push_back(0);
    set.erase(set.begin());
  }
  if (set.empty()) return out;
  seed = 1;
  mult = kMult;
  std::vector<std::vector<long>> fs;
  for (long r : set) fs.push_back({static_cast<long>(p) - r, 1});
  peers::FlintPoly F(flint_mul(fs, p), p);
  ref_split(F, p, out);
  return out;
}

TEST(RootsGraeffe, SetOrderAndStateAcrossPrimesAndShapes) {
  Rng rng(test_seed(0x7301));
  const int k = kGraeffeMin;
  // k - 1, k, k + 1, and 64, 65 where q = 1035 meets q <= kGraeffeSpread d.
  std::vector<int> degrees = {k - 1, k, k + 1, 64, 65, 300};
  if (scaled(1) > 1) degrees.push_back(3000);
  for (UINT64 p : primes())
    for (int d : degrees)
      for (Shape shape : {kDistinct, kCoset, kHalfNegated, kMixed, kTenthNegated}) {
        const std::vector<long> f = flint_mul(factors(rng, shape, d, p), p);
        const std::string where = std::string(kShapeName[shape]) + ", p = " + std::to_string(p) +
                                  ", d = " + std::to_string(f.size() - 1) +
                                  ", seed = " + std::to_string(rng.seed());
        bool ok = false;
        std::vector<long> got = run_roots(f, p, &ok);
        const UINT64 after = seed;
        ASSERT_TRUE(ok) << where;
        if (d <= 300) {
          ASSERT_EQ(got, ref_order(f, p)) << where;
          ASSERT_EQ(after, seed) << where;
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, flint_roots(f, p)) << where;
      }
}

// At a degree where the Graeffe steps and the cofactor's powers run on the
// transforms (on every code path the CTest variants choose): the set against
// FLINT and the order against the splitting's definition, whose draws follow
// from the set.
TEST(RootsGraeffe, OnTheTransforms) {
  Rng rng(test_seed(0x7305));
  for (UINT64 p : {4179340454199820289ULL, 998244353ULL})
    for (Shape shape : {kDistinct, kMixed, kTenthNegated}) {
      const std::vector<long> f = flint_mul(factors(rng, shape, 2048, p), p);
      const std::string where = std::string(kShapeName[shape]) + ", p = " + std::to_string(p);
      bool ok = false;
      const std::vector<long> got = run_roots(f, p, &ok);
      ASSERT_TRUE(ok) << where;
      std::vector<long> sorted = got;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(sorted, flint_roots(f, p)) << where;
      // polsplit64s on the nonzero roots' product from the reset state writes
      // the same order.
      std::vector<long> nz(got.begin() + (got[0] == 0 ? 1 : 0), got.end());
      std::vector<std::vector<long>> fs;
      for (long r : nz) fs.push_back({static_cast<long>(p) - r, 1});
      const std::vector<long> g = flint_mul(fs, p);
      const int d = static_cast<int>(nz.size());
      seed = 1;
      mult = kMult;
      Guarded G(g.size()), roots(d), work(3 * d - 1);
      std::copy(g.begin(), g.end(), G.data());
      polsplit64s(G.data(), d, roots.data(), work.data(), p);
      ASSERT_EQ(std::vector<long>(roots.data(), roots.data() + d), nz) << where;
    }
}

// Primes whose subgroups hold few points: roots repeated, all of Z/p
// (x^(p-1) - 1), and factors without roots.
TEST(RootsGraeffe, TinyPrimes) {
  Rng rng(test_seed(0x7304));
  for (UINT64 p : {17ULL, 97ULL, 257ULL, 769ULL}) {
    const long P = static_cast<long>(p);
    for (int d = kGraeffeMin - 1; d <= 24 && d < P; ++d)
      for (int it = 0; it < 3; ++it) {
        std::vector<std::vector<long>> fs;
        for (int i = 0; i < d; ++i) fs.push_back({static_cast<long>(rng.below(p)), 1});
        if (it == 2) fs.push_back(rng.poly(3, p));
        fs.push_back({static_cast<long>(1 + rng.below(p - 1))});
        const std::vector<long> f = flint_mul(fs, p);
        if (f.size() < 2) continue;
        const std::string where = "p = " + std::to_string(p) + ", f = " + join(f);
        bool ok = false;
        std::vector<long> got = run_roots(f, p, &ok);
        ASSERT_TRUE(ok) << where;
        ASSERT_EQ(got, ref_order(f, p)) << where;
      }
    // Every nonzero element a root: x^(p-1) - 1, when p - 1 <= 300.
    if (p <= 301) {
      std::vector<long> f(p, 0);
      f[0] = P - 1;
      f[p - 1] = 1;
      bool ok = false;
      std::vector<long> got = run_roots(f, p, &ok);
      ASSERT_TRUE(ok) << p;
      ASSERT_EQ(got, ref_order(f, p)) << p;
    }
  }
}

// polsplit64s continues from the generator state it is given.
TEST(RootsGraeffe, SplitFromCurrentState) {
  Rng rng(test_seed(0x7302));
  for (UINT64 p : primes())
    for (int d : {kGraeffeMin, 200}) {
      const auto rs = distinct_nonzero(rng, d, p);
      std::vector<std::vector<long>> fs;
      for (long r : rs) fs.push_back({static_cast<long>(p) - r, 1});
      const std::vector<long> f = flint_mul(fs, p);
      const UINT64 s0 = rng.word(), m0 = rng.word() | 1;
      seed = s0;
      mult = m0;
      std::vector<long> want;
      peers::FlintPoly F(f, p);
      ref_split(F, p, want);
      const UINT64 s1 = seed;
      seed = s0;
      mult = m0;
      Guarded G(f.size()), roots(d), work(3 * d - 1);
      std::copy(f.begin(), f.end(), G.data());
      polsplit64s(G.data(), d, roots.data(), work.data(), p);
      ASSERT_EQ(std::vector<long>(roots.data(), roots.data() + d), want) << "p = " << p;
      ASSERT_EQ(seed, s1) << "p = " << p;
      ASSERT_TRUE(G.intact() && roots.intact() && work.intact()) << "p = " << p;
    }
}

// Without the transform's block the splitting alone runs: the same roots in
// the same order.
TEST(RootsGraeffe, WithoutMemoryTheSameRoots) {
#if defined(GCD6_CHECKED)
  GTEST_SKIP() << "address-space cap not usable under the sanitizers";
#else
  Rng rng(test_seed(0x7303));
  const UINT64 p = 4179340454199820289ULL;
  const std::vector<long> f = flint_mul(factors(rng, kMixed, 400, p), p);
  bool ok = false;
  const std::vector<long> want = run_roots(f, p, &ok);
  ASSERT_TRUE(ok);
  auto res = run_in_child([&] {
    const int d = static_cast<int>(f.size()) - 1;
    std::vector<long> F(f), roots(d), work(3 * d - 1);
    if (!starve_heap(4UL << 20)) return;
    const int n = polroots64s(F.data(), d, roots.data(), work.data(), p);
    const bool same =
        n == static_cast<int>(want.size()) && std::equal(want.begin(), want.end(), roots.begin());
    if (write(1, same ? "same\n" : "differs\n", same ? 5 : 8) < 0) return;
  });
  ASSERT_EQ(res.exit_code, 0);
  EXPECT_EQ(res.out, "same\n");
#endif
}

}  // namespace
}  // namespace gcd6::test
