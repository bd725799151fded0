// Berlekamp-Massey: edge cases, room of L and work (6m + 3 words exactly), and
// the minimal polynomial against FLINT's Berlekamp-Massey. Both end with the
// cofactor of the reversed sequence, so FLINT's connection polynomial, made
// monic, is our Lambda itself (roots m_i, not their inverses).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "interp/interp_support.hpp"
#include "interp/tuning.hpp"
#include "support/child.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

struct BmResult {
  int t;
  std::vector<long> L;  // L[0..t] when t >= 0, all of L's room otherwise
  bool room_ok;
};

// Runs BerlekampMassey64s with L of floor(N/2) + 1 words and work of exactly
// 6m + 3 words, m from the length left after dropping trailing zeros.
BmResult run_bm(const std::vector<long>& a, UINT64 p) {
  const int N = static_cast<int>(a.size());
  int np = N;
  while (np > 0 && a[np - 1] == 0) --np;
  const int m = np / 2;
  Guarded A(a.size()), L(N / 2 + 1), W(6 * m + 3);
  std::copy(a.begin(), a.end(), A.data());
  const int t = BerlekampMassey64s(A.data(), N, L.data(), W.data(), p);
  BmResult r{t, {}, A.intact() && L.intact() && W.intact()};
  r.room_ok = r.room_ok && std::equal(a.begin(), a.end(), A.data());
  const int keep = t >= 0 ? t + 1 : N / 2 + 1;
  r.L.assign(L.data(), L.data() + keep);
  return r;
}

TEST(BerlekampMassey, EdgeCases) {
  const UINT64 p = 1000003;
  const long P = static_cast<long>(p);
  const long untouched = 0x3c3c3c3c3c3c3c3cL;  // Guarded's fill
  const long r57 = static_cast<long>(p) - mulmod(7, modinv64s(5, P), p);
  std::vector<long> seq10;
  for (int j = 0; j < 10; ++j)
    seq10.push_back((powmod64s(3, j, P) + 2 * powmod64s(5, j, P) + 3 * powmod64s(7, j, P)) % P);
  auto seq11 = seq10;
  seq11.push_back(17);
  struct Row {
    const char* name;
    std::vector<long> a;
    int t;
    std::vector<long> L;
  };
  const Row rows[] = {
      {"N = 0", {}, 0, {1}},
      {"all zero", {0, 0, 0, 0}, 0, {1}},
      {"N = 1", {9}, 0, {1}},
      {"0, 0, 5: degenerate", {0, 0, 5}, -1, {untouched, untouched}},
      {"0, 5", {0, 5}, 0, {1}},
      {"5, 7", {5, 7}, 1, {r57, 1}},
      {"1, 2, 0, 0 is 1, 2", {1, 2, 0, 0}, 1, {P - 2, 1}},
      {"three terms", seq10, 3, {P - 105, 71, P - 15, 1}},
      {"odd length ignores the last", seq11, 3, {P - 105, 71, P - 15, 1}},
  };
  for (const auto& row : rows) {
    auto r = run_bm(row.a, p);
    EXPECT_EQ(r.t, row.t) << row.name;
    EXPECT_EQ(r.L, row.L) << row.name;
    EXPECT_TRUE(r.room_ok) << row.name;
  }
}

// FLINT's connection polynomial V of a[0..n-1], made monic; empty when its
// degree is not t.
std::vector<long> flint_lambda(const std::vector<long>& a, int n, int t, UINT64 p) {
  nmod_berlekamp_massey_t B;
  nmod_berlekamp_massey_init(B, p);
  nmod_berlekamp_massey_add_points(B, reinterpret_cast<const mp_limb_t*>(a.data()), n);
  nmod_berlekamp_massey_reduce(B);
  const nmod_poly_struct* V = nmod_berlekamp_massey_V_poly(B);
  std::vector<long> v;
  if (nmod_poly_degree(V) == t) {
    const long h = modinv64s(static_cast<long>(nmod_poly_get_coeff_ui(V, t)), static_cast<long>(p));
    for (int i = 0; i <= t; ++i)
      v.push_back(mulmod(static_cast<long>(nmod_poly_get_coeff_ui(V, i)), h, p));
  }
  nmod_berlekamp_massey_clear(B);
  return v;
}

TEST(BerlekampMassey, MatchesFlint) {
  Rng rng(test_seed(0x7101));
  for (UINT64 p : primes_every_size(rng.seed())) {
    for (int it = 0; it < scaled(7); ++it) {
      // Sparse sequences (t terms, N >= 2t), and sequences of any kind.
      const int N = static_cast<int>(rng.below(it % 2 == 0 ? 120 : 12));
      std::vector<long> a(N);
      const bool sparse = it % 3 == 0 && p > 128;
      if (sparse) {
        const int t = N / 2 == 0 ? 0 : static_cast<int>(rng.below(N / 2 + 1));
        auto m = distinct_nonzero(rng, t, p);
        for (int i = 0; i < t; ++i) {
          const long c = static_cast<long>(1 + rng.below(p - 1));
          long pw = c;
          for (int j = 0; j < N; ++j) {
            a[j] = add64s(a[j], pw, static_cast<long>(p));
            pw = mulmod(pw, m[i], p);
          }
        }
      } else {
        for (auto& x : a) x = static_cast<long>(rng.biased(p));
        if (it % 5 == 1) {
          for (auto& x : a) x = rng.below(3) ? 0 : x;
        }
      }
      auto r = run_bm(a, p);
      const std::string where = "seed=" + std::to_string(rng.seed()) + " it=" + std::to_string(it) +
                                " p=" + std::to_string(p) + " a=" + join(a);
      ASSERT_TRUE(r.room_ok) << where;
      int np = N;
      while (np > 0 && a[np - 1] == 0) --np;
      const int n = np / 2 * 2;
      if (r.t < 0) {
        bool zero = true;
        for (int j = 0; j < n; ++j) zero = zero && a[j] == 0;
        ASSERT_TRUE(zero && n > 0) << where;
        continue;
      }
      ASSERT_EQ(r.L[r.t], 1) << where;
      if (n == 0) continue;
      // Lambda annihilates a sparse sequence: sum_i L[i] a[j + i] = 0.
      for (int j = 0; sparse && j + r.t < n; ++j) {
        long s = 0;
        for (int i = 0; i <= r.t; ++i) s = add64s(s, mulmod(r.L[i], a[j + i], p), p);
        ASSERT_EQ(s, 0) << where << " j=" << j;
      }
      ASSERT_EQ(r.L, flint_lambda(a, n, r.t, p)) << where;
    }
  }
}

