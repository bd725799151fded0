// polgcd64s and polgcdext64s above the half-GCD crossovers: FLINT as the
// oracle at the crossovers and at large degrees, primes of every bit size, the
// degenerate cofactors, the classical path when the scratch cannot be had, the
// bound of the scratch at every degree to 2^20, and remainder sequences built
// to stress the recursion (degrees falling by one, large drops, mixtures, all
// coefficients p - 1) up to degree 2^20 under the sanitizers.
#include "poly/hgcd.hpp"

#include <flint/ulong_extras.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "gcd6.h"
#include "poly/poly_support.hpp"
#include "poly/tuning.hpp"
#include "support/child.hpp"

namespace gcd6::test {
namespace {

// The largest prime below 2^b for b = 2..63, and 2.
const std::vector<std::uint64_t>& every_bit_size() {
  static const std::vector<std::uint64_t> ps = [] {
    std::vector<std::uint64_t> v = {2};
    for (int b = 2; b <= 63; ++b) {
      std::uint64_t x = (std::uint64_t{1} << b) - 1;
      while (!n_is_prime(x)) --x;
      v.push_back(x);
    }
    return v;
  }();
  return ps;
}

struct Pair {
  Poly a, b;
};

// Inputs of degree about d: unrelated, with a common factor, with remainder
// degrees that sometimes drop by more than one, or of equal degrees.
Pair input(Rng& rng, int d, std::uint64_t p, int kind) {
  switch (kind % 4) {
    case 0:
      return {rand_poly(rng, d, p), rand_poly(rng, d - 1 - static_cast<int>(rng.below(3)), p)};
    case 1: {
      const Poly f =
          rand_poly(rng, 1 + static_cast<int>(rng.below(static_cast<std::uint64_t>(d / 2))), p);
      const int e = d - deg(f);
      return {mul(f, rand_poly(rng, e, p), p),
              mul(f, rand_poly(rng, e - static_cast<int>(rng.below(4)), p), p)};
    }
    case 2: {
      auto degs =
          random_degrees(rng, d, static_cast<int>(rng.below(static_cast<std::uint64_t>(d / 3))));
      auto pr = with_remainder_degrees(rng, degs, p);
      return {pr.first, pr.second};
    }
    default:
      return {rand_poly(rng, d, p), rand_poly(rng, d, p)};
  }
}

struct Ext {
  Poly g, s, t;
};

Ext run_ext(const Poly& a, const Poly& b, std::uint64_t p, bool ws, bool wt) {
  const std::size_t n = std::max(a.size(), b.size());
  Poly A = a, B = b, G(n + 1, -3), S(n + 1, -3), T(n + 1, -3), W(2 * n + 1, -3);
  int dG = -7, dS = -7, dT = -7;
  polgcdext64s(A.data(), B.data(), deg(a), deg(b), G.data(), ws ? S.data() : nullptr,
               wt ? T.data() : nullptr, &dG, &dS, &dT, W.data(), static_cast<long>(p));
  EXPECT_EQ(G[n], -3);
  EXPECT_EQ(S[n], -3);
  EXPECT_EQ(T[n], -3);
  if (!ws) {
    EXPECT_EQ(dS, -7);
  }
  if (!wt) {
    EXPECT_EQ(dT, -7);
  }
  Ext e;
  e.g.assign(G.begin(), G.begin() + dG + 1);
  if (ws) e.s.assign(S.begin(), S.begin() + dS + 1);
  if (wt) e.t.assign(T.begin(), T.begin() + dT + 1);
  return e;
}

int run_gcd(const Poly& a, const Poly& b, std::uint64_t p, Poly& g) {
  Poly A = a, B = b;
  const int d = polgcd64s(A.data(), B.data(), deg(a), deg(b), static_cast<long>(p));
  g.assign(A.begin(), A.begin() + d + 1);
  return d;
}

// One pair against FLINT: the gcd, and the extended gcd with each selection of
// cofactors (the reduced ones, as FLINT's, unless one input divides the other).
void check_pair(const Pair& in, std::uint64_t p, const std::string& ctx) {
  const Poly &a = in.a, &b = in.b;
  peers::FlintPoly fa(a, p), fb(b, p), fg(p), fs(p), ft(p);
  nmod_poly_xgcd(fg, fs, ft, fa, fb);
  Poly g;
  const int d = run_gcd(a, b, p, g);
  ASSERT_EQ(g, fg.coeffs()) << ctx;
  const Ext e = run_ext(a, b, p, true, true);
  ASSERT_EQ(e.g, fg.coeffs()) << ctx;
  if (d < std::min(deg(a), deg(b))) {
    ASSERT_EQ(e.s, fs.coeffs()) << ctx;
    ASSERT_EQ(e.t, ft.coeffs()) << ctx;
  } else {
    ASSERT_EQ(trimmed(add(mul(e.s, a, p), mul(e.t, b, p), p)), e.g) << ctx;
  }
  const Ext s = run_ext(a, b, p, true, false), t = run_ext(a, b, p, false, true),
            none = run_ext(a, b, p, false, false);
  ASSERT_EQ(s.g, e.g) << ctx;
  ASSERT_EQ(s.s, e.s) << ctx;
  ASSERT_EQ(t.t, e.t) << ctx;
  ASSERT_EQ(none.g, e.g) << ctx;
}

// A short fingerprint of a coefficient list (its length and an FNV-1a hash).
// Length and FNV-1a hash of c[0 .. n - 1], written without allocating (the
// child of the starved-heap test has no heap left).
[[maybe_unused]] void hash_into(char* out, std::size_t room, const long* c, long n) {
  std::uint64_t h = 14695981039346656037ULL;
  for (long i = 0; i < n; ++i) h = (h ^ static_cast<std::uint64_t>(c[i])) * 1099511628211ULL;
  std::snprintf(out, room, "%ld:%llu", n, static_cast<unsigned long long>(h));
}

[[maybe_unused]] std::string hash(const Poly& a) {
  char buf[48];
  hash_into(buf, sizeof buf, a.data(), static_cast<long>(a.size()));
  return buf;
}

std::string context(std::uint64_t seed, int it, std::uint64_t p, const Pair& in) {
  return replay(seed, it, p) + show("A", in.a) + show("B", in.b);
}

// Degrees at the crossovers (k - 1, k, k + 1) of the gcd on each transform
// path and of the half-GCD's base case (whose recursion starts at twice it),
// every bit size of p.
TEST(HalfGcd, MatchesFlintAtCrossovers) {
  const std::uint64_t seed = test_seed(131);
  Rng rng(seed);
  const int ks[] = {poly::kGcdHalfMin,      poly::kGcdHalfMinAvx2,    poly::kGcdHalfMinPortable,
                    poly::kGcdExtHalfMin,   poly::kGcdExtHalfMinAvx2, poly::kGcdExtHalfMinPortable,
                    2 * poly::kHalfGcdBase, 4 * poly::kHalfGcdBase};
  int it = 0;
  const auto& ps = every_bit_size();
  for (std::size_t ip = 0; ip < ps.size(); ++ip)
    for (int k : ks) {
      // The large crossovers at every eighth size of p: each case costs more.
      if (k > 600 && ip % 8 != 0 && ip + 1 != ps.size()) continue;
      const std::uint64_t p = ps[ip];
      for (int d = k - 1; d <= k + 1; ++d, ++it) {
        Pair in = input(rng, d + 1, p, it);
        // The smaller degree at the crossover exactly, now and then.
        if (it % 3 == 0) in.b = rand_poly(rng, d, p);
        check_pair(in, p, context(seed, it, p, in));
        if (HasFatalFailure()) return;
      }
    }
}

// Larger degrees: a few thousand by default, up to 65536 with GCD6_TEST_SCALE.
TEST(HalfGcd, MatchesFlintLarge) {
  const std::uint64_t seed = test_seed(137);
  Rng rng(seed);
  const std::uint64_t ps[] = {
      9223372036854775783ULL, 4611686018427387847ULL, 1000003ULL, 101ULL, 3ULL, 2ULL};
  std::vector<int> degs = {500, 1200, 3000};
  if (scaled(1) > 1) degs.insert(degs.end(), {4096, 16384, 65536});
  int it = 0;
  for (int d : degs)
    for (std::uint64_t p : ps)
      for (int kind = 0; kind < 4; ++kind, ++it) {
        if (d > 4096 && kind % 2) continue;
        const Pair in = input(rng, d, p, kind);
        check_pair(in, p, context(seed, it, p, in));
        if (HasFatalFailure()) return;
      }
}

// The recurrence of hgcd.cpp's opening comment, walked for every degree to
// 2^20 with the base case in force and with others it may be tuned to: W is
// nondecreasing (the proof uses it) and below hgcd_scratch_words, the words
// the half-GCD's block is sized by.
TEST(HalfGcd, ScratchBoundHoldsAtEveryDegree) {
  constexpr long kMax = 1L << 20;
  const auto own = [](long n) { return 2 * (n + 2) + 4 * (n / 2 + 2); };
  std::vector<long> W(kMax + 1);
  for (const long base : {2L, 16L, 64L, 100L, static_cast<long>(poly::kHalfGcdBase), 1000L}) {
    for (long n = 0; n <= kMax; ++n) {
      const long h = n / 2;
      W[n] = n < base ? own(n) + n + 2
                      : own(n) + own(h) + 3 * (n + 2) + 2 * (h + 2) +
                            std::max(W[h], own(h) + h / 2 + n / 2 + 4);
      ASSERT_LE(W[n], poly::hgcd_scratch_words(n)) << "base " << base << ", degree " << n;
      if (n > 0) {
        ASSERT_GE(W[n], W[n - 1]) << "base " << base << ", degree " << n;
      }
    }
  }
}

// A 2x2 matrix of FLINT polynomials, for building remainder sequences.
struct FMat {
  explicit FMat(std::uint64_t p) : e00(p), e01(p), e10(p), e11(p) {}
  peers::FlintPoly e00, e01, e10, e11;
};

// out = the product of the matrices (q 1; 1 0) of t steps with quotients of
// degree one (all p - 1 when full): (x, y) -> (q x + y, x), t times, by a
// product tree.
void normal_steps(Rng& rng, long t, std::uint64_t p, bool full, FMat& out) {
  peers::FlintPoly u(p);
  if (t > 16) {
    FMat x(p), y(p);
    normal_steps(rng, t / 2, p, full, x);
    normal_steps(rng, t - t / 2, p, full, y);
    nmod_poly_mul(out.e00, x.e00, y.e00);
    nmod_poly_mul(u, x.e01, y.e10);
    nmod_poly_add(out.e00, out.e00, u);
    nmod_poly_mul(out.e01, x.e00, y.e01);
    nmod_poly_mul(u, x.e01, y.e11);
    nmod_poly_add(out.e01, out.e01, u);
    nmod_poly_mul(out.e10, x.e10, y.e00);
    nmod_poly_mul(u, x.e11, y.e10);
    nmod_poly_add(out.e10, out.e10, u);
    nmod_poly_mul(out.e11, x.e10, y.e01);
    nmod_poly_mul(u, x.e11, y.e11);
    nmod_poly_add(out.e11, out.e11, u);
    return;
  }
  nmod_poly_one(out.e00);
  nmod_poly_zero(out.e01);
  nmod_poly_zero(out.e10);
  nmod_poly_one(out.e11);
  peers::FlintPoly q(p);
  for (long i = 0; i < t; ++i) {
    q.set(full ? Poly{static_cast<long>(p - 1), static_cast<long>(p - 1)} : rand_poly(rng, 1, p));
    // m := m (q 1; 1 0)
    nmod_poly_mul(u, out.e00, q);
    nmod_poly_add(u, u, out.e01);
    nmod_poly_swap(out.e01, out.e00);
    nmod_poly_swap(out.e00, u);
    nmod_poly_mul(u, out.e10, q);
    nmod_poly_add(u, u, out.e11);
    nmod_poly_swap(out.e11, out.e10);
    nmod_poly_swap(out.e10, u);
  }
}

// A pair of degree about n whose remainder sequence is made of pieces, from
// the bottom up: a random (or all p - 1) pair of degrees k and k - 1 (k at
// least `bottom`), then in turn runs of degree-one quotients and single
// quotients of large degree. shape 0: one run (degrees falling by one all the
// way); 1: one large drop in the middle of two runs; 2: a mixture of runs and
// drops of random lengths; 3: shape 2 with every coefficient p - 1.
Pair adversarial(Rng& rng, long n, std::uint64_t p, int shape, long bottom, std::string& how) {
  const bool full = shape == 3;
  const auto base_poly = [&](long d) {
    return full ? Poly(static_cast<std::size_t>(d + 1), static_cast<long>(p - 1))
                : rand_poly(rng, static_cast<int>(d), p);
  };
  const long k =
      shape == 1
          ? n / 4
          : bottom + 1 + static_cast<long>(rng.below(static_cast<std::uint64_t>((n - bottom) / 8)));
  peers::FlintPoly c(base_poly(k), p), d(base_poly(k - 1), p), x(p), y(p);
  how = "bottom pair of degree " + std::to_string(k);
  long top = k;
  bool drop = shape == 1;
  while (top < n) {
    long len = shape == 1 && drop ? n / 4 : n - top;
    if (shape >= 2) len = 1 + static_cast<long>(rng.below(static_cast<std::uint64_t>(len)));
    if (drop) {
      const peers::FlintPoly q(base_poly(len), p);
      nmod_poly_mul(x, q, c);
      nmod_poly_add(x, x, d);
      nmod_poly_swap(d, c);
      nmod_poly_swap(c, x);
      how += ", drop " + std::to_string(len);
    } else {
      FMat m(p);
      normal_steps(rng, len, p, full, m);
      nmod_poly_mul(x, m.e00, c);
      nmod_poly_mul(y, m.e01, d);
      nmod_poly_add(x, x, y);
      nmod_poly_mul(y, m.e10, c);
      nmod_poly_mul(c, m.e11, d);
      nmod_poly_add(d, y, c);
      nmod_poly_swap(c, x);
      how += ", " + std::to_string(len) + " steps of one";
    }
    top += len;
    drop = shape == 1 ? !drop : shape >= 2 && rng.below(2) == 0;
  }
  return {c.coeffs(), d.coeffs()};
}

// g against the inputs alone: monic, dividing a and b, and s a + t b = g (so
// every common divisor divides g: it is the gcd), with the cofactors' degree
// bounds (which make them unique, hence FLINT's); polgcd64s's g the same.
// No FLINT gcd, so that 2^20 stays affordable.
void check_large(const Pair& in, std::uint64_t p, bool all_calls, const std::string& ctx) {
  const Poly &a = in.a, &b = in.b;
  const Ext e = run_ext(a, b, p, true, true);
  ASSERT_FALSE(e.g.empty()) << ctx;
  ASSERT_EQ(e.g.back(), 1) << ctx;
  ASSERT_TRUE(divides(e.g, a, p) && divides(e.g, b, p)) << ctx;
  ASSERT_EQ(trimmed(add(mul(e.s, a, p), mul(e.t, b, p), p)), e.g) << ctx;
  const int dg = deg(e.g);
  if (dg < std::min(deg(a), deg(b))) {
    ASSERT_LT(deg(e.s), deg(b) - dg) << ctx;
    ASSERT_LT(deg(e.t), deg(a) - dg) << ctx;
  }
  Poly g;
  run_gcd(a, b, p, g);
  ASSERT_EQ(g, e.g) << ctx;
  if (all_calls) {
    const Ext t = run_ext(a, b, p, false, true);
    ASSERT_EQ(t.t, e.t) << ctx;
  }
}

// The built sequences at degrees 2^12 and 2^14 by default (2^16 from
// GCD6_TEST_SCALE=2), and one mixture of degree 2^20 above a random half under
// the sanitizers or from GCD6_TEST_SCALE=4.
TEST(HalfGcd, AdversarialSequencesMatchFlint) {
  const std::uint64_t seed = test_seed(157);
  Rng rng(seed);
  const std::uint64_t ps[] = {9223372036854775783ULL, 1000003ULL, 3ULL};
  std::vector<long> sizes = {1L << 12, 1L << 14};
  if (scaled(1) >= 2) sizes.push_back(1L << 16);
  int it = 0;
  for (long n : sizes)
    for (int shape = 0; shape < 4; ++shape)
      for (std::uint64_t p : ps) {
        if (n > 4096 && p != ps[shape % 3]) continue;
        std::string how;
        const Pair in = adversarial(rng, n, p, shape, 0, how);
        check_large(in, p, true, replay(seed, it++, p) + how + "\n");
        if (HasFatalFailure()) return;
      }
#if defined(GCD6_CHECKED)
  const bool huge = true;
#else
  const bool huge = scaled(1) >= 4;
#endif
  if (huge) {
    const std::uint64_t p = 4611686018427387847ULL;
    std::string how;
    const Pair in = adversarial(rng, 1L << 20, p, 2, 1L << 19, how);
    check_large(in, p, false, replay(seed, it++, p) + how + "\n");
  }
}

// B a multiple of A of the same degree: the classical sequence's s = 0 and
// t = lc(B)^-1; and B dividing A.
TEST(HalfGcd, DegenerateCofactors) {
  const std::uint64_t p = 9223372036854775783ULL;
  Rng rng(test_seed(139));
  const int d = poly::kGcdExtHalfMin + 50;
  const Poly a = rand_poly(rng, d, p);
  Poly b = a;
  const long c = 12345;
  for (long& x : b) x = static_cast<long>(static_cast<unsigned __int128>(x) * c % p);
  const Ext e = run_ext(a, b, p, true, true);
  peers::FlintPoly fa(a, p), fg(p);
  nmod_poly_make_monic(fg, fa);
  EXPECT_EQ(e.g, fg.coeffs());
  EXPECT_TRUE(e.s.empty());
  EXPECT_EQ(e.t, Poly{modinv64s(b[d], p)});
  // B divides A: s = 0, t = lc(B)^-1 times nothing more than a constant.
  const Poly q = rand_poly(rng, 30, p);
  const Poly big = mul(a, q, p);
  const Ext f = run_ext(big, a, p, true, true);
  EXPECT_EQ(f.g, fg.coeffs());
  EXPECT_TRUE(f.s.empty());
  EXPECT_EQ(f.t, Poly{modinv64s(a[d], p)});
}

// With the address space capped the half-GCD's block cannot be had: the
// classical sequence runs and gives the same words (sanitizer builds map far
// more than they use, so they skip this).
TEST(HalfGcd, WithoutScratchTheClassicalPathAgrees) {
#if defined(GCD6_CHECKED)
  GTEST_SKIP() << "address-space cap not usable under the sanitizers";
#else
  const std::uint64_t p = 4611686018427387847ULL;
  Rng rng(test_seed(149));
  const Pair in = input(rng, 6000, p, 0);  // a block of about 2.3 MiB
  Poly g;
  run_gcd(in.a, in.b, p, g);
  const Ext e = run_ext(in.a, in.b, p, true, true);
  auto res = run_in_child([&] {
    std::vector<long> A = in.a, B = in.b, G(in.a.size()), S(in.a.size()), T(in.a.size()),
                      W(2 * in.a.size()), A2 = in.a, B2 = in.b;
    if (!starve_heap(4UL << 20)) return;
    const int d = polgcd64s(A.data(), B.data(), deg(in.a), deg(in.b), static_cast<long>(p));
    int dG, dS, dT;
    polgcdext64s(A2.data(), B2.data(), deg(in.a), deg(in.b), G.data(), S.data(), T.data(), &dG, &dS,
                 &dT, W.data(), static_cast<long>(p));
    char h[4][48], out[256];
    hash_into(h[0], sizeof h[0], A.data(), d + 1);
    hash_into(h[1], sizeof h[1], G.data(), dG + 1);
    hash_into(h[2], sizeof h[2], S.data(), dS + 1);
    hash_into(h[3], sizeof h[3], T.data(), dT + 1);
    const int n = std::snprintf(out, sizeof out, "%s %s %s %s\n", h[0], h[1], h[2], h[3]);
    if (write(1, out, static_cast<std::size_t>(n)) < 0) return;
  });
  ASSERT_EQ(res.exit_code, 0) << res.out;
  EXPECT_EQ(res.out, hash(g) + " " + hash(e.g) + " " + hash(e.s) + " " + hash(e.t) + "\n");
#endif
}

// A modulus that is not prime (outside the contract), with leading
// coefficients that have no inverse: the results are unspecified, but the
// calls return and write nothing out of bounds (the sanitizer build checks).
TEST(HalfGcd, CompositeModulusReturns) {
  const std::uint64_t p = (std::uint64_t{1} << 62) - 2;  // 2 (2^61 - 1)
  Rng rng(test_seed(151));
  for (int it = 0; it < 3; ++it) {
    auto degs = random_degrees(rng, poly::kGcdHalfMin + 200, 20);
    auto pr = with_remainder_degrees(rng, degs, p);
    if (it == 0) {
      // A divisor whose leading coefficient 2 has no inverse, 100 degrees down.
      pr.first.assign(poly::kGcdHalfMin + 201, 0);
      pr.first.front() = pr.first.back() = 1;
      pr.second.assign(poly::kGcdHalfMin + 101, 0);
      pr.second.front() = 1;
      pr.second.back() = 2;
    }
    auto res = run_in_child([&] {
      Poly A = pr.first, B = pr.second, C = pr.first, D = pr.second;
      const std::size_t n = C.size();
      Poly G(n), S(n), T(n), W(2 * n);
      int dG, dS, dT;
      polgcd64s(A.data(), B.data(), deg(pr.first), deg(pr.second), static_cast<long>(p));
      polgcdext64s(C.data(), D.data(), deg(pr.first), deg(pr.second), G.data(), S.data(), T.data(),
                   &dG, &dS, &dT, W.data(), static_cast<long>(p));
    });
    EXPECT_EQ(res.exit_code, 0) << it;
  }
}

}  // namespace
}  // namespace gcd6::test
