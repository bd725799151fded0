// polsubmul, polsubmulP, polgcd64s and polgcdext64s: edge cases, stops and
// diagnostics, the Bezout identity, exact scratch sizes, and FLINT as the oracle.
#include <gtest/gtest.h>

#include <numeric>

#include "field/mod.hpp"
#include "gcd6.h"
#include "poly/poly_support.hpp"
#include "support/child.hpp"
#include "support/field_mod.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

constexpr std::uint64_t kP63 = 9223372036854775783ULL;  // 2^63 - 25

// Reference for A - (q1 x + q0) B, by FLINT.
Poly submul_ref(const Poly& a, const Poly& b, long q1, long q0, std::uint64_t p) {
  peers::FlintPoly fa(a, p), fb(b, p), fq(Poly{q0, q1}, p), t(p), c(p);
  nmod_poly_mul(t, fq, fb);
  nmod_poly_sub(c, fa, t);
  return c.coeffs();
}

// The inverse of the GCD steps returns what modinv64s returns.
TEST(FieldInverse, MatchesModinv) {
  Rng rng(test_seed(7));
  for (std::uint64_t p : primes_every_size(rng.seed())) {
    const std::uint64_t edge[] = {0, 1, 2, p - 1, p - 2, p / 2, (p + 1) / 2};
    for (std::uint64_t a : edge)
      if (a < p) {
        EXPECT_EQ(field::inv(a, field_mod(p)), static_cast<std::uint64_t>(modinv64s(a, p)))
            << a << " " << p;
      }
    for (int it = 0; it < scaled(2000); ++it) {
      const std::uint64_t a = rng.biased(p);
      ASSERT_EQ(field::inv(a, field_mod(p)), static_cast<std::uint64_t>(modinv64s(a, p)))
          << a << " " << p;
    }
  }
  // A modulus that is not prime: 0 where no inverse exists, as modinv64s.
  for (std::uint64_t a = 0; a < 12; ++a)
    EXPECT_EQ(field::inv(a, field_mod(12)), static_cast<std::uint64_t>(modinv64s(a, 12))) << a;
}

TEST(PolSubmul, EdgeCases) {
  const long p = 101;
  const recip_t R = recip1(p);
  for (int variant = 0; variant < 2; ++variant) {
    auto call = [&](long* A, const long* B, long q1, long q0, int dA, int dB) {
      return variant ? polsubmulP(A, B, q1, q0, dA, dB, p, R) : polsubmul(A, B, q1, q0, dA, dB, p);
    };
    SCOPED_TRACE(variant ? "polsubmulP" : "polsubmul");
    // dB = -1: nothing written, dA returned.
    long A[4] = {7, 8, 9, 77};
    long B[3] = {1, 2, 3};
    EXPECT_EQ(call(A, B, 5, 6, 2, -1), 2);
    EXPECT_EQ(A[3], 77);
    // dB >= dA: the words above dA need no initialising. A = 4, B = x^2 + 2.
    long A2[4] = {4, -1, -1, -1};
    long B2[3] = {2, 0, 1};
    EXPECT_EQ(call(A2, B2, 1, 3, 0, 2), 3);  // 4 - (x + 3)(x^2 + 2)
    EXPECT_EQ(Poly(A2, A2 + 4), (Poly{p - 2, p - 2, p - 3, p - 1}));
    // q1 = 0 subtracts q0 B only; the top coefficient cancels and is trimmed.
    long A3[4] = {5, 5, 5, 0};
    long B3[3] = {1, 1, 1};
    EXPECT_EQ(call(A3, B3, 0, 5, 2, 2), -1);
  }
}

TEST(PolSubmul, RandomMatchesFlint) {
  const std::uint64_t seed = test_seed(11);
  Rng rng(seed);
  for (std::uint64_t p : primes_every_size(seed)) {
    const recip_t R = recip1(p);
    for (int it = 0; it < scaled(22); ++it) {
      const int dA = static_cast<int>(rng.below(40)) - 1, dB = static_cast<int>(rng.below(40)) - 1;
      Poly a = rand_poly(rng, dA, p), b = rand_poly(rng, dB, p);
      const long q1 = static_cast<long>(rng.biased(p)), q0 = static_cast<long>(rng.biased(p));
      const Poly want = dB < 0 ? a : submul_ref(a, b, q1, q0, p);
      const std::size_t room = static_cast<std::size_t>(std::max(dA, dB + 1) + 1);
      for (int variant = 0; variant < 2; ++variant) {
        Guarded A(room, 0x1234);
        std::copy(a.begin(), a.end(), A.data());
        const int d = variant ? polsubmulP(A.data(), b.data(), q1, q0, dA, dB, p, R)
                              : polsubmul(A.data(), b.data(), q1, q0, dA, dB, p);
        ASSERT_TRUE(A.intact());
        ASSERT_EQ(Poly(A.data(), A.data() + d + 1), want)
            << (variant ? "polsubmulP\n" : "polsubmul\n") << replay(seed, it, p) << show("A", a)
            << show("B", b) << "q1 = " << q1 << ", q0 = " << q0;
      }
    }
  }
}

