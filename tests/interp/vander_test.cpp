// The product of linear factors against FLINT, and the transposed Vandermonde
// solve: edge cases, room of c, L, Q and D, and random systems checked by
// substitution.
#include <gtest/gtest.h>

#include "interp/interp_support.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

TEST(Lambda, EdgeCasesAndRoom) {
  const UINT64 p = 101;
  struct Row {
    const char* name;
    std::vector<long> m, L;
  };
  const Row rows[] = {
      {"n = 0", {}, {1}},
      {"n = 1, m = 0", {0}, {0, 1}},
      {"n = 2", {3, 5}, {15, 93, 1}},
      {"n = 3 (h = 1)", {1, 2, 3}, {95, 11, 95, 1}},
      {"n = 5 (h = 2)", {1, 2, 3, 4, 5}, {82, 72, 78, 85, 86, 1}},
  };
  for (const auto& row : rows) {
    const size_t un = row.m.size();
    const int n = static_cast<int>(un);
    Guarded M(un), L(un + 1), T(un);
    std::copy(row.m.begin(), row.m.end(), M.data());
    polLambda64s(M.data(), n, L.data(), T.data(), p);
    EXPECT_EQ(std::vector<long>(L.data(), L.data() + n + 1), row.L) << row.name;
    EXPECT_TRUE(M.intact() && L.intact() && T.intact()) << row.name;
  }
}

TEST(Lambda, MatchesFlint) {
  Rng rng(test_seed(0x7201));
  for (UINT64 p : primes_every_size(rng.seed())) {
    for (int it = 0; it < scaled(5); ++it) {
      const size_t un = rng.below(it < 4 ? 40 : 300);
      const int n = static_cast<int>(un);
      std::vector<long> m(un);
      for (auto& x : m) x = static_cast<long>(rng.biased(p));
      Guarded L(un + 1), T(un);
      polLambda64s(m.data(), n, L.data(), T.data(), p);
      ASSERT_EQ(std::vector<long>(L.data(), L.data() + n + 1), flint_product(m, p))
          << "seed=" << rng.seed() << " it=" << it << " p=" << p << " m=" << join(m);
      ASSERT_TRUE(L.intact() && T.intact());
    }
  }
}

struct VanderRun {
  int ret;
  std::vector<long> c, L, D, Q;
  bool room_ok;
};

VanderRun run_vander(const std::vector<long>& a, const std::vector<long>& m, UINT64 p, long s) {
  const size_t un = m.size() & 0xffffff;  // bounded, which g++ 12's overflow check needs
  const int n = static_cast<int>(un);
  Guarded C(un), A(un), Mm(un), L(un + 1), Q(un + 1), D(2);
  std::copy(a.begin(), a.end(), A.data());
  std::copy(m.begin(), m.end(), Mm.data());
  const int ret = Vander(C.data(), A.data(), Mm.data(), L.data(), Q.data(), D.data(), n, p, s);
  VanderRun r{ret,
              std::vector<long>(C.data(), C.data() + n),
              std::vector<long>(L.data(), L.data() + n + 1),
              std::vector<long>(D.data(), D.data() + 2),
              std::vector<long>(Q.data(), Q.data() + n + 1),
              C.intact() && A.intact() && Mm.intact() && L.intact() && Q.intact() && D.intact()};
  r.room_ok = r.room_ok && std::equal(a.begin(), a.end(), A.data()) &&
              std::equal(m.begin(), m.end(), Mm.data());
  return r;
}

TEST(Vander, EdgeCases) {
  const UINT64 p = 1000003;
  const long P = static_cast<long>(p);
  {
    auto r = run_vander({}, {}, p, 0);
    EXPECT_EQ(r.ret, 0);
    EXPECT_EQ(r.L, std::vector<long>{1});
    EXPECT_EQ(r.D[1], 1);
    EXPECT_EQ(r.D[0], 0x3c3c3c3c3c3c3c3cL);  // untouched
    EXPECT_TRUE(r.room_ok);
  }
  EXPECT_EQ(run_vander({42}, {9}, p, 0).c, std::vector<long>{42});
  EXPECT_EQ(run_vander({42}, {9}, p, 1).c, std::vector<long>{mulmod(42, modinv64s(9, P), p)});
  {
    auto r = run_vander({31, 83}, {2, 3}, p, 1);
    EXPECT_EQ(r.ret, 2);
    EXPECT_EQ(r.c, (std::vector<long>{5, 7}));
    EXPECT_EQ(r.L, (std::vector<long>{6, P - 5, 1}));
    EXPECT_EQ(r.D, (std::vector<long>{P - 3, 1}));
    EXPECT_EQ(r.Q, (std::vector<long>{0, P - 2, 1}));  // 0, then (x^2 - 5x + 6) / (x - 3)
    EXPECT_TRUE(r.room_ok);
  }
  // Two equal m_i give zero outputs for both; m_i = 0 with s > 0 gives 0.
  {
    auto r = run_vander({1, 2, 3}, {4, 4, 7}, p, 0);
    EXPECT_EQ(r.ret, 3);
    EXPECT_EQ(r.c[0], 0);
    EXPECT_EQ(r.c[1], 0);
    auto z = run_vander({1, 2, 3}, {0, 5, 7}, p, 2);
    EXPECT_EQ(z.c[0], 0);
    EXPECT_EQ(z.D, (std::vector<long>{P - 7, 1}));
  }
}

// sum_i c_i m_i^(s+k) for k < n.
std::vector<long> transposed_values(const std::vector<long>& c, const std::vector<long>& m,
                                    UINT64 p, long s) {
  const int n = static_cast<int>(m.size());
  std::vector<long> a(n, 0);
  for (int i = 0; i < n; ++i) {
    long pw = mulmod(c[i], powmod64s(m[i], s, static_cast<long>(p)), p);
    for (int k = 0; k < n; ++k) {
      a[k] = add64s(a[k], pw, static_cast<long>(p));
      pw = mulmod(pw, m[i], p);
    }
  }
  return a;
}

TEST(Vander, SolvesRandomSystems) {
  Rng rng(test_seed(0x7202));
  for (UINT64 p : primes_every_size(rng.seed())) {
    for (int it = 0; it < scaled(3); ++it) {
      // At most p - 1 distinct nonzero values.
      const int n = 1 + static_cast<int>(rng.below(std::min<UINT64>(it < 2 ? 40 : 200, p - 1)));
      auto m = distinct_nonzero(rng, n, p);
      std::vector<long> c(n);
      for (auto& x : c) x = static_cast<long>(rng.biased(p));
      const long s = it % 3 == 0 ? 0 : static_cast<long>(rng.biased_word() >> 1);
      auto a = transposed_values(c, m, p, s);
      auto r = run_vander(a, m, p, s);
      const std::string where = "seed=" + std::to_string(rng.seed()) + " it=" +
                                std::to_string(it) + " p=" + std::to_string(p) +
                                " s=" + std::to_string(s) + " m=" + join(m) + " a=" + join(a);
      ASSERT_EQ(r.ret, n) << where;
      ASSERT_EQ(r.c, c) << where;
      ASSERT_EQ(r.L, flint_product(m, p)) << where;
      ASSERT_EQ(r.D, (std::vector<long>{static_cast<long>(p) - m[n - 1], 1})) << where;
      auto q = flint_product(std::vector<long>(m.begin(), m.end() - 1), p);
      q.insert(q.begin(), 0);
      ASSERT_EQ(r.Q, q) << where;
      ASSERT_TRUE(r.room_ok) << where;
    }
  }
}

}  // namespace
}  // namespace gcd6::test
