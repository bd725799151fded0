// Two-word reciprocal record and reduction: worked records (the step-7 corner
// included), the exact reciprocal for every divisor length, the three-by-two
// step, rec256 and mulrec128 against GMP and against the long division.
#include <gtest/gtest.h>

#include "support/child.hpp"
#include "wide/wide.hpp"
#include "wide_test.hpp"

using namespace gcd6::test;
using namespace gcd6::test::wide;

namespace {

constexpr u64 kMax = ~0ULL;
constexpr u64 kTop = 1ULL << 63;

// The library's three-by-two step (wide::div32_norm) on an unnormalised
// U = (u2:u1:u0) by the divisor D of a record R = (shift, v, d0, d1) from
// recip2: U shifted in, the remainder shifted back out, as rec256 does once
// per call. Pre: (u2:u1) < D. *q = floor(U / D), r[0..1] = U mod D.
void rec32(u64 u0, u64 u1, u64 u2, u64 shift, u64 v, u64 d0, u64 d1, u64* q, u64* r) {
  const unsigned s = static_cast<unsigned>(shift);
  u64 a2 = u2, a1 = u1, a0 = u0;
  if (s != 0) {
    a2 = (u2 << s) | (u1 >> (64 - s));
    a1 = (u1 << s) | (u0 >> (64 - s));
    a0 = u0 << s;
  }
  u64 r1, r0;
  *q = gcd6::wide::div32_norm(a2, a1, a0, v, d0, d1, &r1, &r0);
  if (s != 0) {
    r0 = (r0 >> s) | (r1 << (64 - s));
    r1 >>= s;
  }
  r[0] = r0;
  r[1] = r1;
}

struct RecipCase {
  const char* name;
  u64 D[2];
  recip_t want;
};

TEST(Recip2, WorkedRecords) {
  const RecipCase cases[] = {
      {"2^64", {0, 1}, {63, kMax, 0, kTop}},
      {"2^64 + 1", {1, 1}, {63, kMax - 1, kTop, kTop}},
      {"2^128 - 1", {kMax, kMax}, {0, 0, kMax, kMax}},
      // Step 7 carries with p = d1 and t0 < d0: one decrement there, not two.
      {"step 7 carry, p = d1",
       {0xf5313ac0d3fcd5c8, 0x9600a35a099950d8},
       {0, 0xb4e63f84ab0e6ae1, 0xf5313ac0d3fcd5c8, 0x9600a35a099950d8}},
      {"step 7 carry, p = d1 (2)",
       {0xe3895584a199b51c, 0x94f4733f3e7d1bfb},
       {0, 0xb7f8deaa008545d2, 0xe3895584a199b51c, 0x94f4733f3e7d1bfb}},
      // The same divisor shifted right: the record is that of its normal form.
      {"step 7 divisor / 8",
       {0x1ea627581a7f9ab9, 0x12c0146b41332a1b},
       {3, 0xb4e63f84ab0e6ae1, 0xf5313ac0d3fcd5c8, 0x9600a35a099950d8}},
  };
  for (const auto& c : cases) {
    const recip_t R = recip2(c.D);
    EXPECT_EQ(R.shift, c.want.shift) << c.name;
    EXPECT_EQ(R.v, c.want.v) << c.name;
    EXPECT_EQ(R.d0, c.want.d0) << c.name;
    EXPECT_EQ(R.d1, c.want.d1) << c.name;
    EXPECT_EQ(R.v, ref_v(R.d0, R.d1)) << c.name;
  }
}

TEST(Recip2, ReciprocalIsExactForEveryLength) {
  Rng g(test_seed(31));
  for (int b = 65; b <= 128; ++b) {
    for (int it = 0; it < scaled(300); ++it) {
      const u128 D = with_bits(g, b);
      const u64 Dw[2] = {static_cast<u64>(D), static_cast<u64>(D >> 64)};
      const recip_t R = recip2(Dw);
      const u128 Dn = D << (128 - b);
      ASSERT_EQ(R.shift, static_cast<u64>(128 - b)) << "D = " << hex(Dw, 2);
      ASSERT_EQ(R.d0, static_cast<u64>(Dn)) << "D = " << hex(Dw, 2);
      ASSERT_EQ(R.d1, static_cast<u64>(Dn >> 64)) << "D = " << hex(Dw, 2);
      ASSERT_EQ(R.v, ref_v(R.d0, R.d1))
          << "seed " << g.seed() << " bits " << b << " it " << it << " D = " << hex(Dw, 2);
    }
  }
}

TEST(Recip2, ZeroHighWordStops) {
  for (u64 lo : {u64{0}, u64{1}, kMax}) {
    const ChildResult res = run_in_child([lo] {
      const UINT64 D[2] = {lo, 0};
      (void)recip2(D);
    });
    EXPECT_EQ(res.exit_code, 1) << "D[0] = " << lo;
    EXPECT_EQ(res.out, "division by zero\n") << "D[0] = " << lo;
  }
}

TEST(Recip2, ThreeByTwoStep) {
  Rng g(test_seed(32));
  for (int it = 0; it < scaled(4000); ++it) {
    const int b = 65 + static_cast<int>(g.below(64));
    const u128 D = with_bits(g, b);
    const u64 Dw[2] = {static_cast<u64>(D), static_cast<u64>(D >> 64)};
    const recip_t R = recip2(Dw);
    // U = q * D + r with q < 2^64, r < D: the step's whole domain.
    const u128 q = g.below(3) == 0 ? kMax : g.biased_word();
    const u128 r = below128(g, D);
    u64 X[4];
    compose(q, D, r, X);
    ASSERT_EQ(X[3], 0u);
    u64 qq, rr[2];
    rec32(X[0], X[1], X[2], R.shift, R.v, R.d0, R.d1, &qq, rr);
    ASSERT_TRUE(qq == q && to128(rr) == r)
        << "seed " << g.seed() << " it " << it << " U = " << hex(X, 3) << " D = " << hex(Dw, 2)
        << " want q " << static_cast<u64>(q) << " r " << hex(r) << " got q " << qq << " r "
        << hex(rr, 2);
  }
}

TEST(Recip2, Rec256WorkedExamples) {
  const u64 Ds[][2] = {{0, 1},
                       {1, 1},
                       {kMax, kMax},
                       {0xf5313ac0d3fcd5c8, 0x9600a35a099950d8},
                       {12345, 0x7fffffffffffffff}};
  for (const auto& Dw : Ds) {
    const u128 D = to128(Dw);
    const recip_t R = recip2(Dw);
    // The largest allowed numerator, D * 2^128 - 1.
    u64 x[4];
    compose(~u128{0}, D, D - 1, x);
    rec256(x, R);
    EXPECT_EQ(to128(x), ~u128{0}) << "D = " << hex(Dw, 2);
    EXPECT_EQ(to128(x + 2), D - 1) << "D = " << hex(Dw, 2);
    // A numerator below D.
    u64 y[4] = {Dw[0] - 1, Dw[1] - (Dw[0] == 0), 0, 0};
    rec256(y, R);
    EXPECT_EQ(to128(y), 0u) << "D = " << hex(Dw, 2);
    EXPECT_EQ(to128(y + 2), D - 1) << "D = " << hex(Dw, 2);
  }
}

TEST(Recip2, MulrecWorkedExamples) {
  const u64 Ds[][2] = {{0, 1}, {kMax, kMax}, {0xe3895584a199b51c, 0x94f4733f3e7d1bfb}};
  for (const auto& Dw : Ds) {
    const recip_t R = recip2(Dw);
    const u128 m1 = to128(Dw) - 1;
    const UINT64 a[2] = {static_cast<u64>(m1), static_cast<u64>(m1 >> 64)};
    UINT64 out[2];
    mulrec128(out, a, a, R);
    EXPECT_EQ(to128(out), 1u) << "(D - 1)^2, D = " << hex(Dw, 2);
    const UINT64 zero[2] = {0, 0};
    mulrec128(out, zero, a, R);
    EXPECT_EQ(to128(out), 0u) << "0 * (D - 1), D = " << hex(Dw, 2);
    EXPECT_EQ(mulrec128i(a[0], a[1], a[0], a[1], R), 1u) << "D = " << hex(Dw, 2);
  }
}

// rec256 and mulrec128 against GMP and against the long division, over
// divisors of every two-word length and numerators up to the largest allowed.
TEST(Recip2, AgreesWithGmpAndLongDivision) {
  Rng g(test_seed(33));
  for (int b = 65; b <= 128; ++b) {
    for (int it = 0; it < scaled(200); ++it) {
      const u128 D = with_bits(g, b);
      const u64 Dw[2] = {static_cast<u64>(D), static_cast<u64>(D >> 64)};
      const recip_t R = recip2(Dw);
      const std::string at = "seed " + std::to_string(g.seed()) + " bits " + std::to_string(b) +
                             " it " + std::to_string(it) + " D = " + hex(Dw, 2);

      u64 X[4];
      compose(g.below(4) == 0 ? ~u128{0} : any128(g), D, below128(g, D), X);
      u64 Q4[4], R2[2];
      ref_divrem(X, Dw, Q4, R2);
      u64 x[4] = {X[0], X[1], X[2], X[3]};
      rec256(x, R);
      ASSERT_TRUE(x[0] == Q4[0] && x[1] == Q4[1] && x[2] == R2[0] && x[3] == R2[1])
          << "rec256 " << at << " x = " << hex(X, 4) << " want q " << hex(Q4, 2) << " r "
          << hex(R2, 2) << " got " << hex(x, 4);
      u64 y[4] = {X[0], X[1], X[2], X[3]};
      div256(y, Dw);
      ASSERT_TRUE(std::equal(x, x + 4, y)) << "rec256 vs div256 " << at << " x = " << hex(X, 4);

      // Factors below D, or one factor unreduced with a small partner.
      u128 a = below128(g, D), c = below128(g, D);
      if (g.below(8) == 0) {
        a = any128(g);
        c = g.below(3);
      }
      const UINT64 aw[2] = {static_cast<u64>(a), static_cast<u64>(a >> 64)};
      const UINT64 cw[2] = {static_cast<u64>(c), static_cast<u64>(c >> 64)};
      u64 P[4];
      ref_mul(aw, cw, P);
      ref_divrem(P, Dw, Q4, R2);
      UINT64 out[2], want[2];
      mulrec128(out, aw, cw, R);
      mulmod128(want, aw, cw, Dw);
      ASSERT_TRUE(to128(out) == to128(R2) && to128(want) == to128(R2))
          << "mulrec128 " << at << " a = " << hex(aw, 2) << " b = " << hex(cw, 2) << " want "
          << hex(R2, 2) << " got " << hex(out, 2) << " mulmod128 " << hex(want, 2);
      ASSERT_EQ(mulrec128i(aw[0], aw[1], cw[0], cw[1], R), to128(R2))
          << "mulrec128i " << at << " a = " << hex(aw, 2) << " b = " << hex(cw, 2);
    }
  }
}

TEST(Recip2, MulrecOutputMayBeAFactor) {
  Rng g(test_seed(34));
  for (int it = 0; it < scaled(300); ++it) {
    const u128 D = with_bits(g, 65 + static_cast<int>(g.below(64)));
    const u64 Dw[2] = {static_cast<u64>(D), static_cast<u64>(D >> 64)};
    const recip_t R = recip2(Dw);
    const u128 a = below128(g, D), c = below128(g, D);
    const UINT64 aw[2] = {static_cast<u64>(a), static_cast<u64>(a >> 64)};
    const UINT64 cw[2] = {static_cast<u64>(c), static_cast<u64>(c >> 64)};
    UINT64 want[2], sq[2];
    mulrec128(want, aw, cw, R);
    mulrec128(sq, aw, aw, R);
    UINT64 x[2] = {aw[0], aw[1]}, y[2] = {cw[0], cw[1]}, z[2] = {aw[0], aw[1]};
    mulrec128(x, x, cw, R);
    mulrec128(y, aw, y, R);
    mulrec128(z, z, z, R);
    const std::string at = "D = " + hex(Dw, 2) + " a = " + hex(aw, 2) + " b = " + hex(cw, 2);
    EXPECT_EQ(to128(x), to128(want)) << "out = x, " << at;
    EXPECT_EQ(to128(y), to128(want)) << "out = y, " << at;
    EXPECT_EQ(to128(z), to128(sq)) << "out = x = y, " << at;
  }
}

}  // namespace
