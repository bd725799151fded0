// Root finding: edge cases, the exact root order against a reference of the
// splitting written on FLINT, the root set against FLINT's root finder, room,
// determinism, and termination with a generator that cannot vary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "interp/interp_support.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

using Flint = peers::FlintPoly;

// Reference polroots64s; it also leaves the generator as the real one must.
std::vector<long> ref_roots(const std::vector<long>& fin, UINT64 p) {
  std::vector<long> out;
  size_t z = 0;
  while (z + 1 < fin.size() && fin[z] == 0) ++z;
  if (z > 0) out.push_back(0);
  std::vector<long> rest(fin.begin() + static_cast<long>(z), fin.end());
  if (rest.size() <= 1) return out;
  Flint f(rest, p), x(p), h(p), g(p);
  nmod_poly_make_monic(f, f);
  nmod_poly_set_coeff_ui(x, 1, 1);
  nmod_poly_powmod_ui_binexp(h, x, p - 1, f);
  nmod_poly_set_coeff_ui(h, 0, (nmod_poly_get_coeff_ui(h, 0) + p - 1) % p);
  if (nmod_poly_is_zero(h))
    nmod_poly_set(g, f);
  else
    nmod_poly_gcd(g, f, h);
  if (nmod_poly_degree(g) == 0) return out;
  seed = 1;
  mult = kMult;
  ref_split(g, p, out);
  return out;
}

std::vector<long> from_roots(const std::vector<long>& rs, long lead, UINT64 p) {
  std::vector<std::vector<long>> fs;
  for (long r : rs) fs.push_back({r == 0 ? 0 : static_cast<long>(p) - r, 1});
  fs.push_back({lead});
  return flint_mul(fs, p);
}

TEST(Roots, EdgeCases) {
  const UINT64 p = 1000003;
  struct Row {
    const char* name;
    std::vector<long> f;
    std::vector<long> roots;  // in the order written
  };
  const long P = static_cast<long>(p);
  const Row rows[] = {
      {"x^3 (x - 5)", {0, 0, 0, P - 5, 1}, {0, 5}},
      {"c x^4", {0, 0, 0, 0, 7}, {0}},
      {"constant", {9}, {}},
      {"2x + 4", {4, 2}, {P - 2}},
      {"x (x - 1)", {0, P - 1, 1}, {0, 1}},
  };
  for (const auto& row : rows) {
    bool ok = false;
    EXPECT_EQ(run_roots(row.f, p, &ok), row.roots) << row.name;
    EXPECT_TRUE(ok) << row.name;
  }
  // A repeated root counts once, in the order the splitting gives.
  auto f = from_roots({2, 2, 3}, 1, p);
  auto got = run_roots(f, p);
  EXPECT_EQ(got, ref_roots(f, p));
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<long>{2, 3}));
}

TEST(Roots, GeneratorResetOnlyWithRootsToSplit) {
  const UINT64 p = 1000003;
  // x^2 - c with c a non-residue: no root, generator untouched.
  long c = 2;
  while (powmod64s(c, (p - 1) / 2, p) == 1) ++c;
  seed = 77;
  mult = 99;
  EXPECT_TRUE(run_roots({static_cast<long>(p) - c, 0, 1}, p).empty());
  EXPECT_EQ(seed, 77u);
  EXPECT_EQ(mult, 99u);
  // Degree one after making monic: reset, but nothing drawn.
  EXPECT_EQ(run_roots({4, 2}, p), (std::vector<long>{static_cast<long>(p) - 2}));
  EXPECT_EQ(seed, 1u);
  EXPECT_EQ(mult, kMult);
}

// Exact order and final generator state against the reference, and the root
// set against FLINT's root finder, over random inputs with zero, repeated,
// missing and plentiful roots.
TEST(Roots, OrderAndSetMatchReference) {
  Rng rng(test_seed(0x7001));
  // Also primes 1 mod 2^23 and 1 mod 2^32, for the square roots of quadratic
  // pieces when p is 1 mod 4.
  std::vector<UINT64> primes = primes_every_size(rng.seed(), true);
  primes.push_back(998244353ULL);
  primes.push_back(9223372006790004737ULL);
  for (UINT64 p : primes) {
    for (int it = 0; it < scaled(5); ++it) {
      const int nr = static_cast<int>(rng.below(p < 200 ? 12 : 40));
      std::vector<long> rs;
      for (int i = 0; i < nr; ++i)
        rs.push_back(rng.below(6) == 0 ? (rs.empty() ? 0 : rs[rng.below(rs.size())])
                                       : static_cast<long>(rng.below(p)));
      std::vector<std::vector<long>> fs;
      for (long r : rs) fs.push_back({r == 0 ? 0 : static_cast<long>(p) - r, 1});
      if (rng.below(2)) fs.push_back(rng.poly(static_cast<int>(rng.below(6)), p));
      fs.push_back({static_cast<long>(1 + rng.below(p - 1))});
      auto f = flint_mul(fs, p);
      if (f.empty()) continue;
      bool ok = false;
      auto got = run_roots(f, p, &ok);
      const UINT64 s1 = seed;
      auto want = ref_roots(f, p);
      const std::string where = "seed=" + std::to_string(rng.seed()) + " it=" + std::to_string(it) +
                                " p=" + std::to_string(p) + " f=" + join(f);
      ASSERT_TRUE(ok) << where;
      ASSERT_EQ(got, want) << where;
      ASSERT_EQ(s1, seed) << where;
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, flint_roots(f, p)) << where;
      // Two calls on equal input write the same roots in the same order.
      seed = 12345;
      ASSERT_EQ(run_roots(f, p), want) << where;
    }
  }
}

