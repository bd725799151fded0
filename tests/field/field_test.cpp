// Field scalars, the generator, and the one-word reciprocal record.
#include <gcd6.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "support/child.hpp"
#include "support/testrand.hpp"

namespace {

using gcd6::test::Rng;
using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr long kP63 = 9223372036854775783L;  // 2^63 - 25
constexpr u64 kMcg = 0x5851f42d4c957f2bULL;

u64 mulmod_ref(u64 a, u64 b, u64 d) { return static_cast<u64>(static_cast<u128>(a) * b % d); }

u64 powmod_ref(u64 a, u64 n, u64 p) {
  u64 r = 1 % p;
  for (a %= p; n; n >>= 1, a = mulmod_ref(a, a, p))
    if (n & 1) r = mulmod_ref(r, a, p);
  return r;
}

struct ScalarCase {
  const char* name;
  long got;
  long want;
};

TEST(Field, ScalarEdgeCases) {
  const long p = kP63;
  const ScalarCase cases[] = {
      {"add(p-1, p-1)", add64s(p - 1, p - 1, p), p - 2},
      {"add(0, 0)", add64s(0, 0, p), 0},
      {"add(1, p-1)", add64s(1, p - 1, p), 0},
      {"sub(0, p-1)", sub64s(0, p - 1, p), 1},
      {"sub(5, 5)", sub64s(5, 5, p), 0},
      {"neg(0)", neg64s(0, p), 0},
      {"neg(1)", neg64s(1, p), p - 1},
      {"modinv(0, p)", modinv64s(0, p), 0},
      {"modinv(5, 1)", modinv64s(5, 1), 0},
      {"modinv(0, 1)", modinv64s(0, 1), 0},
      {"modinv(1, 0)", modinv64s(1, 0), 1},
      {"modinv(2, 0)", modinv64s(2, 0), 0},
      {"modinv(202, 101)", modinv64s(202, 101), 0},
      {"modinv(p+3, p)", modinv64s(p + 3, p), modinv64s(3, p)},
      {"modinv(2, 11)", modinv64s(2, 11), 6},
      {"modinv(4, 6)", modinv64s(4, 6), 0},
      {"powmod(a, 0, 1)", powmod64s(7, 0, 1), 1},
      {"powmod(a, 1, p) for a >= p", powmod64s(p + 5, 1, p), p + 5},
      {"powmod(-2, 1, p)", powmod64s(-2, 1, p), p - 2},
      {"powmod(a, -5, p)", powmod64s(3, -5, p), 1},
      {"powmod(0, 7, p)", powmod64s(0, 7, p), 0},
      {"powmod(2, 62, p)", powmod64s(2, 62, p), 1L << 62},
      {"powmod(-1, 3, p)", powmod64s(-1, 3, p), p - 1},
      {"min32s", min32s(-3, 4), -3},
      {"max32s", max32s(-3, 4), 4},
      {"min32s equal", min32s(9, 9), 9},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Field, MulAndInverseAgreeWithPlainArithmetic) {
  Rng rng(gcd6::test::test_seed(11));
  for (u64 p : gcd6::test::test_primes()) {
    for (int it = 0; it < gcd6::test::scaled(3000); ++it) {
      const u64 a = rng.biased(p), b = rng.biased(p);
      ASSERT_EQ(mul64s(a, b, p), mulmod_ref(a, b, p)) << "p=" << p << " a=" << a << " b=" << b;
      const long inv = modinv64s(static_cast<long>(a), static_cast<long>(p));
      if (a == 0) {
        ASSERT_EQ(inv, 0) << "p=" << p;
      } else {
        ASSERT_EQ(mulmod_ref(a, static_cast<u64>(inv), p), 1u % p) << "p=" << p << " a=" << a;
        ASSERT_LT(static_cast<u64>(inv), p);
      }
      const long n = static_cast<long>(rng.biased_word() >> 1);
      ASSERT_EQ(static_cast<u64>(powmod64s(static_cast<long>(a), n, static_cast<long>(p))),
                n == 1 ? a : powmod_ref(a, static_cast<u64>(n), p))
          << "p=" << p << " a=" << a << " n=" << n;
    }
  }
}

// The inverse modulo any modulus, odd or even, prime or not: the unique
// inverse in [0, p) when gcd(a, p) = 1, else 0 (the extended Euclid in
// 128-bit words as the reference). Moduli of every size up to 2^63 - 1, and
// operands sharing a factor with them.
TEST(Field, InverseModuloAnyModulus) {
  auto ref = [](u64 a, u64 p) -> u64 {
    __int128 r0 = p, r1 = a, s0 = 0, s1 = 1;
    while (r1 != 0) {
      const __int128 q = r0 / r1, r = r0 - q * r1, s = s0 - q * s1;
      r0 = r1, r1 = r, s0 = s1, s1 = s;
    }
    if (r0 != 1) return 0;
    return static_cast<u64>(s0 < 0 ? s0 + p : s0);
  };
  Rng rng(gcd6::test::test_seed(13));
  for (int it = 0; it < gcd6::test::scaled(20000); ++it) {
    const int bits = 2 + it % 62;
    u64 p = rng.biased_word() >> (64 - bits);
    if (p < 2) p = 2 + (it & 1);
    u64 a = rng.biased(p);
    if (it % 5 == 0) a = a / 3 * 3 % p;  // a factor 3 in common when 3 | p
    const long got = modinv64s(static_cast<long>(a), static_cast<long>(p));
    ASSERT_EQ(static_cast<u64>(got), ref(a, p)) << "p=" << p << " a=" << a;
  }
  const u64 P = static_cast<u64>(kP63);
  for (u64 a : {u64{1}, u64{2}, P - 1, P - 2, u64{1} << 62, (u64{1} << 62) + 1})
    EXPECT_EQ(static_cast<u64>(modinv64s(static_cast<long>(a), kP63)), ref(a, P)) << "a=" << a;
  const u64 odd = (u64{1} << 63) - 1;  // 7^2 * 73 * 127 * 337 * 92737 * 649657
  for (u64 a : {u64{2}, u64{49}, odd - 2, odd - 7, u64{1} << 62})
    EXPECT_EQ(static_cast<u64>(modinv64s(static_cast<long>(a), static_cast<long>(odd))),
              ref(a, odd))
        << "a=" << a;
}

// mul64s is exact for any words as long as the divisor is nonzero, including
// products whose high word is not below the divisor.
TEST(Field, MulIsExactForUnreducedOperands) {
  Rng rng(gcd6::test::test_seed(12));
  for (int it = 0; it < gcd6::test::scaled(20000); ++it) {
    const u64 a = rng.biased_word(), b = rng.biased_word();
    u64 d = rng.biased_word();
    if (d == 0) d = 1;
    ASSERT_EQ(mul64s(a, b, d), mulmod_ref(a, b, d)) << "a=" << a << " b=" << b << " d=" << d;
  }
  EXPECT_EQ(mul64s(~0ULL, ~0ULL, 3), mulmod_ref(~0ULL, ~0ULL, 3));
}

TEST(Field, ZeroDivisorsStopTheProcess) {
  const auto stops = [](auto fn) {
    auto r = gcd6::test::run_in_child(fn);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "division by zero\n");
  };
  stops([] { (void)recip1(0); });
  stops([] { (void)mul64s(3, 4, 0); });
}

TEST(Field, GeneratorDrawsExactly) {
  seed = 1;
  mult = kMcg;
  EXPECT_EQ(rand64s(101), 40);
  EXPECT_EQ(rand64s(101), 63);
  EXPECT_EQ(rand64s(101), 68);
  // The state after k draws is seed * mult^(2k) mod 2^64.
  EXPECT_EQ(seed, kMcg * kMcg * kMcg * kMcg * kMcg * kMcg);

  // Every draw is below 2^63 and follows the two-step formula.
  seed = 0x0123456789abcdefULL;
  for (int i = 0; i < 1000; ++i) {
    const u64 t1 = seed * kMcg, t2 = t1 * kMcg;
    const long r = static_cast<long>(((t1 >> 32) << 31) | (t2 >> 32));
    ASSERT_EQ(rand64s(kP63), r % kP63);
    ASSERT_EQ(seed, t2);
  }
  EXPECT_GE(rand64s(-7), 0);  // a negative bound reduces by its magnitude

  seed = 1;
  EXPECT_EQ(rand64s(1), 0);
  EXPECT_EQ(seed, kMcg * kMcg);  // still advanced

  mult = 0;
  seed = 12345;
  EXPECT_EQ(rand64s(kP63), 0);
  EXPECT_EQ(seed, 0u);
  mult = kMcg;
  EXPECT_EQ(rand64s(kP63), 0);  // seed 0 stays 0
  seed = 0;
  mult = 0;
}

TEST(Recip, RecordsOfEdgeDivisors) {
  struct Row {
    u64 d, shift, v, dn;
  } rows[] = {
      {1, 63, ~0ULL, 1ULL << 63},     {2, 62, ~0ULL, 1ULL << 63},
      {3, 62, ~0ULL / 3, 3ULL << 62}, {1ULL << 63, 0, ~0ULL, 1ULL << 63},
      {~0ULL, 0, 1, ~0ULL},
  };
  for (const auto& r : rows) {
    const recip_t R = recip1(r.d);
    EXPECT_EQ(R.shift, r.shift) << r.d;
    EXPECT_EQ(R.v, r.v) << r.d;
    EXPECT_EQ(R.d0, r.dn) << r.d;
    EXPECT_EQ(R.d1, r.dn) << r.d;
  }
}

// Divisors with every shift 0..63, operands at the edges of the allowed range:
// the shifted factor b below d, the other factor any word.
TEST(Recip, ProductAndDivisionAgreeWithPlainArithmetic) {
  Rng rng(gcd6::test::test_seed(13));
  for (int shift = 0; shift < 64; ++shift) {
    for (int it = 0; it < gcd6::test::scaled(400); ++it) {
      u64 d = (rng.word() | (1ULL << 63)) >> shift;
      if (it == 0) d = 1ULL << (63 - shift);
      if (it == 1) d = ~0ULL >> shift;
      const recip_t R = recip1(d);
      ASSERT_EQ(R.shift, static_cast<u64>(shift));
      u64 a = rng.biased_word(), b = rng.biased(d);
      if (it == 2) a = ~0ULL, b = d - 1;
      ASSERT_EQ(mulrec64(a, b, R), mulmod_ref(a, b, d)) << "a=" << a << " b=" << b << " d=" << d;

      UINT64 x[2] = {rng.biased_word(), rng.biased(d)};
      if (it == 2) x[0] = ~0ULL, x[1] = d - 1;
      const u128 num = (static_cast<u128>(x[1]) << 64) | x[0];
      const u64 q = static_cast<u64>(num / d), r = static_cast<u64>(num % d);
      rec128(x, R);
      ASSERT_EQ(x[0], q) << "d=" << d;
      ASSERT_EQ(x[1], r) << "d=" << d;
    }
  }
  const recip_t R = recip1(97);
  EXPECT_EQ(mulrec64(0, 55, R), 0u);
  EXPECT_EQ(mulrec64(96, 1, R), 96u);
  UINT64 one[2] = {12345, 0};
  rec128(one, recip1(1));
  EXPECT_EQ(one[0], 12345u);
  EXPECT_EQ(one[1], 0u);
}

TEST(Recip, PowerAgreesWithPlainPower) {
  Rng rng(gcd6::test::test_seed(14));
  std::vector<u64> primes = gcd6::test::test_primes();
  primes.push_back(2);
  for (u64 p : primes) {
    const recip_t R = recip1(p);
    const long lp = static_cast<long>(p);
    EXPECT_EQ(powmodP64s(5 % lp, 0, lp, R), 1);
    EXPECT_EQ(powmodP64s(lp - 1, 1, lp, R), lp - 1);
    EXPECT_EQ(powmodP64s(lp - 1, -1, lp, R), 1);
    EXPECT_EQ(powmodP64s(-1, 1, lp, R), lp - 1);
    for (int it = 0; it < gcd6::test::scaled(2000); ++it) {
      const long a = static_cast<long>(rng.biased(p));
      long n = static_cast<long>(rng.biased_word() >> (1 + rng.below(63)));
      if (n < 2) n = 2 + static_cast<long>(rng.below(100));
      ASSERT_EQ(powmodP64s(a, n, lp, R), powmod64s(a, n, lp))
          << "p=" << p << " a=" << a << " n=" << n;
      ASSERT_EQ(powmodP64s(a - lp, n, lp, R), powmod64s(a, n, lp)) << "negative base, p=" << p;
    }
  }
  EXPECT_EQ(powmodP64s(2, kP63 - 1, kP63, recip1(kP63)), 1);
}

}  // namespace
