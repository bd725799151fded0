// Evaluation sequences and the table power: edge cases, agreement with the
// plain powers, and the "powmod -ve" stop.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>

#include "interp/interp_support.hpp"
#include "interp/tuning.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

using u128 = unsigned __int128;

TEST(EvalSeq, EdgeCases) {
  const UINT64 p = 1000003;
  const long P = static_cast<long>(p);
  const long al = 777;
  {
    long X[4] = {0, 1, 2, -3};
    evalinit64s(X, 4, al, p);
    EXPECT_EQ(std::vector<long>(X, X + 4), (std::vector<long>{1, al, al * al % P, 1}));
  }
  {
    long X[1] = {5}, Y[1] = {7};
    evalnext64s(X, Y, 0, p);
    EXPECT_EQ(X[0], 5);
  }
  {
    Guarded out(2);
    EXPECT_EQ(evaladd64s(nullptr, 0, nullptr, -1, out.data(), p), -1);
    EXPECT_EQ(out[0], 0x3c3c3c3c3c3c3c3cL);
  }
  struct Row {
    const char* name;
    std::vector<long> X;
    std::vector<int> cnt;
    std::vector<long> out;
    int ret;
  };
  const Row rows[] = {
      {"2, 0, 2", {1, 2, 3, 4}, {2, 0, 2}, {3, 0, 7}, 2},
      {"4, 0, 0", {1, 2, 3, 4}, {4, 0, 0}, {10, 0, 0}, 0},
      {"sum to zero", {P - 1, 1}, {2}, {0}, -1},
      {"negative count is empty", {1, 2, 3}, {-4, 1, 2}, {0, 1, 5}, 2},
  };
  for (const auto& r : rows) {
    Guarded out(r.out.size());
    EXPECT_EQ(evaladd64s(r.X.data(), 12345, r.cnt.data(), static_cast<int>(r.cnt.size()) - 1,
                         out.data(), p),
              r.ret)
        << r.name;
    EXPECT_EQ(std::vector<long>(out.data(), out.data() + r.out.size()), r.out) << r.name;
    EXPECT_TRUE(out.intact()) << r.name;
  }
}

TEST(EvalSeq, AgreesWithPlainPowers) {
  Rng rng(test_seed(0x7401));
  for (UINT64 p : primes_every_size(rng.seed())) {
    const long P = static_cast<long>(p);
    const recip_t R = recip1(p);
    for (int it = 0; it < scaled(6); ++it) {
      const UINT64 a = rng.biased(p);
      UINT64 T[64];
      T[0] = 1;
      for (int k = 1; k < 64; ++k) T[k] = mul64s(T[k - 1], a, p);
      const long n = static_cast<long>(rng.biased_word() >> 1);
      const long want = n == 0 ? 1 : powmod64s(static_cast<long>(a), n, P);
      ASSERT_EQ(powmodPnew(a, n, T, R), static_cast<UINT64>(want))
          << "p=" << p << " a=" << a << " n=" << n;
      // A sequence of 5 steps from exponents: alpha^(e + j).
      std::vector<long> X(3), Y(3);
      for (int i = 0; i < 3; ++i) X[i] = static_cast<long>(rng.biased_word() >> 2);
      const std::vector<long> e = X;
      evalinit64s(X.data(), 3, static_cast<long>(a), p);
      for (int i = 0; i < 3; ++i) Y[i] = static_cast<long>(a);
      for (int j = 0; j < 5; ++j) evalnext64s(X.data(), Y.data(), 3, p);
      for (int i = 0; i < 3; ++i)
        ASSERT_EQ(X[i], mulmod(powmod64s(static_cast<long>(a), e[i], P),
                               powmod64s(static_cast<long>(a), 5, P), p))
            << "p=" << p << " a=" << a << " e=" << e[i];
    }
  }
}

// The moduli of the kernel tests: every bit size, the largest of each size, and
// the program's first prime 29 * 2^57 + 1.
std::vector<UINT64> kernel_primes(std::uint64_t seed) {
  std::vector<UINT64> ps = primes_every_size(seed);
  for (UINT64 q : bit_size_primes()) ps.push_back(q);
  ps.push_back((UINT64{29} << 57) + 1);
  return ps;
}

// Lengths about the vector widths (4, 8, 16 words) and their tails.
constexpr int kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 127, 130};

// evalnext64s on any words X against the two-word remainder, every kernel
// path (the ctest runs again under GCD6_CPU=portable and avx2), nothing
// written past n.
TEST(EvalSeq, NextAgreesWithRemainderOnAnyWords) {
  Rng rng(test_seed(0x7402));
  for (UINT64 p : kernel_primes(rng.seed())) {
    for (int n : kLengths) {
      for (int it = 0; it < scaled(2); ++it) {
        Guarded X(static_cast<std::size_t>(n)), Y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
          X[i] = static_cast<long>(it == 0 ? rng.word() : rng.biased_word());
          Y[i] = static_cast<long>(rng.biased(p));
        }
        const std::vector<long> x0(X.data(), X.data() + n);
        evalnext64s(X.data(), Y.data(), n, p);
        for (int i = 0; i < n; ++i) {
          const u128 want =
              static_cast<u128>(static_cast<UINT64>(x0[i])) * static_cast<UINT64>(Y[i]) % p;
          ASSERT_EQ(static_cast<UINT64>(X[i]), static_cast<UINT64>(want))
              << "seed=" << rng.seed() << " p=" << p << " n=" << n << " i=" << i
              << " x=" << static_cast<UINT64>(x0[i]) << " y=" << Y[i];
        }
        ASSERT_TRUE(X.intact() && Y.intact()) << "p=" << p << " n=" << n;
      }
    }
  }
}

