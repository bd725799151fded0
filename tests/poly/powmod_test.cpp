// polpowmod64s: edge cases, the stop on a zero modulus, exact room for R and W,
// and FLINT's binary powering as the oracle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "gcd6.h"
#include "poly/poly_support.hpp"
#include "poly/tuning.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

[[gnu::noinline]] Guarded guarded(std::size_t n) { return Guarded(n); }

// Runs polpowmod64s on a copy of a with R of dM words and W of 2 dM - 1 words,
// guarded; returns the result and checks that M is untouched.
Poly run_powmod(const Poly& a, long n, const Poly& m, std::uint64_t p, const std::string& ctx,
                Poly* a_after = nullptr) {
  const std::size_t dm = m.size() - 1;
  Guarded A = guarded(a.size()), M = guarded(m.size()), R = guarded(dm ? dm : 1),
          W = guarded(dm ? 2 * dm - 1 : 0);
  std::copy(a.begin(), a.end(), A.data());
  std::copy(m.begin(), m.end(), M.data());
  const int d = polpowmod64s(A.data(), n, M.data(), deg(a), deg(m), R.data(),
                             W.size() ? W.data() : nullptr, static_cast<long>(p));
  EXPECT_TRUE(A.intact() && M.intact() && R.intact() && W.intact()) << ctx;
  EXPECT_EQ(Poly(M.data(), M.data() + m.size()), m) << ctx;
  if (a_after) a_after->assign(A.data(), A.data() + a.size());
  return Poly(R.data(), R.data() + d + 1);
}

TEST(PolPowmod, EdgeCases) {
  const long p = 103;  // 3 mod 4
  // n = 0: the constant 1, A and M unread, also for a constant modulus.
  {
    long R[1] = {-1};
    EXPECT_EQ(polpowmod64s(nullptr, 0, nullptr, 5, 0, R, nullptr, p), 0);
    EXPECT_EQ(R[0], 1);
  }
  // n = 1 with dA < dM: a copy of A, A untouched.
  {
    Poly a = {5, 6}, after;
    EXPECT_EQ(run_powmod(a, 1, {1, 2, 3}, p, "n = 1", &after), a);
    EXPECT_EQ(after, a);
  }
  // n = 1 with dA >= dM: A mod M. (x^2 + 3x + 4) mod (x + 1) = 2.
  EXPECT_EQ(run_powmod({4, 3, 1}, 1, {1, 1}, p, "n = 1, reduced"), (Poly{2}));
  // A base that M divides: zero for every n >= 1.
  for (long n : {1L, 2L, 77L}) EXPECT_EQ(run_powmod({2, 3, 1}, n, {1, 1}, p, "M | A"), Poly{});
  // A constant modulus gives zero.
  EXPECT_EQ(run_powmod({2, 3, 1}, 5, {7}, p, "M constant"), Poly{});
  // x^p mod (x^2 + 1) = -x for p = 3 mod 4.
  EXPECT_EQ(run_powmod({0, 1}, p, {1, 0, 1}, p, "x^p"), (Poly{0, p - 1}));
  // x^(p-1) = 1 modulo (x - 1)(x - 2)(x - 5).
  const Poly m = mul(mul({p - 1, 1}, {p - 2, 1}, p), {p - 5, 1}, p);
  EXPECT_EQ(run_powmod({0, 1}, p - 1, m, p, "Fermat"), (Poly{1}));
  // A negative exponent stores the reduced base and prints nothing.
  auto res = run_in_child([&] {
    long A[3] = {4, 3, 1}, M[2] = {1, 1}, R[1] = {-1}, W[1];
    const int d = polpowmod64s(A, -3, M, 2, 1, R, W, p);
    std::printf("%d %ld\n", d, R[0]);
  });
  EXPECT_EQ(res.out, "0 2\n");
}

TEST(PolPowmod, LargestExponentAndPrime) {
  const std::uint64_t p = 9223372036854775783ULL;
  const long n = 0x7fffffffffffffffL;
  Rng rng(test_seed(5));
  const Poly m = rand_poly(rng, 7, p), a = rand_poly(rng, 6, p);
  peers::FlintPoly fa(a, p), fm(m, p), fr(p);
  nmod_poly_powmod_ui_binexp(fr, fa, static_cast<ulong>(n), fm);
  EXPECT_EQ(run_powmod(a, n, m, p, "n = 2^63 - 1"), fr.coeffs());
}

TEST(PolPowmod, ZeroModulusStops) {
  auto res = run_in_child([] {
    long A[2] = {1, 1}, R[1], W[1];
    const long M[1] = {0};
    polpowmod64s(A, 3, M, 1, -1, R, W, 101);
  });
  EXPECT_EQ(res.exit_code, 1);
  EXPECT_EQ(res.out, "division by zero\n");
  auto ok = run_in_child([] {
    long R[1] = {0};
    const int d = polpowmod64s(nullptr, 0, nullptr, 1, -1, R, nullptr, 101);
    std::printf("%d %ld\n", d, R[0]);
  });
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(ok.out, "0 1\n");
}

