// Two- and four-word sums, differences and products: worked edge cases, every
// permitted alias, and a differential test against GMP's mpn layer.
#include <gtest/gtest.h>

#include <cstring>

#include "wide_test.hpp"

using namespace gcd6::test;
using namespace gcd6::test::wide;

namespace {

constexpr u64 kMax = ~0ULL;

struct Case2 {
  const char* name;
  void (*fn)(UINT64*, const UINT64*);
  u64 x[2], y[2], want[2];
};

TEST(Wide, SumsAndDifferencesOfTwoWords) {
  const Case2 cases[] = {
      {"add128 carry through", add128, {kMax, kMax}, {1, 0}, {0, 0}},
      {"add128 low carry", add128, {kMax, 5}, {1, 0}, {0, 6}},
      {"sub128 borrow through", sub128, {0, 0}, {1, 0}, {kMax, kMax}},
      {"sub128 low borrow", sub128, {0, 6}, {1, 0}, {kMax, 5}},
  };
  for (const auto& c : cases) {
    UINT64 x[2] = {c.x[0], c.x[1]};
    c.fn(x, c.y);
    EXPECT_EQ(x[0], c.want[0]) << c.name;
    EXPECT_EQ(x[1], c.want[1]) << c.name;
  }
}

struct Case4 {
  const char* name;
  void (*fn)(UINT64*, const UINT64*);
  u64 x[4], y[4], want[4];
};

TEST(Wide, SumsAndDifferencesOfFourWords) {
  const Case4 cases[] = {
      {"add256 wraps", add256, {kMax, kMax, kMax, kMax}, {1, 0, 0, 0}, {0, 0, 0, 0}},
      {"add256 carry to word 3", add256, {kMax, kMax, kMax, 7}, {1, 0, 0, 0}, {0, 0, 0, 8}},
      {"add256 carry from word 1", add256, {0, kMax, kMax, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}},
      {"sub256 wraps", sub256, {0, 0, 0, 0}, {1, 0, 0, 0}, {kMax, kMax, kMax, kMax}},
      {"sub256 borrow from word 3", sub256, {0, 0, 0, 8}, {1, 0, 0, 0}, {kMax, kMax, kMax, 7}},
  };
  for (const auto& c : cases) {
    UINT64 x[4];
    std::memcpy(x, c.x, sizeof x);
    c.fn(x, c.y);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(x[i], c.want[i]) << c.name << " word " << i;
  }
}

TEST(Wide, ProductsWorkedExamples) {
  UINT64 z[4] = {9, 9, 9, 9};
  mul128(z, kMax, kMax);
  EXPECT_EQ(z[0], 1u);
  EXPECT_EQ(z[1], kMax - 1);
  EXPECT_EQ(z[2], 9u) << "mul128 writes two words only";

  const UINT64 m[2] = {kMax, kMax};
  const UINT64 want[4] = {1, 0, kMax - 1, kMax};
  UINT64 p[4], q[4];
  mul256(p, m, m);
  mul256i(q, kMax, kMax, kMax, kMax);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i], want[i]) << "mul256 word " << i;
    EXPECT_EQ(q[i], want[i]) << "mul256i word " << i;
  }

  UINT64 a[2] = {kMax, kMax};
  fma128(a, 1, 1);
  EXPECT_EQ(a[0], 0u);
  EXPECT_EQ(a[1], 0u);
  UINT64 b[2] = {0, 0};
  fms128(b, 1, 1);
  EXPECT_EQ(b[0], kMax);
  EXPECT_EQ(b[1], kMax);
  UINT64 c[4] = {kMax, kMax, kMax, kMax};
  const UINT64 one[2] = {1, 0};
  fma256(c, one, one);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], 0u) << "fma256 wraps, word " << i;
  fms256(c, one, one);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], kMax) << "fms256 wraps, word " << i;
}

