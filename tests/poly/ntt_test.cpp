// The transform products above their crossovers: polmul64s and polsqr64s
// against FLINT for primes of every bit size, at lengths around the crossovers
// and around the transform lengths 2^k and 3 * 2^k, at the largest lengths
// (all coefficients p - 1, the largest sums the recombination must hold), from
// and without memory for their blocks (two threads at once: tests/threads). The ctest entries
// poly_portable and poly_avx2 run this file again on the other code paths.
#include <flint/fmpz.h>
#include <flint/ulong_extras.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gcd6.h"
#include "ntt/crt.hpp"
#include "ntt/primes.hpp"
#include "ntt/tuning.hpp"
#include "poly/poly_support.hpp"
#include "poly/tuning.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

// The largest prime below 2^bits, and a random prime of that many bits.
std::uint64_t largest_prime(int bits) {
  std::uint64_t p = (std::uint64_t{1} << bits) - 1;
  while (!n_is_prime(p)) --p;
  return p;
}
std::uint64_t random_prime(Rng& r, int bits) {
  if (bits == 2) return 2 + r.below(2);
  const std::uint64_t lo = std::uint64_t{1} << (bits - 1);
  std::uint64_t p = n_nextprime(lo + r.below(lo / 2), 1);
  return p >> bits ? largest_prime(bits) : p;
}

// Lengths where the method or the transform shape changes: the crossovers
// k - 1, k, k + 1, and the neighbours of 2^j and 3 * 2^j for the product length.
int edge_length(Rng& r) {
  static const long kEdges[] = {ntt::kMulMinAvx512,
                                ntt::kSqrMinAvx512,
                                ntt::kMulMinAvx2,
                                ntt::kSqrMinAvx2,
                                ntt::kMulMinPortable,
                                ntt::kSqrMinPortable,
                                poly::kPolMulKaratsubaMin,
                                129,
                                193,
                                257,
                                385,
                                513,
                                769,
                                1025,
                                3073,
                                4097};
  return static_cast<int>(kEdges[r.below(sizeof kEdges / sizeof kEdges[0])]) - 1 +
         static_cast<int>(r.below(3));
}

std::string context(std::uint64_t seed, int it, std::uint64_t p, const Poly& a, const Poly& b) {
  return replay(seed, it, p) + "deg a = " + std::to_string(deg(a)) +
         ", deg b = " + std::to_string(deg(b)) + "\n" + show("a", a) + show("b", b);
}

// polmul64s(a, b) and polsqr64s(a) into guarded arrays, and in place, against want.
void check_mul(const Poly& a, const Poly& b, std::uint64_t p, const std::string& ctx) {
  const long lp = static_cast<long>(p);
  const int da = deg(a), db = deg(b);
  const Poly want = mul(a, b, p);
  Guarded c(static_cast<std::size_t>(da + db + 1));
  int d = polmul64s(a.data(), b.data(), c.data(), da, db, lp);
  const Poly got(c.data(), c.data() + d + 1);
  ASSERT_EQ(got, want) << ctx << "first difference at " << first_diff(got, want);
  ASSERT_TRUE(c.intact()) << ctx;
  Guarded cb(static_cast<std::size_t>(da + db + 1));  // c = b
  std::copy(b.begin(), b.end(), cb.data());
  d = polmul64s(a.data(), cb.data(), cb.data(), da, db, lp);
  ASSERT_EQ(Poly(cb.data(), cb.data() + d + 1), want) << "c = b\n" << ctx;
  ASSERT_TRUE(cb.intact()) << ctx;
}

void check_sqr(const Poly& a, std::uint64_t p, const std::string& ctx) {
  const int da = deg(a);
  const Poly want = mul(a, a, p);
  Guarded c(static_cast<std::size_t>(2 * da + 1));
  std::copy(a.begin(), a.end(), c.data());  // c = a
  const int d = polsqr64s(c.data(), c.data(), da, static_cast<long>(p));
  const Poly got(c.data(), c.data() + d + 1);
  ASSERT_EQ(got, want) << "square, c = a\n"
                       << ctx << "first difference at " << first_diff(got, want);
  ASSERT_TRUE(c.intact()) << ctx;
}