// evaladd64s on random groups (empty, negative, about the vector widths and
// the length from which groups are summed in two words, long) against the
// two-word sum; the largest words of each size make the sums carry.
TEST(EvalSeq, AddAgreesWithExactSums) {
  Rng rng(test_seed(0x7403));
  const int k = interp::kEvaladdSumMin;
  const int sizes[] = {-3, 0, 1, 2, 5, k - 1, k, k + 1, 15, 16, 17, 23, 64, 65, 200, 1000};
  for (UINT64 p : kernel_primes(rng.seed())) {
    for (int it = 0; it < scaled(3); ++it) {
      const int d = static_cast<int>(rng.below(12));
      std::vector<int> cnt(static_cast<std::size_t>(d) + 1);
      long total = 0;
      for (int& c : cnt) {
        c = sizes[rng.below(std::size(sizes))];
        if (c > 0) total += c;
      }
      const bool top = rng.below(3) == 0;  // every word p - 1
      std::vector<long> X(static_cast<std::size_t>(total));
      for (long& x : X) x = static_cast<long>(top ? p - 1 : rng.biased(p));
      Guarded out(cnt.size());
      const int ret = evaladd64s(X.data(), 0, cnt.data(), d, out.data(), p);
      std::vector<long> want(cnt.size(), 0);
      long k = 0;
      for (std::size_t j = 0; j < cnt.size(); ++j) {
        u128 s = 0;
        for (int t = 0; t < cnt[j]; ++t)
          s += static_cast<UINT64>(X[static_cast<std::size_t>(k + t)]);
        if (cnt[j] > 0) k += cnt[j];
        want[j] = static_cast<long>(s % p);
      }
      int wd = d;
      while (wd >= 0 && want[static_cast<std::size_t>(wd)] == 0) --wd;
      std::ostringstream in;
      in << "seed=" << rng.seed() << " p=" << p << " it=" << it << " cnt=";
      for (int c : cnt) in << c << ",";
      ASSERT_EQ(std::vector<long>(out.data(), out.data() + cnt.size()), want) << in.str();
      ASSERT_EQ(ret, wd) << in.str();
      ASSERT_TRUE(out.intact()) << in.str();
    }
  }
}

// evalinit64s against FLINT's powers: exponents of every size (0, 1 and
// negatives among them) over counts about the vector widths and the count
// from which one table serves all exponents, alpha at its edges too.
TEST(EvalSeq, InitAgreesWithFlintPowers) {
  Rng rng(test_seed(0x7404));
  const int k = interp::kEvalinitTableMin;
  const int counts[] = {1, 3, k - 1, k, k + 1, 9, 16, 17, 100};
  for (UINT64 p : kernel_primes(rng.seed())) {
    for (int n : counts) {
      const int bits = 1 + static_cast<int>(rng.below(63));  // the exponents' size
      const UINT64 alpha =
          rng.below(4) == 0 ? (rng.below(2) ? p - 1 : rng.below(2)) : rng.biased(p);
      Guarded X(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const UINT64 w = rng.word() >> (64 - bits);
        const int kind = static_cast<int>(rng.below(8));
        X[i] = kind == 0   ? -static_cast<long>(w)
               : kind == 1 ? static_cast<long>(rng.below(2))
                           : static_cast<long>(w);
      }
      const std::vector<long> e(X.data(), X.data() + n);
      evalinit64s(X.data(), n, static_cast<long>(alpha), p);
      for (int i = 0; i < n; ++i) {
        const UINT64 want = e[i] <= 0 ? 1
                                      : n_powmod2_ui_preinv(alpha, static_cast<UINT64>(e[i]), p,
                                                            n_preinvert_limb(p));
        ASSERT_EQ(static_cast<UINT64>(X[i]), want)
            << "seed=" << rng.seed() << " p=" << p << " n=" << n << " alpha=" << alpha
            << " e=" << e[i] << " exponents: " << join(e);
      }
      ASSERT_TRUE(X.intact()) << "p=" << p << " n=" << n;
    }
  }
}

// One long group of the largest words below 2^63: 2^20 of them carry into the
// high word of every lane many times over.
TEST(EvalSeq, AddLongGroupOfLargestWords) {
  const UINT64 p = 9223372036854775783ULL;
  const int n = 1 << 20;
  const std::vector<long> X(n, static_cast<long>(p - 1));
  int cnt[2] = {n, 0};
  long out[2];
  EXPECT_EQ(evaladd64s(X.data(), 0, cnt, 1, out, p), 0);
  EXPECT_EQ(out[0], static_cast<long>(p - (n % p)));  // n (p - 1) = -n mod p
  EXPECT_EQ(out[1], 0);
}

TEST(EvalSeq, TablePowerBoundariesAndStop) {
  const UINT64 p = 9223372036854775783ULL;
  const recip_t R = recip1(p);
  const UINT64 a = 3;
  UINT64 T[64];
  T[0] = 1;
  for (int k = 1; k < 64; ++k) T[k] = mul64s(T[k - 1], a, p);
  EXPECT_EQ(powmodPnew(a, 63, T, R), T[63]);
  EXPECT_EQ(powmodPnew(a, 64, T, R), mul64s(T[32], T[32], p));
  const UINT64 sq = mul64s(T[32], T[32], p);
  EXPECT_EQ(powmodPnew(a, 129, T, R), mul64s(a, mul64s(sq, sq, p), p));
  auto r = run_in_child([&] { powmodPnew(a, -1, T, R); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "powmod -ve\n");
}

}  // namespace
}  // namespace gcd6::test