TEST(PolPowmod, MatchesFlint) {
  const std::uint64_t seed = test_seed(41);
  Rng rng(seed);
  for (std::uint64_t p : primes_every_size(seed)) {
    for (int it = 0; it < scaled(4); ++it) {
      // Mostly small moduli, a few up to degree 300; bases below and above the modulus.
      const int dm = 1 + static_cast<int>(rng.below(8) == 0 ? rng.below(300) : rng.below(24));
      const int da = static_cast<int>(rng.below(2 * static_cast<std::uint64_t>(dm) + 2)) - 1;
      const Poly m = rand_poly(rng, dm, p), a = rand_poly(rng, da, p);
      long n = static_cast<long>(rng.word() >> (1 + rng.below(63)));
      if (it % 5 == 0) n = static_cast<long>((p - 1) / 2);
      const std::string ctx =
          replay(seed, it, p) + show("A", a) + show("M", m) + "n = " + std::to_string(n) + "\n";
      peers::FlintPoly fa(a, p), fm(m, p), fr(p);
      nmod_poly_powmod_ui_binexp(fr, fa, static_cast<ulong>(n), fm);
      ASSERT_EQ(run_powmod(a, n, m, p, ctx), fr.coeffs()) << ctx;
    }
  }
}

// The first square or product past the modulus with a short quotient (just
// below, at and just above kPowModInverseMinQuotient): long factors are
// multiplied fast and divided classically, short quotients or not. Bases A of
// degree about dm / 2 (A^2) and dm / 3 (A^3), and x^((p - 1) / 2), whose
// first square past the modulus has a quotient of one or two coefficients.
TEST(PolPowmod, ShortQuotientsPastTheModulusMatchFlint) {
  const std::uint64_t seed = test_seed(45);
  Rng rng(seed);
  const int kq = poly::kPowModInverseMinQuotient;
  int it = 0;
  for (std::uint64_t p : primes_every_size(seed))
    for (int dm : {poly::kPowModInverseMin, 301, 2000})
      for (int q : {1, 2, kq - 1, kq, kq + 1})
        for (int n : {2, 3, 0}) {
          if (n == 0 && (q != 1 || dm > 301)) continue;
          ++it;
          // deg A^n = n da reaches dm - 1 + q (within n - 1).
          const int da = n == 0 ? 1 : (dm - 1 + q + n - 1) / n;
          const Poly m = rand_poly(rng, dm, p);
          Poly a = rand_poly(rng, da, p);
          long e = n;
          if (n == 0) {
            a = {0, 1};
            e = std::max(1L, static_cast<long>((p - 1) / 2));
          }
          const std::string ctx =
              replay(seed, it, p) + show("A", a) + show("M", m) + "n = " + std::to_string(e) + "\n";
          peers::FlintPoly fa(a, p), fm(m, p), fr(p);
          nmod_poly_powmod_ui_binexp(fr, fa, static_cast<ulong>(e), fm);
          ASSERT_EQ(run_powmod(a, e, m, p, ctx), fr.coeffs()) << ctx;
        }
}

// Sliding windows: bases of full size at the window's crossovers in the degree
// (k - 1, k, k + 1) and in the exponent's bits, and at larger degrees.
TEST(PolPowmod, WindowsMatchFlint) {
  const std::uint64_t seed = test_seed(43);
  Rng rng(seed);
  const int kd = poly::kPowModWindowMinDegree;
  const int dms[] = {kd - 1, kd, kd + 1, 300, 1500};
  const int bit_sizes[] = {poly::kPowModWindow2Bits - 1,
                           poly::kPowModWindow2Bits,
                           poly::kPowModWindow2Bits + 1,
                           poly::kPowModWindow3Bits - 1,
                           poly::kPowModWindow3Bits,
                           poly::kPowModWindow3Bits + 1,
                           63};
  int it = 0;
  for (std::uint64_t p : {9223372036854775783ULL, 1000003ULL, 3ULL})
    for (int dm : dms)
      for (int bits : bit_sizes) {
        if (dm > 1000 && bits != 63) continue;
        ++it;
        const int da =
            dm / 2 - 1 + static_cast<int>(rng.below(static_cast<std::uint64_t>(dm / 2 + 1)));
        const Poly m = rand_poly(rng, dm, p), a = rand_poly(rng, da, p);
        long n = static_cast<long>((rng.word() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1)));
        if (bits == 63) n = static_cast<long>(rng.word() >> 1) | (long{1} << 62);
        const std::string ctx =
            replay(seed, it, p) + show("A", a) + show("M", m) + "n = " + std::to_string(n) + "\n";
        peers::FlintPoly fa(a, p), fm(m, p), fr(p);
        nmod_poly_powmod_ui_binexp(fr, fa, static_cast<ulong>(n), fm);
        ASSERT_EQ(run_powmod(a, n, m, p, ctx), fr.coeffs()) << ctx;
      }
}

// Without the block for the odd powers the binary method runs: the same words.
TEST(PolPowmod, WindowWithoutScratchAgrees) {
#if defined(GCD6_CHECKED)
  GTEST_SKIP() << "address-space cap not usable under the sanitizers";
#else
  const std::uint64_t p = 9223372036854775783ULL;
  Rng rng(test_seed(47));
  const int dm = 150;  // the odd powers need 4.7 KiB; the reductions stay on the stack
  const Poly m = rand_poly(rng, dm, p), a = rand_poly(rng, dm - 1, p);
  const long n = static_cast<long>(p - 2);
  const Poly want = run_powmod(a, n, m, p, "");
  auto res = run_in_child([&] {
    std::vector<long> A = a, R(dm), W(2 * dm - 1);
    if (!starve_heap(4UL << 20)) return;
    const int d =
        polpowmod64s(A.data(), n, m.data(), dm - 1, dm, R.data(), W.data(), static_cast<long>(p));
    const bool same = Poly(R.begin(), R.begin() + d + 1) == want;
    if (write(1, same ? "same\n" : "differs\n", same ? 5 : 8) < 0) return;
  });
  ASSERT_EQ(res.exit_code, 0);
  EXPECT_EQ(res.out, "same\n");
#endif
}

}  // namespace
}  // namespace gcd6::test
