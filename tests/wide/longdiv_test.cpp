// Long division and the division-based products: worked examples (the
// one-digit divisor and the add-back cases included), GMP differential tests
// over divisors of every length, the zero-divisor stop, and quotients that do
// not fit, which keep their low words and an exact remainder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "support/child.hpp"
#include "wide_test.hpp"

using namespace gcd6::test;
using namespace gcd6::test::wide;

namespace {

constexpr u64 kMax = ~0ULL;
constexpr u64 kTop = 1ULL << 63;

TEST(LongDiv, OneWordWorkedExamples) {
  struct Case {
    u64 x[2], d, want[2];
  };
  const Case cases[] = {
      {{5, 0}, 2, {2, 1}},
      {{0, 1}, 2, {kTop, 0}},
      {{kMax, 6}, 7, {kMax, 6}},  // the largest numerator allowed for d = 7
      {{kMax, kMax - 1}, kMax, {kMax, kMax - 1}},
      {{12345, 0}, 1, {12345, 0}},
  };
  for (const auto& c : cases) {
    UINT64 x[2] = {c.x[0], c.x[1]};
    div128(x, c.d);
    EXPECT_EQ(x[0], c.want[0]) << "x = " << hex(c.x, 2) << " d = " << c.d;
    EXPECT_EQ(x[1], c.want[1]) << "x = " << hex(c.x, 2) << " d = " << c.d;
  }
  EXPECT_EQ(mulmod64(kMax, kMax, kMax - 1), 1u);
  EXPECT_EQ(mulmod64(kMax - 1, kMax - 1, kMax), 1u);
}

// One-word divisors of every length: div128 and mulmod64 against 128-bit
// arithmetic, rec128 against div128, mulmod64 against mul64s. Numerators
// beyond the quotient's word give its low word and the exact remainder.
TEST(LongDiv, OneWordAgreesEverywhere) {
  Rng g(test_seed(41));
  for (int b = 1; b <= 64; ++b) {
    for (int it = 0; it < scaled(300); ++it) {
      const u64 d = static_cast<u64>(with_bits(g, b));
      const recip_t R = recip1(d);
      const u64 x0 = g.biased_word();
      const u64 hi = g.biased_word();
      const u64 x1 = g.below(4) == 0 ? hi : hi % d;  // sometimes x[1] >= d
      const u128 X = (static_cast<u128>(x1) << 64) | x0;
      const std::string at = "seed " + std::to_string(g.seed()) + " bits " + std::to_string(b) +
                             " it " + std::to_string(it) + " d = " + std::to_string(d);
      UINT64 x[2] = {x0, x1};
      div128(x, d);
      ASSERT_TRUE(x[0] == static_cast<u64>(X / d) && x[1] == static_cast<u64>(X % d))
          << "div128 " << at << " x = " << hex(X) << " got " << hex(x, 2);
      if (x1 < d) {
        UINT64 y[2] = {x0, x1};
        rec128(y, R);
        ASSERT_TRUE(y[0] == x[0] && y[1] == x[1]) << "rec128 " << at << " x = " << hex(X);
      }
      const u64 a = g.biased_word(), c = g.biased_word();
      const u64 want = static_cast<u64>(static_cast<u128>(a) * c % d);
      ASSERT_EQ(mulmod64(a, c, d), want) << "mulmod64 " << at << " a = " << a << " b = " << c;
      ASSERT_EQ(mulmod64(a, c, d), mul64s(a, c, d)) << "mul64s " << at << " a = " << a;
    }
  }
}

struct DivCase {
  const char* name;
  u64 x[4], D[2], q[2], r[2];
};

TEST(LongDiv, FourByTwoWorkedExamples) {
  const u128 q7 = (~u128{0} - 3) / 7;
  const DivCase cases[] = {
      {"x < D returns at once", {11, 22, 0, 0}, {5, 23}, {0, 0}, {11, 22}},
      {"D = 1", {kMax, 77, 0, 0}, {1, 0}, {kMax, 77}, {0, 0}},
      {"one-digit divisor",
       {kMax, kMax, 0, 0},
       {7, 0},
       {static_cast<u64>(q7), static_cast<u64>(q7 >> 64)},
       {3, 0}},
      // Top divisor digit with its high bit set and one add-back.
      {"2^191 / (2^127 + 1)", {0, 0, kTop, 0}, {1, kTop}, {kMax, 0}, {1, kTop - 1}},
      // Estimate 2^16 - 1 is one too large: the divisor is added back.
      {"add-back",
       {0, 0x7fff80000000, 0, 0},
       {1, 1ULL << 31},
       {0xfffe, 0},
       {0xffffffffffff0002, (1ULL << 31) - 1}},
      {"largest numerator, D = 2^128 - 1",
       {kMax, kMax, kMax - 1, kMax},
       {kMax, kMax},
       {kMax, kMax},
       {kMax - 1, kMax}},
  };
  for (const auto& c : cases) {
    u64 x[4] = {c.x[0], c.x[1], c.x[2], c.x[3]};
    div256(x, c.D);
    EXPECT_EQ(hex(x, 2), hex(c.q, 2)) << c.name << " quotient";
    EXPECT_EQ(hex(x + 2, 2), hex(c.r, 2)) << c.name << " remainder";
    u64 Q4[4], R2[2];
    ref_divrem(c.x, c.D, Q4, R2);
    EXPECT_EQ(hex(Q4, 2), hex(c.q, 2)) << c.name << " (table row against GMP)";
    EXPECT_EQ(hex(R2, 2), hex(c.r, 2)) << c.name << " (table row against GMP)";
  }
}

TEST(LongDiv, ModularProductWorkedExamples) {
  const u64 Ds[][2] = {{7, 0}, {0, 1}, {1, kTop}, {kMax, kMax}, {3, 0x10}};
  for (const auto& Dw : Ds) {
    const u128 m1 = to128(Dw) - 1;
    const UINT64 a[2] = {static_cast<u64>(m1), static_cast<u64>(m1 >> 64)};
    const UINT64 zero[2] = {0, 0};
    UINT64 out[2];
    mulmod128(out, a, a, Dw);
    EXPECT_EQ(to128(out), 1u) << "(D - 1)^2, D = " << hex(Dw, 2);
    mulmod128(out, zero, a, Dw);
    EXPECT_EQ(to128(out), 0u) << "0 * (D - 1), D = " << hex(Dw, 2);
    EXPECT_EQ(mulmod128i(a[0], a[1], a[0], a[1], Dw[0], Dw[1]), 1u) << "D = " << hex(Dw, 2);
  }
}

// A numerator for D of kind k: the largest allowed, q * D + r, a random one
// below D * 2^128, or any four words at all (the quotient may not fit).
void numerator(Rng& g, u128 D, int k, u64* X) {
  switch (k) {
    case 0:
      compose(~u128{0}, D, D - 1, X);
      break;
    case 1:
      compose(g.below(3) == 0 ? ~u128{0} - g.below(2) : any128(g), D, below128(g, D), X);
      break;
    case 2: {
      const u128 lo = any128(g), hi = any128(g) % D;
      X[0] = static_cast<u64>(lo);
      X[1] = static_cast<u64>(lo >> 64);
      X[2] = static_cast<u64>(hi);
      X[3] = static_cast<u64>(hi >> 64);
      break;
    }
    default:
      for (int i = 0; i < 4; ++i) X[i] = g.biased_word();
  }
}

// div256, div256i, mulmod128 and mulmod128i against mpn_tdiv_qr over divisors
// of every length 1..128 (so the top 32-bit digit is sometimes normalised
// already and sometimes not), with numerators up to the largest allowed and
// beyond: past the limit the quotient's low two words and the remainder must
// still match.
TEST(LongDiv, AgreesWithGmp) {
  Rng g(test_seed(42));
  for (int b = 1; b <= 128; ++b) {
    for (int it = 0; it < scaled(150); ++it) {
      const u128 D = with_bits(g, b);
      const u64 Dw[2] = {static_cast<u64>(D), static_cast<u64>(D >> 64)};
      u64 X[4];
      numerator(g, D, static_cast<int>(g.below(4)), X);
      const std::string at = "seed " + std::to_string(g.seed()) + " bits " + std::to_string(b) +
                             " it " + std::to_string(it) + " x = " + hex(X, 4) +
                             " D = " + hex(Dw, 2);
      u64 Q4[4], R2[2];
      ref_divrem(X, Dw, Q4, R2);
      u64 x[4] = {X[0], X[1], X[2], X[3]};
      div256(x, Dw);
      ASSERT_TRUE(x[0] == Q4[0] && x[1] == Q4[1] && x[2] == R2[0] && x[3] == R2[1])
          << "div256 " << at << " want q " << hex(Q4, 4) << " r " << hex(R2, 2) << " got "
          << hex(x, 4);
      u64 q[4] = {9, 9, 9, 9}, r[4] = {9, 9, 9, 9};
      div256i(X, Dw[0], Dw[1], q, r);
      ASSERT_TRUE(q[0] == Q4[0] && q[1] == Q4[1] && r[0] == R2[0] && r[1] == R2[1])
          << "div256i " << at << " got q " << hex(q, 2) << " r " << hex(r, 2);
      ASSERT_TRUE(q[2] == 9 && q[3] == 9 && r[2] == 9 && r[3] == 9)
          << "div256i wrote past two words " << at;

      u128 a = below128(g, D), c = below128(g, D);
      if (g.below(4) == 0) {  // any factors: the quotient may not fit
        a = any128(g);
        c = any128(g);
      }
      const UINT64 aw[2] = {static_cast<u64>(a), static_cast<u64>(a >> 64)};
      const UINT64 cw[2] = {static_cast<u64>(c), static_cast<u64>(c >> 64)};
      u64 P[4];
      ref_mul(aw, cw, P);
      ref_divrem(P, Dw, Q4, R2);
      UINT64 out[2];
      mulmod128(out, aw, cw, Dw);
      ASSERT_EQ(to128(out), to128(R2)) << "mulmod128 " << at << " a = " << hex(aw, 2)
                                       << " b = " << hex(cw, 2) << " got " << hex(out, 2);
      ASSERT_EQ(mulmod128i(aw[0], aw[1], cw[0], cw[1], Dw[0], Dw[1]), to128(R2))
          << "mulmod128i " << at << " a = " << hex(aw, 2) << " b = " << hex(cw, 2);
      // Outputs over the inputs.
      UINT64 y[2] = {aw[0], aw[1]};
      mulmod128(y, y, cw, Dw);
      ASSERT_EQ(to128(y), to128(R2)) << "mulmod128 out = a " << at;
      UINT64 dd[2] = {Dw[0], Dw[1]};
      mulmod128(dd, aw, cw, dd);
      ASSERT_EQ(to128(dd), to128(R2)) << "mulmod128 out = D " << at;
    }
  }
}

TEST(LongDiv, QuotientTooLargeKeepsLowWords) {
  // x[1] >= d, a * b >= d * 2^64, x >= D * 2^128: no trap, exact remainder.
  UINT64 x[2] = {5, 9};
  div128(x, 2);  // (9 * 2^64 + 5) / 2
  EXPECT_EQ(x[0], kTop + 2);
  EXPECT_EQ(x[1], 1u);
  EXPECT_EQ(mulmod64(kMax, kMax, 3), 0u);
  EXPECT_EQ(mulmod64(kMax, kMax - 1, 7),
            static_cast<u64>(static_cast<u128>(kMax) * (kMax - 1) % 7));
  // 2^256 - 1 by 1 and by 2^64: the quotient's low words, remainder exact.
  u64 y[4] = {kMax, kMax, kMax, kMax};
  const u64 one[2] = {1, 0};
  div256(y, one);
  EXPECT_EQ(hex(y, 4), hex(std::array<u64, 4>{kMax, kMax, 0, 0}.data(), 4));
  u64 z[4] = {kMax, kMax, kMax, kMax};
  const u64 b64[2] = {0, 1};
  div256(z, b64);
  EXPECT_EQ(hex(z, 4), hex(std::array<u64, 4>{kMax, kMax, kMax, 0}.data(), 4));
  // One-digit divisor with the full eight-digit quotient.
  u64 w[4] = {kMax, kMax, kMax, kMax};
  const u64 seven[2] = {7, 0};
  div256(w, seven);
  u64 Q4[4], R2[2];
  const u64 ones[4] = {kMax, kMax, kMax, kMax};
  ref_divrem(ones, seven, Q4, R2);
  EXPECT_EQ(hex(w, 4), hex(std::array<u64, 4>{Q4[0], Q4[1], R2[0], R2[1]}.data(), 4));
}

TEST(LongDiv, ZeroDivisorStops) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"div128",
       [] {
         UINT64 x[2] = {1, 0};
         div128(x, 0);
       }},
      {"mulmod64", [] { (void)mulmod64(3, 4, 0); }},
      {"div256",
       [] {
         UINT64 x[4] = {1, 2, 3, 4};
         const UINT64 D[2] = {0, 0};
         div256(x, D);
       }},
      {"div256 x = 0",
       [] {
         UINT64 x[4] = {0, 0, 0, 0};
         const UINT64 D[2] = {0, 0};
         div256(x, D);
       }},
      {"div256i",
       [] {
         const UINT64 x[4] = {1, 2, 3, 4};
         UINT64 q[2], r[2];
         div256i(x, 0, 0, q, r);
       }},
      {"mulmod128",
       [] {
         const UINT64 a[2] = {1, 1}, D[2] = {0, 0};
         UINT64 o[2];
         mulmod128(o, a, a, D);
       }},
      {"mulmod128i", [] { (void)mulmod128i(1, 1, 1, 1, 0, 0); }},
  };
  for (const auto& c : cases) {
    const ChildResult res = run_in_child(c.call);
    EXPECT_EQ(res.signal, 0) << c.name << " trapped";
    EXPECT_EQ(res.exit_code, 1) << c.name;
    EXPECT_EQ(res.out, "division by zero\n") << c.name;
  }
}

}  // namespace
