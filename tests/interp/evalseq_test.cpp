// Evaluation sequences and the table power: edge cases, agreement with the
// plain powers, and the "powmod -ve" stop.
#include <gtest/gtest.h>

#include "interp/interp_support.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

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
      ASSERT_EQ(powmodPnew(a, n, T, R), static_cast<UINT64>(want)) << "p=" << p << " a=" << a
                                                                   << " n=" << n;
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
