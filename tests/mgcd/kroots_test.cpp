// The program's root finder modulo 29 * 2^57 + 1 (split by the bits of the logarithms): every
// root of products of distinct x - omega^e, whatever the exponents share, and a refusal for
// polynomials that do not split into distinct nonzero roots.
#include "kroots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "kronecker.hpp"
#include "support.hpp"

namespace {

using u64 = std::uint64_t;
constexpr u64 p = kron::kPrime;
const long lp = static_cast<long>(p);

using gcd6::test::base_seed;

u64 pw(u64 a, u64 e) {
  return static_cast<u64>(powmod64s(static_cast<long>(a), static_cast<long>(e), lp));
}

// prod (x - r) over rs, monic, rs.size() + 1 words.
std::vector<long> from_roots(const std::vector<u64>& rs) {
  std::vector<long> f{1};
  for (u64 r : rs) {
    std::vector<long> g(f.size() + 1, 0);
    for (std::size_t i = 0; i < f.size(); ++i) {
      g[i + 1] = add64s(g[i + 1], f[i], lp);
      g[i] = sub64s(g[i], static_cast<long>(mul64s(static_cast<u64>(f[i]), r, p)), lp);
    }
    f = std::move(g);
  }
  return f;
}

std::string describe(const std::vector<u64>& es) {
  std::string s;
  for (u64 e : es) s += " " + std::to_string(e);
  return s;
}

TEST(KroneckerRoots, EveryRootOfDistinctPowers) {
  const u64 omega = kron::primitive_root();
  const kron::Roots roots(omega);
  const kron::DiscreteLog dlog(omega, true);
  std::mt19937_64 rng(base_seed());
  struct Shape {
    const char* name;
    int t;
    u64 span;  // exponents drawn below span
  };
  const Shape shapes[] = {
      {"one root", 1, u64{1} << 40},  {"two roots", 2, 1000},
      {"small exponents", 30, 64},    {"exponents below 2^40", 60, u64{1} << 40},
      {"the whole group", 90, p - 1}, {"degree above 128", 140, u64{1} << 50},
  };
  for (const Shape& s : shapes)
    for (int rep = 0; rep < 3; ++rep) {
      std::vector<u64> es;
      while (static_cast<int>(es.size()) < s.t) {
        const u64 e = rng() % s.span;
        if (std::find(es.begin(), es.end(), e) == es.end()) es.push_back(e);
      }
      std::vector<u64> want;
      for (u64 e : es) want.push_back(pw(omega, e));
      const std::vector<long> f = from_roots(want);
      std::vector<u64> got, low;
      std::vector<int> bits;
      ASSERT_TRUE(roots(f.data(), s.t, got, &low, &bits))
          << s.name << ", exponents" << describe(es);
      // Each root's known low bits of its logarithm, and the logarithm below the bound from them.
      const int below = s.span > 1 ? 64 - __builtin_clzll(s.span - 1) : 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        const u64 e = es[static_cast<std::size_t>(std::find(want.begin(), want.end(), got[i]) -
                                                  want.begin())];
        ASSERT_LT(bits[i], 64);
        EXPECT_EQ(e % (u64{1} << bits[i]), low[i]) << s.name << ", e = " << e;
        if (below <= 57) {
          const int b = std::min(bits[i], below);
          EXPECT_EQ(dlog.below(got[i], below, low[i] % (u64{1} << b), b), e)
              << s.name << ", e = " << e;
          EXPECT_EQ(dlog.below(got[i], 0, 0, 0), e == 0 ? 0 : p - 1) << "a bound below e = " << e;
        } else {
          EXPECT_EQ(dlog(got[i]), e);
        }
      }
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want) << s.name << ", exponents" << describe(es);
    }
}

TEST(KroneckerRoots, ExponentsAlikeInTheirLowBits) {
  // Exponents equal modulo 2^57 differ only in the part of order 29; equal modulo 2^k for a
  // large k, they split only at the last bits.
  const u64 omega = kron::primitive_root();
  const kron::Roots roots(omega);
  const std::vector<std::vector<u64>> sets = {
      {5, 5 + (u64{1} << 57), 5 + (u64{3} << 57), 5 + (u64{28} << 57)},
      {7, 7 + (u64{1} << 56), 7 + (u64{1} << 55), 7 + (u64{3} << 55)},
      {0, u64{1} << 57, 1, 1 + (u64{1} << 57), 2 + (u64{5} << 57)},
  };
  for (const auto& es : sets) {
    std::vector<u64> want;
    for (u64 e : es) want.push_back(pw(omega, e));
    const std::vector<long> f = from_roots(want);
    std::vector<u64> got;
    ASSERT_TRUE(roots(f.data(), static_cast<int>(es.size()), got)) << describe(es);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << describe(es);
  }
}

TEST(KroneckerRoots, RefusesWhatDoesNotSplit) {
  const u64 omega = kron::primitive_root();
  const kron::Roots roots(omega);
  const u64 a = pw(omega, 12345), b = pw(omega, 999);
  std::vector<u64> got;
  // A repeated root.
  const std::vector<long> twice = from_roots({a, a, b});
  EXPECT_FALSE(roots(twice.data(), 3, got));
  // The root 0.
  const std::vector<long> zero = from_roots({0, a});
  EXPECT_FALSE(roots(zero.data(), 2, got));
  // x^2 - omega (omega is no square) times x - a: an irreducible factor.
  std::vector<long> q{neg64s(static_cast<long>(omega), lp), 0, 1}, f(4, 0);
  polmul64s(q.data(), from_roots({a}).data(), f.data(), 2, 1, lp);
  EXPECT_FALSE(roots(f.data(), 3, got));
}

}  // namespace