TEST(Wide, OperandsAsDestination) {
  Rng g(test_seed(21));
  for (int it = 0; it < scaled(200); ++it) {
    const u64 x[4] = {g.biased_word(), g.biased_word(), g.biased_word(), g.biased_word()};
    const u64 z0[4] = {g.biased_word(), g.biased_word(), g.biased_word(), g.biased_word()};
    const std::string at = " seed " + std::to_string(g.seed()) + " it " + std::to_string(it) +
                           " x = " + hex(x, 4) + " z = " + hex(z0, 4);
    UINT64 a[4], b[4];
    // Same array on both sides: twice the value, or zero.
    std::memcpy(a, x, sizeof a);
    add128(a, a);
    EXPECT_EQ(to128(a), to128(x) * 2) << "add128" << at;
    std::memcpy(a, x, sizeof a);
    sub128(a, a);
    EXPECT_EQ(to128(a), 0u) << "sub128" << at;
    std::memcpy(a, x, sizeof a);
    std::memcpy(b, x, sizeof b);
    add256(a, a);
    add256(b, x);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << "add256" << at;
    std::memcpy(a, x, sizeof a);
    sub256(a, a);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], 0u) << "sub256" << at;

    // fma256 / fms256 with z also a factor equal the unaliased call.
    for (int k = 0; k < 2; ++k) {
      auto fn = k == 0 ? fma256 : fms256;
      const char* name = k == 0 ? "fma256" : "fms256";
      UINT64 y[2] = {x[2], x[3]};
      UINT64 want[4];
      std::memcpy(want, z0, sizeof want);
      const UINT64 xf[2] = {z0[0], z0[1]};
      fn(want, xf, y);
      std::memcpy(a, z0, sizeof a);
      fn(a, a, y);  // z is x
      EXPECT_EQ(0, std::memcmp(a, want, sizeof a)) << name << " z = x" << at;
      UINT64 want2[4];
      std::memcpy(want2, z0, sizeof want2);
      fn(want2, xf, xf);
      std::memcpy(a, z0, sizeof a);
      fn(a, a, a);  // z is x and y
      EXPECT_EQ(0, std::memcmp(a, want2, sizeof a)) << name << " z = x = y" << at;
    }
  }
}

TEST(Wide, AgreesWithGmp) {
  Rng g(test_seed(22));
  for (int it = 0; it < scaled(2000); ++it) {
    const u64 x[2] = {g.biased_word(), g.biased_word()};
    const u64 y[2] = {g.biased_word(), g.biased_word()};
    const u64 z0[4] = {g.biased_word(), g.biased_word(), g.biased_word(), g.biased_word()};
    const std::string at = " seed " + std::to_string(g.seed()) + " it " + std::to_string(it) +
                           " x = " + hex(x, 2) + " y = " + hex(y, 2) + " z = " + hex(z0, 4);
    mp_limb_t p[4], s[4], t[4], w[4];
    mpn_mul_n(p, x, y, 2);
    mpn_add_n(s, z0, p, 4);
    mpn_sub_n(t, z0, p, 4);

    UINT64 z[4];
    mul256(z, x, y);
    EXPECT_EQ(0, std::memcmp(z, p, sizeof z)) << "mul256" << at << " want " << hex(p, 4);
    mul256i(z, x[0], x[1], y[0], y[1]);
    EXPECT_EQ(0, std::memcmp(z, p, sizeof z)) << "mul256i" << at;
    std::memcpy(z, z0, sizeof z);
    fma256(z, x, y);
    EXPECT_EQ(0, std::memcmp(z, s, sizeof z)) << "fma256" << at << " want " << hex(s, 4);
    std::memcpy(z, z0, sizeof z);
    fms256(z, x, y);
    EXPECT_EQ(0, std::memcmp(z, t, sizeof z)) << "fms256" << at << " want " << hex(t, 4);
    std::memcpy(z, z0, sizeof z);
    add256(z, p);
    EXPECT_EQ(0, std::memcmp(z, s, sizeof z)) << "add256" << at;
    std::memcpy(z, z0, sizeof z);
    sub256(z, p);
    EXPECT_EQ(0, std::memcmp(z, t, sizeof z)) << "sub256" << at;

    // Two-word operations modulo 2^128.
    mpn_mul_n(w, x, y, 1);
    UINT64 a[2];
    mul128(a, x[0], y[0]);
    EXPECT_EQ(to128(a), to128(w)) << "mul128" << at;
    std::memcpy(a, z0, sizeof a);
    fma128(a, x[0], y[0]);
    EXPECT_EQ(to128(a), to128(z0) + to128(w)) << "fma128" << at;
    std::memcpy(a, z0, sizeof a);
    fms128(a, x[0], y[0]);
    EXPECT_EQ(to128(a), to128(z0) - to128(w)) << "fms128" << at;
    std::memcpy(a, x, sizeof a);
    add128(a, y);
    EXPECT_EQ(to128(a), to128(x) + to128(y)) << "add128" << at;
    std::memcpy(a, x, sizeof a);
    sub128(a, y);
    EXPECT_EQ(to128(a), to128(x) - to128(y)) << "sub128" << at;
  }
}

}  // namespace