// The product of operands of na and nb coefficients, all p - 1 (the largest
// sums), then random; and the square when na = nb.
void check_full_and_random(Rng& r, std::uint64_t seed, int& it, std::uint64_t p, int na, int nb) {
  for (const bool full : {true, false}) {
    Poly a = rand_poly(r, na - 1, p), b = rand_poly(r, nb - 1, p);
    if (full) {
      std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
      std::fill(b.begin(), b.end(), static_cast<long>(p - 1));
    }
    const std::string ctx = context(seed, it++, p, a, b);
    check_mul(a, b, p, ctx);
    if (::testing::Test::HasFatalFailure()) return;
    if (na == nb) check_sqr(a, p, ctx);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Primes of every bit size from 2 to 63 (the largest of each size and a
// random one), lengths at the edges, balanced and not.
TEST(NttMul, EveryBitSizeMatchesFlint) {
  const std::uint64_t seed = test_seed(121);
  Rng r(seed);
  int it = 0;
  for (int bits = 2; bits <= 63; ++bits)
    for (const std::uint64_t p : {largest_prime(bits), random_prime(r, bits)})
      for (int k = 0; k < scaled(2); ++k, ++it) {
        const int da = edge_length(r) - 1;
        const int db = k % 2 ? da : edge_length(r) - 1 + static_cast<int>(r.below(600));
        Poly a = rand_poly(r, da, p), b = rand_poly(r, db, p);
        if (it % 5 == 2) {
          std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
          std::fill(b.begin(), b.end(), static_cast<long>(p - 1));
        }
        const std::string ctx = context(seed, it, p, a, b);
        check_mul(a, b, p, ctx);
        if (::testing::Test::HasFatalFailure()) return;
        check_sqr(a, p, ctx);
        if (::testing::Test::HasFatalFailure()) return;
      }
}

// Each way of holding the product around its bounds: the lengths T - 1, T and
// T + 1 where the count of primes or the centring changes (found by
// ntt::form_for), for primes where those bounds fall at short lengths, on
// both sides of 2^50 (below it the coefficients are formed in doubles, above
// in words); an operand of N/2 - 1, N/2 and N/2 + 1 coefficients in a
// transform of length N (up to N/2 its zero half is skipped), in a leaf and
// above one; and transforms of 2^13 .. 2^17, with one to three radix-4
// passes above the leaf (the inverse passes that skip their reductions
// depend on how many follow). All coefficients p - 1 (the largest sums) and
// random ones.
TEST(NttMul, EveryFormAtItsBoundsMatchesFlint) {
  const std::uint64_t seed = test_seed(125);
  Rng r(seed);
  int it = 0;
  const auto run = [&](std::uint64_t p, int na, int nb) {
    check_full_and_random(r, seed, it, p, na, nb);
  };
  const std::uint64_t above50 = n_nextprime(std::uint64_t{1} << 50, 1);
  for (const std::uint64_t p : {largest_prime(20), largest_prime(45), largest_prime(50), above50}) {
    const auto form = [&](long n) {
      const ntt::Form F = ntt::form_for(n, p, ntt::kFpPrimes, true);
      return 2 * F.k + (F.centred ? 1 : 0);
    };
    for (long n = 2; n <= 4096; ++n)
      if (form(n) != form(n - 1))
        for (long m = n - 1; m <= n + 1; ++m) {
          run(p, static_cast<int>(m), static_cast<int>(m));
          if (::testing::Test::HasFatalFailure()) return;
        }
    for (const int N : {2048, 8192})
      for (int nb = N / 2 - 1; nb <= N / 2 + 1; ++nb) {
        run(p, N / 2 - 5, nb);
        if (::testing::Test::HasFatalFailure()) return;
      }
    run(p, 300, 300);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (const std::uint64_t p : {largest_prime(63), largest_prime(30)})
    for (int K = 13; K <= 17; ++K) {
      run(p, 1 << (K - 1), 1 << (K - 1));
      if (::testing::Test::HasFatalFailure()) return;
    }
}

// The transforms' lazy reductions driven to their bounds: operands whose
// residues modulo one transform prime q are +-((q - 1) / 2 - 2^36) (each
// word's value in the first pass is then that residue itself, the largest
// the source gives), and for small p the user's p - 1 and 1, in the patterns
// that align the extremes of a pass: all equal (the largest sums), and signs
// alternating in blocks of 2^j (the largest differences of the butterflies
// at distance 2^j: j = 0 and 1 for the last levels, the top two for the first
// pass). Squares and products at the AVX2 crossover, in a leaf, at 3 * 2^k,
// and at 2^16 (three radix-4 passes above the leaf); an operand of more than
// half the length as well (no zero half). Against FLINT.
TEST(NttMul, LazyReductionsAtTheirBoundsMatchFlint) {
  const std::uint64_t seed = test_seed(129);
  Rng r(seed);
  int it = 0;
  // The words of residue +-t modulo q below p (t itself for p <= q).
  const auto words = [&](std::uint64_t p, std::uint64_t q) {
    if (p <= q) return std::pair<long, long>{static_cast<long>(p - 1), 1};
    const std::uint64_t t = (q - 1) / 2 - (std::uint64_t{1} << 36);
    const std::uint64_t k = r.below((p - 1 - (q - t)) / q + 1);  // both below p
    return std::pair<long, long>{static_cast<long>(t + k * q), static_cast<long>(q - t + k * q)};
  };
  std::vector<std::uint64_t> ps = {largest_prime(31)};
  for (const int bits : {51, 62, 63}) ps.push_back(random_prime(r, bits));
  for (const std::uint64_t p : ps)
    for (int i = 0; i < (p >> 50 ? 3 : 1); ++i)
      for (const int n :
           {static_cast<int>(ntt::kMulMinAvx2) - 1, 256, 1536, 2048, 1 << 13, 1 << 16}) {
        const int top = 63 - __builtin_clzll(static_cast<std::uint64_t>(n));
        for (const int j : {-1, 0, 1, 2, 3, top - 2, top - 1}) {
          if (n == 1 << 16 && ((p >> 62) == 0 || (j >= 0 && j < top - 1))) continue;
          const auto [hi, lo] = words(p, ntt::kFpPrimes[i]);
          Poly a(static_cast<std::size_t>(n));
          for (int t = 0; t < n; ++t) a[t] = j < 0 || ((t >> j) & 1) == 0 ? hi : lo;
          const Poly b(a.begin(), a.begin() + n / 3 + 1);  // a past half the length
          std::string ctx = context(seed, it++, p, a, b) + "prime " + std::to_string(i) +
                            ", blocks of 2^" + std::to_string(j) + "\n";
          check_sqr(a, p, ctx);
          if (::testing::Test::HasFatalFailure()) return;
          check_mul(a, b, p, ctx);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
}

// The window below the AVX2 path's crossovers: a product that fits
// kShortTransformAvx2 points takes the transforms from kMulMinShortAvx2 on (a
// square from kSqrMinShortAvx2). Each bound at k - 1, k and k + 1: the shorter
// operand's length, the product's length (unbalanced products of 255, 256
// and 257 coefficients, balanced ones of 255 and 257), on every path.
TEST(NttMul, ShortTransformWindowMatchesFlint) {
  const std::uint64_t seed = test_seed(130);
  Rng r(seed);
  const long lo = ntt::kMulMinShortAvx2, slo = ntt::kSqrMinShortAvx2, T = ntt::kShortTransformAvx2;
  const long pairs[][2] = {
      {lo - 1, lo - 1}, {lo, lo},         {lo + 1, lo + 1}, {lo, T - lo},
      {lo, T + 1 - lo}, {lo, T + 2 - lo}, {T / 2, T / 2},   {T / 2 + 1, T / 2 + 1}};
  const long squares[] = {slo - 1, slo, slo + 1, T / 2, T / 2 + 1};
  int it = 0;
  for (const std::uint64_t p : {largest_prime(63), random_prime(r, 40), largest_prime(20)})
    for (const bool full : {true, false}) {
      const auto operand = [&](long n) {
        return full ? Poly(static_cast<std::size_t>(n), static_cast<long>(p - 1))
                    : rand_poly(r, static_cast<int>(n - 1), p);
      };
      for (const auto& nn : pairs) {
        const Poly a = operand(nn[0]), b = operand(nn[1]);
        check_mul(a, b, p, context(seed, it++, p, a, b));
        if (::testing::Test::HasFatalFailure()) return;
      }
      for (const long n : squares) {
        const Poly a = operand(n);
        check_sqr(a, p, context(seed, it++, p, a, a));
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
}

// The AVX2 path's word transforms (two or three primes below 2^30, ntt/primes.hpp
// kW32Primes), chosen by the bound terms (p - 1)^2 on the coefficients and by
// the transform length: the lengths n - 1, n, n + 1 wherever the primes'
// count or the kind of transform changes (the bounds of one and two primes
// of each kind, centred or not) for primes of 2 to 30 bits where they fall
// below 8192; the largest transform lengths of two primes (20-bit p, centred
// at 2^21) and three (30-bit p) and the ones on both sides of them (above
// 2^21: the next shape only); a leaf and one to three passes above it.
// All coefficients p - 1 and random ones. On the other paths the same
// products go through the double-precision transforms.
TEST(NttMul, WordTransformsAtTheirBoundsMatchFlint) {
  const std::uint64_t seed = test_seed(127);
  Rng r(seed);
  int it = 0;
  const auto run = [&](std::uint64_t p, int na, int nb) {
    check_full_and_random(r, seed, it, p, na, nb);
  };
  const unsigned __int128 q01 =
      static_cast<unsigned __int128>(ntt::kW32Primes[0]) * ntt::kW32Primes[1];
  for (int bits = 2; bits <= 30; ++bits)
    for (const std::uint64_t p : {largest_prime(bits), random_prime(r, bits)}) {
      const unsigned __int128 m = p - 1;
      const auto route = [&](long n) {
        const unsigned __int128 b = m * m * static_cast<unsigned __int128>(n);
        const int words = b < q01 ? 0 : (p & 1) && b <= 2 * (q01 - 1) ? 1 : 2;
        return 4 * ntt::form_for(n, p, ntt::kFpPrimes, true).k + words;
      };
      for (long n = ntt::kMulMinAvx2; n <= 8192; ++n)
        if (route(n) != route(n - 1))
          for (long k = n - 1; k <= n + 1; ++k) {
            run(p, static_cast<int>(k), static_cast<int>(k));
            if (::testing::Test::HasFatalFailure()) return;
          }
    }
  // At the largest lengths all coefficients p - 1 alone (the largest sums).
  const auto full = [&](std::uint64_t p, int na, int nb) {
    const Poly a(static_cast<std::size_t>(na), static_cast<long>(p - 1)),
        b(static_cast<std::size_t>(nb), static_cast<long>(p - 1));
    const std::string ctx = "all p - 1, p = " + std::to_string(p) + ", lengths " +
                            std::to_string(na) + " and " + std::to_string(nb) + "\n";
    check_mul(a, b, p, ctx);
    if (::testing::Test::HasFatalFailure()) return;
    if (na == nb) check_sqr(a, p, ctx);
  };
  for (const std::uint64_t p : {largest_prime(20), largest_prime(30)}) {
    const int top = p < (1u << 20) ? ntt::kWords32MaxLog2 : ntt::kWords32MaxLog3;
    for (int K = top - 1; K <= top + (top < 21); ++K) {
      full(p, 1 << (K - 1), 1 << (K - 1));
      if (::testing::Test::HasFatalFailure()) return;
    }
    full(p, 1 << (top - 1), (1 << (top - 1)) + 2);  // 2^top + 1: the next shape, 3 * 2^(top - 1)
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int K = 9; K <= 15; ++K)
    for (const int na : {(1 << (K - 1)) - 3, 1 << (K - 1)}) {
      run(largest_prime(25), na, (1 << (K - 1)) - 1);
      if (::testing::Test::HasFatalFailure()) return;
    }
  // Products whose double-precision transforms would be of length 3 * 2^j:
  // on two primes at 2^(j + 2), on three not.
  for (const std::uint64_t p : {largest_prime(20), largest_prime(30)})
    for (int K = 12; K <= 15; ++K)
      for (const int n : {(1 << (K - 1)) + 1, 3 << (K - 2)}) {
        run(p, n, n);
        if (::testing::Test::HasFatalFailure()) return;
      }
}

// The largest lengths: 2^17 by default, 2^20 from GCD6_TEST_SCALE=4 on, every
// coefficient p - 1 (the largest sums the recombination must hold), and a
// random product of unequal lengths.
TEST(NttMul, LargestLengthsMatchFlint) {
  const std::uint64_t seed = test_seed(122);
  Rng r(seed);
  const bool big = scaled(1) >= 4;
  const std::uint64_t p = 9223372036854775783ULL;
  const int n = big ? 1 << 20 : 1 << 17;
  const Poly full(static_cast<std::size_t>(n), static_cast<long>(p - 1));
  check_mul(full, full, p, "all p - 1, length " + std::to_string(n) + "\n");
  if (::testing::Test::HasFatalFailure()) return;
  check_sqr(full, p, "all p - 1, length " + std::to_string(n) + "\n");
  if (::testing::Test::HasFatalFailure()) return;
  // Unequal lengths whose product takes the length 3 * 2^17 (3 * 2^20 at
  // scale 4), the radix-3 step beyond the full tables.
  const Poly a = rand_poly(r, n + 1000, p), b = rand_poly(r, n + n / 8, p);
  check_mul(a, b, p,
            replay(seed, 0, p) + "random, lengths " + std::to_string(a.size()) + " and " +
                std::to_string(b.size()) + "\n");
}

// Beyond 2^20, where three primes hold the product only for p below 2^62.99
// or with the operands centred, and where the powering transforms its
// modulus and the inverse of its reversal once: products, squares and a
// power modulo a polynomial of degree 2^21 (from GCD6_TEST_SCALE=2 on; the CI
// runs it once) and 2^22 (from 4 on), p = 2^63 - 25, against FLINT, and a
// square of 2^24 terms.
TEST(NttHuge, ProductsAndPowersMatchFlint) {
  if (scaled(1) < 2) GTEST_SKIP() << "GCD6_TEST_SCALE=2 or more runs it";
  const std::uint64_t seed = test_seed(124);
  Rng r(seed);
  const std::uint64_t p = 9223372036854775783ULL;
  const long lp = static_cast<long>(p);
  for (const int n : {1 << 21, 1 << 22}) {
    if (n > (1 << 21) && scaled(1) < 4) break;
    const std::string at = replay(seed, n, p) + "length " + std::to_string(n) + "\n";
    // (p - 1)^2 sums: coefficient k of the square of n coefficients -1 is
    // the count of its terms, min(k + 1, 2n - 1 - k).
    const Poly full(static_cast<std::size_t>(n), static_cast<long>(p - 1));
    Poly sq(2 * static_cast<std::size_t>(n) - 1), want(sq.size());
    for (long k = 0; k < 2L * n - 1; ++k) want[k] = std::min(k + 1, 2L * n - 1 - k);
    sq.resize(static_cast<std::size_t>(polsqr64s(full.data(), sq.data(), n - 1, lp) + 1));
    ASSERT_EQ(sq, want) << "all p - 1, " << at << "first difference at " << first_diff(sq, want);
    // The product takes the length 3 n, the radix-3 step beyond the
    // full tables.
    const Poly a = rand_poly(r, n - 1, p), b = rand_poly(r, n + n / 4 - 12345, p);
    check_mul(a, b, p, "random, " + at);
    if (::testing::Test::HasFatalFailure()) return;
    // a^2 mod m against FLINT (one square, reduced by the modulus), and a^3
    // against a^2 times a by polmul64s and poldiv64s (the product's
    // reduction, by the division's own code).
    Poly m = rand_poly(r, n, p);
    m[static_cast<std::size_t>(n)] = 1;
    peers::FlintPoly fa(a, p), fm(m, p), fr(p);
    nmod_poly_mulmod(fr, fa, fa, fm);
    Poly R(static_cast<std::size_t>(n)), W(2 * static_cast<std::size_t>(n));
    const auto power = [&](long e) {
      Poly A = a;
      R.assign(R.size(), 0);
      R.resize(static_cast<std::size_t>(
          polpowmod64s(A.data(), e, m.data(), n - 1, n, R.data(), W.data(), lp) + 1));
      return R;
    };
    const Poly r2 = power(2);
    ASSERT_EQ(r2, fr.coeffs()) << "a^2 mod m, " << at << "first difference at "
                               << first_diff(r2, fr.coeffs());
    Poly t(r2.size() + a.size() - 1);
    polmul64s(r2.data(), a.data(), t.data(), deg(r2), deg(a), lp);
    t.resize(static_cast<std::size_t>(poldiv64s(t.data(), m.data(), deg(t), n, lp) + 1));
    R.resize(static_cast<std::size_t>(n));
    const Poly r3 = power(3);
    ASSERT_EQ(r3, t) << "a^3 mod m, " << at << "first difference at " << first_diff(r3, t);
  }
  // 2^24 terms at p = 2^63 - 25 fit three primes only with the operands
  // centred: the square of 2^24 coefficients -1, whose coefficients are the
  // counts of their terms.
  const long n = 1L << 24;
  const Poly full(static_cast<std::size_t>(n), static_cast<long>(p - 1));
  Poly sq(2 * static_cast<std::size_t>(n) - 1);
  sq.resize(static_cast<std::size_t>(polsqr64s(full.data(), sq.data(), n - 1, lp) + 1));
  ASSERT_EQ(sq.size(), 2 * static_cast<std::size_t>(n) - 1) << "all p - 1, length 2^24";
  for (long k = 0; k < 2 * n - 1; ++k)
    ASSERT_EQ(sq[k], std::min(k + 1, 2 * n - 1 - k)) << "all p - 1, length 2^24, coefficient " << k;
}

// The passes over memory (from 2^21 on) skip the zero half of an operand of
// at most N/2 coefficients: operands of N/2 - 1, N/2 and N/2 + 1 coefficients
// against one of N/2 - 5 in a transform of N = 2^21, p = 2^63 - 25, all
// coefficients p - 1 (from GCD6_TEST_SCALE=2 on; the CI runs it once).
TEST(NttHuge, HalfOperandsInThePassesOverMemory) {
  if (scaled(1) < 2) GTEST_SKIP() << "GCD6_TEST_SCALE=2 or more runs it";
  const std::uint64_t p = 9223372036854775783ULL;
  const int h = 1 << 20;
  const Poly a(static_cast<std::size_t>(h - 5), static_cast<long>(p - 1));
  for (int nb = h - 1; nb <= h + 1; ++nb) {
    const Poly b(static_cast<std::size_t>(nb), static_cast<long>(p - 1));
    check_mul(a, b, p,
              "all p - 1, lengths " + std::to_string(h - 5) + " and " + std::to_string(nb) + "\n");
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// How many primes hold a product, and whether centred, at the bounds: with
// T the most terms that k primes hold (terms (p - 1)^2 < Q_k, or centred
// terms (p - 1)^2 <= 2 (Q_k - 1)), found exactly by FLINT's integers, the
// form at T - 1 and T is that one (or, within the margin of the long doubles,
// the next), and at T + 1 the next, for primes of every size and both
// families of transform primes.
TEST(NttForm, CrossoversOfThePrimes) {
  for (const std::uint64_t* q : {ntt::kFpPrimes, ntt::kIntPrimes}) {
    const bool fp = q == ntt::kFpPrimes;
    for (int bits = 2; bits <= 63; ++bits) {
      const std::uint64_t p = largest_prime(bits);
      fmpz_t Q, m, lim;
      fmpz_init_set_ui(Q, 1);
      fmpz_init_set_ui(m, p - 1);
      fmpz_init(lim);
      fmpz_mul(m, m, m);  // (p - 1)^2
      // The forms in order, each with the most terms it holds.
      std::vector<std::pair<ntt::Form, long>> forms;
      for (int k = 1; k <= 3; ++k) {
        fmpz_mul_ui(Q, Q, q[k - 1]);
        fmpz_sub_ui(lim, Q, 1);
        fmpz_fdiv_q(lim, lim, m);  // terms (p - 1)^2 <= Q - 1
        forms.push_back({ntt::Form{k, false}, fmpz_cmp_si(lim, 1L << 62) > 0
                                                  ? 1L << 62
                                                  : static_cast<long>(fmpz_get_si(lim))});
        if (fp && (p & 1)) {
          fmpz_sub_ui(lim, Q, 1);
          fmpz_mul_ui(lim, lim, 2);
          fmpz_fdiv_q(lim, lim, m);
          forms.push_back({ntt::Form{k, true}, fmpz_cmp_si(lim, 1L << 62) > 0
                                                   ? 1L << 62
                                                   : static_cast<long>(fmpz_get_si(lim))});
        }
      }
      fmpz_clear(Q);
      fmpz_clear(m);
      fmpz_clear(lim);
      const auto rank = [&](ntt::Form F) {
        for (std::size_t i = 0; i < forms.size(); ++i)
          if (forms[i].first.k == F.k && forms[i].first.centred == F.centred)
            return static_cast<long>(i);
        return static_cast<long>(forms.size());  // k = 0: none holds it
      };
      // The first form holding `terms`, by the exact limits.
      const auto want = [&](long terms) {
        for (std::size_t i = 0; i < forms.size(); ++i)
          if (terms <= forms[i].second) return static_cast<long>(i);
        return static_cast<long>(forms.size());
      };
      for (const auto& [F, T] : forms) {
        if (T >= (1L << 40)) continue;
        for (long t = T - 1; t <= T + 1; ++t) {
          if (t < 1) continue;
          const long got = rank(ntt::form_for(t, p, q, fp)), w = want(t);
          EXPECT_TRUE(got == w || (t >= T - 1 && t <= T && got == w + 1))
              << "p = " << p << ", terms " << t << " (limit " << T << " of k = " << F.k
              << (F.centred ? ", centred" : "") << "): form " << got << ", want " << w;
        }
      }
    }
  }
}

// The transform length is the smallest of 2^K and 3 * 2^K (K >= 6) that holds
// the product: one too long costs up to half as much again.
TEST(NttShape, SmallestLengthThatHolds) {
  std::vector<long> sizes;
  for (int K = 6; K <= 24; ++K) sizes.insert(sizes.end(), {1L << K, 3L << K});
  std::sort(sizes.begin(), sizes.end());
  std::vector<long> lens;
  for (long len = 1; len <= 5000; ++len) lens.push_back(len);
  for (const long s : sizes)
    for (long d = -2; d <= 2; ++d) lens.push_back(s + d);
  for (const long len : lens) {
    if (len > (1L << 24) || len < 1) continue;
    const ntt::Shape S = ntt::shape_for(len);
    const long want = *std::lower_bound(sizes.begin(), sizes.end(), len);
    ASSERT_EQ(S.n(), want) << "len " << len;
    ASSERT_GE(S.K, 6) << "len " << len;
  }
}

// Without memory for any block the product, the square, the powering modulo
// a polynomial and the root finder run their classical methods in place and
// give the results of the fast routes (checked against FLINT above and in
// karatsuba_test.cpp); no stop.
TEST(NttMul, WithoutMemoryStillRight) {
#if defined(GCD6_CHECKED)
  GTEST_SKIP() << "address-space cap not usable under the sanitizers";
#else
  const std::uint64_t p = 9223372036854775783ULL;
  const long lp = static_cast<long>(p);
  Rng r(test_seed(123));
  const int d = 12000, dm = 1000, dr = 300;
  const Poly a = rand_poly(r, d, p), b = rand_poly(r, d, p);
  const Poly want_ab = mul(a, b, p), want_aa = mul(a, a, p);
  // The power, with the fast route.
  Poly m = rand_poly(r, dm, p), base = rand_poly(r, dm - 1, p);
  m[dm] = 1;
  const long n = (1L << 20) + 12345;
  Poly want_pow(dm), w(2 * dm), A = base;
  want_pow.resize(static_cast<std::size_t>(
      polpowmod64s(A.data(), n, m.data(), dm - 1, dm, want_pow.data(), w.data(), lp) + 1));
  // Roots of a product of distinct linear factors, with the fast route.
  Poly f = {1};
  for (int i = 0; i < dr; ++i) f = mul(f, Poly{static_cast<long>(p - 1000 - 7 * i), 1}, p);
  Poly want_roots(dr), work(3 * dr);
  Poly f0 = f;
  want_roots.resize(
      static_cast<std::size_t>(polroots64s(f0.data(), dr, want_roots.data(), work.data(), p)));
  auto res = run_in_child([&] {
    std::vector<long> c(2 * d + 1), s(2 * d + 1), pw(dm), ww(2 * dm), AA = base, ff = f;
    std::vector<long> roots(dr), wk(3 * dr);
    std::vector<void*> held;
    held.reserve(1 << 16);
    long pages = 0, resident = 0;
    std::FILE* fp = std::fopen("/proc/self/statm", "r");
    if (fp == nullptr || std::fscanf(fp, "%ld %ld", &pages, &resident) != 2) return;
    std::fclose(fp);
    const rlim_t cap =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 20);
    const rlimit lim{cap, cap};
    if (setrlimit(RLIMIT_AS, &lim) != 0) return;
    // Take everything the heap still has, down to small blocks.
    for (std::size_t size = std::size_t{1} << 20; size >= 16; size /= 2)
      while (held.size() < held.capacity())
        if (void* q = std::malloc(size))
          held.push_back(q);
        else
          break;
    const int dc = polmul64s(a.data(), b.data(), c.data(), d, d, lp);
    std::copy(a.begin(), a.end(), s.begin());
    const int ds = polsqr64s(s.data(), s.data(), d, lp);
    const int dp = polpowmod64s(AA.data(), n, m.data(), dm - 1, dm, pw.data(), ww.data(), lp);
    const int nr = polroots64s(ff.data(), dr, roots.data(), wk.data(), p);
    const bool ok_c = dc == deg(want_ab) && std::equal(want_ab.begin(), want_ab.end(), c.begin());
    const bool ok_s = ds == deg(want_aa) && std::equal(want_aa.begin(), want_aa.end(), s.begin());
    const bool ok_p =
        dp == deg(want_pow) && std::equal(want_pow.begin(), want_pow.end(), pw.begin());
    const bool ok_r = nr == static_cast<int>(want_roots.size()) &&
                      std::equal(want_roots.begin(), want_roots.end(), roots.begin());
    for (void* q : held) std::free(q);
    std::printf("%s %s %s %s\n", ok_c ? "product-ok" : "product-differs",
                ok_s ? "square-ok" : "square-differs", ok_p ? "power-ok" : "power-differs",
                ok_r ? "roots-ok" : "roots-differ");
  });
  EXPECT_EQ(res.exit_code, 0);
  EXPECT_EQ(res.out, "product-ok square-ok power-ok roots-ok\n");
#endif
}

}  // namespace
}  // namespace gcd6::test