TEST(PolSubmul, FailureLineWhenTheDegreeStays) {
  const long p = 101;
  auto res = run_in_child([] {
    long A[6] = {1, 2, 3, 4, 5, 6};
    const long B[3] = {1, 1, 1};
    std::printf("%d\n", polsubmulP(A, B, 3, 4, 5, 2, p, recip1(p)));
    std::printf("%d\n", polsubmul(A, B, 3, 4, 5, 2, p));  // prints nothing of its own
  });
  EXPECT_EQ(res.exit_code, 0);
  EXPECT_EQ(res.out, "polsubmul failure: dAin=5 dAout=5\n5\n5\n");
}

TEST(PolGcd, EdgeCases) {
  const long p = 101;
  {  // coprime: x^2 + 1 and x + 1
    long A[3] = {1, 0, 1}, B[2] = {1, 1};
    EXPECT_EQ(polgcd64s(A, B, 2, 1, p), 0);
    EXPECT_EQ(A[0], 1);
  }
  {  // B a nonzero constant
    long A[4] = {3, 4, 5, 6}, B[1] = {7};
    EXPECT_EQ(polgcd64s(A, B, 3, 0, p), 0);
    EXPECT_EQ(A[0], 1);
  }
  {  // B = 2(x + 1) divides A = (x + 1)(x + 3): the gcd is B made monic, in A
    long A[3] = {3, 4, 1}, B[2] = {2, 2};
    EXPECT_EQ(polgcd64s(A, B, 2, 1, p), 1);
    EXPECT_EQ(Poly(A, A + 2), (Poly{1, 1}));
  }
  {  // dA < dB and A = 3(x + 1) divides B = (x + 1)(x + 2)(x + 5)
    long A[2] = {3, 3}, B[4] = {10, 17, 8, 1};
    EXPECT_EQ(polgcd64s(A, B, 1, 3, p), 1);
    EXPECT_EQ(Poly(A, A + 2), (Poly{1, 1}));
  }
  {  // equal inputs of degree 0
    long A[1] = {5}, B[1] = {9};
    EXPECT_EQ(polgcd64s(A, B, 0, 0, p), 0);
    EXPECT_EQ(A[0], 1);
  }
}

TEST(PolGcd, StopsAndDiagnostics) {
  struct Case {
    const char* name;
    std::function<void()> fn;
    int code;
    const char* out;
  };
  const long p = 101;
  const Case cases[] = {
      {"gcd, B zero",
       [] {
         long A[2] = {1, 1}, B[1] = {0};
         polgcd64s(A, B, 1, -1, p);
       },
       1, "division by zero\n"},
      {"gcd, A zero",
       [] {
         long A[1] = {0}, B[2] = {1, 1};
         polgcd64s(A, B, -1, 1, p);
       },
       1, "division by zero\n"},
      {"gcd, both zero",
       [] {
         long A[1] = {0}, B[1] = {0};
         polgcd64s(A, B, -1, -1, p);
       },
       1, "division by zero\n"},
      {"xgcd, A zero",
       [] {
         long A[1] = {0}, B[2] = {1, 1}, G[2], S[2], T[2], W[4];
         int dG, dS, dT;
         polgcdext64s(A, B, -1, 1, G, S, T, &dG, &dS, &dT, W, p);
       },
       1, "inputs must be non-zero\n"},
      {"xgcd, B zero",
       [] {
         long A[2] = {1, 1}, B[1] = {0};
         int dG;
         polgcdext64s(A, B, 1, -1, A, nullptr, nullptr, &dG, nullptr, nullptr, nullptr, p);
       },
       1, "inputs must be non-zero\n"},
      // A zero leading coefficient of B (outside the contract): the fast step
      // cannot lower the degree, both lines are printed, and the call still ends.
      {"gcd, fast step fails",
       [] {
         long A[4] = {1, 2, 3, 4}, B[3] = {5, 6, 0};
         polgcd64s(A, B, 3, 2, p);
       },
       0, "polsubmul failure: dAin=3 dAout=3\nfailure\n"},
      // The same for the extended GCD, which prints nothing: it must still end.
      {"xgcd, fast step fails",
       [] {
         long A[4] = {1, 2, 3, 4}, B[3] = {5, 6, 0}, G[4], S[4], T[4], W[8];
         int dG, dS, dT;
         polgcdext64s(A, B, 3, 2, G, S, T, &dG, &dS, &dT, W, p);
       },
       0, ""},
  };
  for (const Case& c : cases) {
    auto res = run_in_child(c.fn);
    EXPECT_EQ(res.exit_code, c.code) << c.name;
    EXPECT_EQ(res.out, c.out) << c.name;
  }
}