// Direct splitting continues from the current generator state, whatever it is.
TEST(Roots, SplitFromCurrentState) {
  Rng rng(test_seed(0x7002));
  const UINT64 p = 9223372036854775783ULL;
  for (int it = 0; it < scaled(20); ++it) {
    const int d = 1 + static_cast<int>(rng.below(60));
    auto rs = distinct_nonzero(rng, d, p);
    auto f = from_roots(rs, 1, p);
    const UINT64 s0 = rng.word();
    const UINT64 m0 = rng.word() | 1;
    seed = s0;
    mult = m0;
    Flint F(f, p);
    std::vector<long> want;
    ref_split(F, p, want);
    const UINT64 s1 = seed;
    seed = s0;
    mult = m0;
    Guarded G(f.size()), roots(d), work(3 * d - 1);
    std::copy(f.begin(), f.end(), G.data());
    polsplit64s(G.data(), d, roots.data(), work.data(), p);
    ASSERT_EQ(std::vector<long>(roots.data(), roots.data() + d), want) << "f=" << join(f);
    ASSERT_EQ(seed, s1);
    ASSERT_TRUE(G.intact() && roots.intact() && work.intact());
  }
}

// A generator that cannot vary (seed = mult = 0, mult = 1, or one that reaches
// the zero state) must not keep polsplit64s from returning. Each case runs in a
// child that an alarm ends if the call hangs.
TEST(Roots, SplitReturnsWithFrozenGenerator) {
  const UINT64 p = 1000003;
  struct Case {
    const char* name;
    UINT64 s, m;
  };
  const Case cases[] = {{"seed = mult = 0", 0, 0},
                        {"mult = 1", 424242, 1},
                        {"mult = -1", 5, ~0ULL},
                        {"mult = 2, reaches 0", 3, 2},
                        {"mult of order 4: two draws in turn", 12345, (1ULL << 62) + 1}};
  for (const auto& c : cases) {
    // Roots a with a + r a residue for each value r the generator repeats in
    // the end, so that every attempt with them is trivial.
    seed = c.s;
    mult = c.m;
    for (int i = 0; i < 40; ++i) rand64s(static_cast<long>(p));
    const long r1 = rand64s(static_cast<long>(p)), r2 = rand64s(static_cast<long>(p));
    const long P = static_cast<long>(p);
    std::vector<long> rs;
    for (long a = 1; static_cast<int>(rs.size()) < 24; ++a)
      if (powmod64s((a + r1) % P, (P - 1) / 2, P) == 1 &&
          powmod64s((a + r2) % P, (P - 1) / 2, P) == 1)
        rs.push_back(a);
    const auto f = from_roots(rs, 1, p);
    auto res = run_in_child([&] {
      alarm(30);
      seed = c.s;
      mult = c.m;
      const int d = static_cast<int>(rs.size());
      Guarded G(f.size()), roots(d), work(3 * d - 1);
      std::copy(f.begin(), f.end(), G.data());
      polsplit64s(G.data(), d, roots.data(), work.data(), p);
      std::vector<long> got(roots.data(), roots.data() + d), want = rs;
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      std::printf("%s\n",
                  got == want && G.intact() && roots.intact() && work.intact() ? "ok" : "wrong");
    });
    EXPECT_EQ(res.signal, 0) << c.name;
    EXPECT_EQ(res.out, "ok\n") << c.name;
  }
}

TEST(Roots, SmallPrimes) {
  // Every monic polynomial of degree <= 4 over Z/3 and Z/5; spot checks over 7.
  for (UINT64 p : {3ULL, 5ULL, 7ULL}) {
    const int maxd = p == 7 ? 3 : 4;
    for (int d = 1; d <= maxd; ++d) {
      long total = 1;
      for (int i = 0; i < d; ++i) total *= static_cast<long>(p);
      for (long code = 0; code < total; ++code) {
        std::vector<long> f(d + 1);
        long c = code;
        for (int i = 0; i < d; ++i) {
          f[i] = c % static_cast<long>(p);
          c /= static_cast<long>(p);
        }
        f[d] = 1;
        bool ok = false;
        auto got = run_roots(f, p, &ok);
        ASSERT_TRUE(ok) << "p=" << p << " f=" << join(f);
        ASSERT_EQ(got, ref_roots(f, p)) << "p=" << p << " f=" << join(f);
      }
    }
  }
}

}  // namespace
}  // namespace gcd6::test