// Above the half-GCD crossover: FLINT's minimal polynomial at the crossover
// (m - 1, m, m + 1) and at large t, sequences of t terms and arbitrary ones,
// trailing zeros and odd lengths, and the classical steps when the block cannot
// be had (the same words).

// N values: a sum of t powers (t <= N / 2), or random, then `zeros` zeros.
std::vector<long> sequence(Rng& rng, int N, int t, int zeros, UINT64 p) {
  std::vector<long> a(N, 0);
  if (t < 0) {
    for (auto& x : a) x = static_cast<long>(rng.below(p));
  } else {
    const auto m = distinct_nonzero(rng, t, p);
    for (int i = 0; i < t; ++i) {
      long pw = static_cast<long>(1 + rng.below(p - 1));
      for (int j = 0; j < N; ++j) {
        a[j] = add64s(a[j], pw, static_cast<long>(p));
        pw = mulmod(pw, m[i], p);
      }
    }
  }
  a.insert(a.end(), zeros, 0);
  return a;
}

int run(const std::vector<long>& a, UINT64 p, std::vector<long>& L) {
  const int N = static_cast<int>(a.size());
  std::vector<long> work(6 * (N / 2) + 3), out(N / 2 + 2, -5);
  const int t = BerlekampMassey64s(a.data(), N, out.data(), work.data(), p);
  EXPECT_EQ(out[N / 2 + 1], -5);
  L.assign(out.begin(), out.begin() + (t >= 0 ? t + 1 : 0));
  return t;
}

void check(const std::vector<long>& a, UINT64 p, const std::string& where) {
  std::vector<long> L;
  const int t = run(a, p, L);
  int np = static_cast<int>(a.size());
  while (np > 0 && a[np - 1] == 0) --np;
  ASSERT_GE(t, 0) << where;
  ASSERT_EQ(L, flint_lambda(a, np / 2 * 2, t, p)) << where;
}

TEST(BerlekampMasseyHalf, MatchesFlintAtTheCrossover) {
  Rng rng(test_seed(0x7201));
  const int k = interp::kBmHalfMin;
  const UINT64 ps[] = {9223372036854775783ULL, 4611686018427387847ULL, 2305843009213693951ULL,
                       1000003ULL, 65537ULL};
  int it = 0;
  for (UINT64 p : ps)
    for (int m = k - 1; m <= k + 1; ++m, ++it) {
      // Full rank, t terms below m, random; odd lengths and trailing zeros now and then.
      const int kind = it % 3;
      const int t = kind == 0 ? m : kind == 1 ? m - 1 - static_cast<int>(rng.below(50)) : -1;
      const auto a = sequence(rng, 2 * m + (it % 2), t, it % 4 == 3 ? 5 : 0, p);
      check(a, p,
            "p=" + std::to_string(p) + " m=" + std::to_string(m) + " kind=" + std::to_string(kind));
      if (HasFatalFailure()) return;
    }
}

TEST(BerlekampMasseyHalf, MatchesFlintLarge) {
  Rng rng(test_seed(0x7203));
  std::vector<int> ts = {5000};
  if (scaled(1) > 1) ts.insert(ts.end(), {16384, 65536});
  for (int t : ts)
    for (UINT64 p : {9223372036854775783ULL, 1000003ULL}) {
      check(sequence(rng, 2 * t, t, 0, p), p, "t=" + std::to_string(t));
      check(sequence(rng, 2 * t + 1, t / 2, 3, p), p, "t/2, t=" + std::to_string(t));
    }
}

// The classical steps when the block cannot be had: the same Lambda.
TEST(BerlekampMasseyHalf, WithoutScratchTheClassicalStepsAgree) {
#if defined(GCD6_CHECKED)
  GTEST_SKIP() << "address-space cap not usable under the sanitizers";
#else
  const UINT64 p = 9223372036854775783ULL;
  Rng rng(test_seed(0x7205));
  const auto a = sequence(rng, 8000, 3900, 0, p);
  std::vector<long> L;
  const int t = run(a, p, L);
  auto res = run_in_child([&] {
    std::vector<long> work(6 * 4000 + 3), out(4001);
    if (!starve_heap(4UL << 20)) return;
    const int u = BerlekampMassey64s(a.data(), 8000, out.data(), work.data(), p);
    const bool same = u == t && std::equal(L.begin(), L.end(), out.begin());
    if (write(1, same ? "same\n" : "differs\n", same ? 5 : 8) < 0) return;
  });
  ASSERT_EQ(res.exit_code, 0);
  EXPECT_EQ(res.out, "same\n");
#endif
}

}  // namespace
}  // namespace gcd6::test