TEST(PolGcdExt, BConstant) {
  const long p = 101;
  long A[3] = {4, 5, 6}, B[1] = {7}, G[3], S[3], T[3], W[6];
  int dG = -5, dS = -5, dT = -5;
  polgcdext64s(A, B, 2, 0, G, S, T, &dG, &dS, &dT, W, p);
  EXPECT_EQ(dG, 0);
  EXPECT_EQ(G[0], 1);
  EXPECT_EQ(dS, -1);
  EXPECT_EQ(dT, 0);
  EXPECT_EQ(T[0], modinv64s(7, p));
}

// Runs polgcdext64s on copies of a and b with the cofactors selected by mask
// (bit 0: S, bit 1: T) in guarded arrays of the exact sizes, and checks the result.
struct Ext {
  Poly g, s, t;
};

// Out of line: g++ 12 inlines the guarded constructors with sizes it cannot bound
// and then warns about impossible memsets (-Wstringop-overflow).
[[gnu::noinline]] Guarded guarded(std::size_t n) { return Guarded(n); }

Ext run_ext(const Poly& a, const Poly& b, std::uint64_t p, int mask, const std::string& ctx) {
  const std::size_t n = std::max(a.size(), b.size());
  const bool ws = mask & 1, wt = mask & 2;
  Guarded A = guarded(a.size()), B = guarded(b.size()), G = guarded(n), S = guarded(n),
          T = guarded(n),
          W = guarded(wt   ? 2 * n
                      : ws ? n
                           : 0);
  std::copy(a.begin(), a.end(), A.data());
  std::copy(b.begin(), b.end(), B.data());
  int dG = -7, dS = -7, dT = -7;
  polgcdext64s(A.data(), B.data(), deg(a), deg(b), G.data(), ws ? S.data() : nullptr,
               wt ? T.data() : nullptr, &dG, &dS, &dT, W.size() ? W.data() : nullptr,
               static_cast<long>(p));
  EXPECT_TRUE(A.intact() && B.intact() && G.intact() && S.intact() && T.intact() && W.intact())
      << ctx;
  if (!ws) {
    EXPECT_EQ(dS, -7) << ctx;
  }
  if (!wt) {
    EXPECT_EQ(dT, -7) << ctx;
  }
  Ext e;
  e.g.assign(G.data(), G.data() + dG + 1);
  if (ws) e.s.assign(S.data(), S.data() + dS + 1);
  if (wt) e.t.assign(T.data(), T.data() + dT + 1);
  return e;
}

TEST(PolGcdExt, CofactorSelectionAndOrder) {
  const std::uint64_t seed = test_seed(23);
  Rng rng(seed);
  for (std::uint64_t p : primes_every_size(seed)) {
    for (int it = 0; it < scaled(6); ++it) {
      const int c = static_cast<int>(rng.below(6));
      const Poly f = rand_poly(rng, c, p);
      const Poly a = mul(f, rand_poly(rng, static_cast<int>(rng.below(30)), p), p);
      const Poly b = mul(f, rand_poly(rng, static_cast<int>(rng.below(30)), p), p);
      const std::string ctx = replay(seed, it, p) + show("A", a) + show("B", b);
      const Ext full = run_ext(a, b, p, 3, ctx);
      // s A + t B = g, g monic and dividing both inputs.
      ASSERT_FALSE(full.g.empty()) << ctx;
      EXPECT_EQ(full.g.back(), 1) << ctx;
      EXPECT_EQ(trimmed(add(mul(full.s, a, p), mul(full.t, b, p), p)), full.g) << ctx;
      EXPECT_TRUE(divides(full.g, a, p) && divides(full.g, b, p)) << ctx;
      // Each selection gives the same g and the same cofactors.
      for (int mask = 0; mask < 3; ++mask) {
        const Ext e = run_ext(a, b, p, mask, ctx);
        EXPECT_EQ(e.g, full.g) << ctx << "mask " << mask;
        if (mask & 1) {
          EXPECT_EQ(e.s, full.s) << ctx << "mask " << mask;
        }
      }
      // With unequal degrees, the exchanged call gives the same g with s and t
      // exchanged (the call with the lower degree first starts by exchanging).
      if (deg(a) != deg(b)) {
        const Ext x = run_ext(b, a, p, 3, ctx);
        EXPECT_EQ(x.g, full.g) << ctx;
        EXPECT_EQ(x.s, full.t) << ctx;
        EXPECT_EQ(x.t, full.s) << ctx;
      }
      // polgcd64s agrees.
      Poly A = a, B = b;
      const int d = polgcd64s(A.data(), B.data(), deg(a), deg(b), static_cast<long>(p));
      EXPECT_EQ(Poly(A.begin(), A.begin() + d + 1), full.g) << ctx;
    }
  }
}

// Inputs for the differential tests: unrelated pairs, pairs with a common factor
// of degree 1..50, and pairs whose remainder degrees drop by more than one.
std::pair<Poly, Poly> diff_input(Rng& rng, std::uint64_t p, int kind) {
  const int d0 = static_cast<int>(rng.below(301));
  switch (kind) {
    case 0: {
      // Equal degrees half the time: the first step then has a constant quotient.
      const int d1 = rng.below(2) ? d0 : static_cast<int>(rng.below(301));
      return {rand_poly(rng, d0, p), rand_poly(rng, d1, p)};
    }
    case 1: {
      const int c = 1 + static_cast<int>(rng.below(50));
      const Poly f = rand_poly(rng, c, p);
      const int e0 = static_cast<int>(rng.below(251)), e1 = static_cast<int>(rng.below(251));
      return {mul(f, rand_poly(rng, e0, p), p), mul(f, rand_poly(rng, e1, p), p)};
    }
    default: {
      const int top = std::max(d0, 2);
      auto degs =
          random_degrees(rng, top, static_cast<int>(rng.below(static_cast<std::uint64_t>(top))));
      if (degs.size() < 2) degs = {top, top - 1};
      auto pr = with_remainder_degrees(rng, degs, p);
      if (rng.below(2)) std::swap(pr.first, pr.second);
      return pr;
    }
  }
}

TEST(PolGcd, MatchesFlint) {
  const std::uint64_t seed = test_seed(31);
  Rng rng(seed);
  for (std::uint64_t p : primes_every_size(seed)) {
    for (int it = 0; it < scaled(9); ++it) {
      const auto [a, b] = diff_input(rng, p, it % 3);
      const std::string ctx = replay(seed, it, p) + show("A", a) + show("B", b);
      peers::FlintPoly fa(a, p), fb(b, p), fg(p), fs(p), ft(p);
      nmod_poly_gcd(fg, fa, fb);
      Poly A = a, B = b;
      const int d = polgcd64s(A.data(), B.data(), deg(a), deg(b), static_cast<long>(p));
      ASSERT_EQ(Poly(A.begin(), A.begin() + d + 1), fg.coeffs()) << ctx;

      nmod_poly_xgcd(fg, fs, ft, fa, fb);
      const Ext e = run_ext(a, b, p, 3, ctx);
      ASSERT_EQ(e.g, fg.coeffs()) << ctx;
      // FLINT's cofactors are the reduced ones; ours are unless one input divides the other.
      if (d < std::min(deg(a), deg(b))) {
        ASSERT_EQ(e.s, fs.coeffs()) << ctx;
        ASSERT_EQ(e.t, ft.coeffs()) << ctx;
      } else {
        ASSERT_EQ(trimmed(add(mul(e.s, a, p), mul(e.t, b, p), p)), e.g) << ctx;
      }
    }
  }
}

TEST(PolGcd, LargestPrimeAllCoefficientsTop) {
  // All coefficients p - 1 stress the accumulations; x^k - 1 style inputs have
  // known gcds: gcd((p-1)(1 + ... + x^m), (p-1)(1 + ... + x^k)) is 1 + ... + x^(g-1)
  // with g = gcd(m + 1, k + 1).
  const std::uint64_t p = kP63;
  for (int m = 1; m < 40; m += 3)
    for (int k = 1; k < 40; k += 4) {
      Poly a(m + 1, static_cast<long>(p - 1)), b(k + 1, static_cast<long>(p - 1));
      const int g = std::gcd(m + 1, k + 1);
      Poly A = a, B = b;
      const int d = polgcd64s(A.data(), B.data(), m, k, static_cast<long>(p));
      EXPECT_EQ(Poly(A.begin(), A.begin() + d + 1), Poly(g, 1)) << m << " " << k;
    }
}

}  // namespace
}  // namespace gcd6::test
