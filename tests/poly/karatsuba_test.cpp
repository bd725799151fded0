// The subquadratic arithmetic above its crossovers: the product and the square
// (Karatsuba) and the powering modulo a polynomial (reduction by the inverse of
// the reversed modulus), against FLINT at lengths up to a few thousand, with
// guard words on every output and every permitted alias.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "gcd6.h"
#include "poly/poly_support.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

// A length well above the Karatsuba crossovers, sometimes in the thousands.
int big_degree(Rng& r) {
  return static_cast<int>(r.below(5) == 0 ? 1000 + r.below(2200) : 90 + r.below(700));
}

// Every coefficient p - 1 now and then: the largest sums at every level.
Poly big_poly(Rng& r, int d, std::uint64_t p, int it) {
  Poly a = rand_poly(r, d, p);
  if (it % 7 == 3) std::fill(a.begin(), a.end(), static_cast<long>(p - 1));
  return a;
}

std::string context(std::uint64_t seed, int it, std::uint64_t p, const Poly& a, const Poly& b) {
  return replay(seed, it, p) + "deg a = " + std::to_string(deg(a)) +
         ", deg b = " + std::to_string(deg(b)) + "\n" + show("a", a) + show("b", b);
}

TEST(KaratsubaMul, MatchesFlintAndAliases) {
  const std::uint64_t seed = test_seed(81);
  Rng r(seed);
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  for (int it = 0; it < scaled(24); ++it) {
    const std::uint64_t p = ps[r.below(ps.size())];
    const int da = big_degree(r);
    // Balanced, slightly unbalanced, and far unbalanced (the blocks).
    const int db = it % 3 == 0   ? da
                   : it % 3 == 1 ? da / 2 + static_cast<int>(r.below(da))
                                 : 50 + static_cast<int>(r.below(da / 3));
    const Poly a = big_poly(r, da, p, it), b = big_poly(r, db, p, it);
    const Poly want = mul(a, b, p);
    const std::string ctx = context(seed, it, p, a, b);
    const long lp = static_cast<long>(p);
    const std::size_t n = static_cast<std::size_t>(da + db + 1);

    Guarded c(n);
    int d = polmul64s(a.data(), b.data(), c.data(), da, db, lp);
    ASSERT_EQ(Poly(c.data(), c.data() + d + 1), want)
        << ctx << "first difference at " << first_diff(Poly(c.data(), c.data() + d + 1), want);
    ASSERT_TRUE(c.intact()) << ctx;

    Guarded ca(n);  // c = a
    std::copy(a.begin(), a.end(), ca.data());
    d = polmul64s(ca.data(), b.data(), ca.data(), da, db, lp);
    ASSERT_EQ(Poly(ca.data(), ca.data() + d + 1), want) << "c = a\n" << ctx;
    ASSERT_TRUE(ca.intact()) << ctx;

    Guarded cb(n);  // c = b
    std::copy(b.begin(), b.end(), cb.data());
    d = polmul64s(a.data(), cb.data(), cb.data(), da, db, lp);
    ASSERT_EQ(Poly(cb.data(), cb.data() + d + 1), want) << "c = b\n" << ctx;
    ASSERT_TRUE(cb.intact()) << ctx;

    Guarded cc(static_cast<std::size_t>(2 * da + 1));  // c = a = b
    std::copy(a.begin(), a.end(), cc.data());
    d = polmul64s(cc.data(), cc.data(), cc.data(), da, da, lp);
    ASSERT_EQ(Poly(cc.data(), cc.data() + d + 1), mul(a, a, p)) << "c = a = b\n" << ctx;
    ASSERT_TRUE(cc.intact()) << ctx;
  }
}

TEST(KaratsubaSqr, MatchesFlintInPlace) {
  const std::uint64_t seed = test_seed(82);
  Rng r(seed);
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  for (int it = 0; it < scaled(24); ++it) {
    const std::uint64_t p = ps[r.below(ps.size())];
    const int da = big_degree(r);
    const Poly a = big_poly(r, da, p, it);
    const Poly want = mul(a, a, p);
    const std::string ctx = context(seed, it, p, a, a);
    const std::size_t n = static_cast<std::size_t>(2 * da + 1);
    Guarded c(n);
    int d = polsqr64s(a.data(), c.data(), da, static_cast<long>(p));
    ASSERT_EQ(Poly(c.data(), c.data() + d + 1), want)
        << ctx << "first difference at " << first_diff(Poly(c.data(), c.data() + d + 1), want);
    ASSERT_TRUE(c.intact()) << ctx;
    Guarded ca(n);  // c = a
    std::copy(a.begin(), a.end(), ca.data());
    d = polsqr64s(ca.data(), ca.data(), da, static_cast<long>(p));
    ASSERT_EQ(Poly(ca.data(), ca.data() + d + 1), want) << "c = a\n" << ctx;
    ASSERT_TRUE(ca.intact()) << ctx;
  }
}

// Moduli from the crossover of the reduction up to a few thousand (the inverse
// and the scratch on the stack, then on the heap), monic or not; bases below
// and above the modulus, of low degree (products reduced classically) and of
// nearly full degree (products reduced by the inverse). The exponents are short
// at the largest degrees, where FLINT's powering is slow; (p - 1) / 2, the root
// finder's, at the middle ones.
TEST(PowmodLarge, MatchesFlint) {
  const std::uint64_t seed = test_seed(83);
  Rng r(seed);
  const std::vector<std::uint64_t> ps = primes_every_size(seed);
  for (int it = 0; it < scaled(20); ++it) {
    const std::uint64_t p = ps[r.below(ps.size())];
    const int k = it % 5;  // the kind of case
    const int dm =
        k == 4 ? 1500 + static_cast<int>(r.below(1500)) : 180 + static_cast<int>(r.below(500));
    const int da = k % 2 ? static_cast<int>(r.below(5))
                         : dm - 3 + static_cast<int>(r.below(k == 2 ? dm + 3 : 3));
    Poly m = rand_poly(r, dm, p);
    if (k % 3 == 0) m[dm] = 1;
    const Poly a = rand_poly(r, da, p);
    long n = static_cast<long>(r.word() >> (dm > 1000 ? 54 : 1 + r.below(40)));
    if (k == 1 && p > 1000) n = static_cast<long>((p - 1) / 2);
    if (n < 2) n = 2 + static_cast<long>(r.below(100));
    const std::string ctx = replay(seed, it, p) + "deg A = " + std::to_string(da) +
                            ", deg M = " + std::to_string(dm) + ", n = " + std::to_string(n) +
                            "\n" + show("A", a) + show("M", m);
    peers::FlintPoly fa(a, p), fm(m, p), fr(p);
    nmod_poly_powmod_ui_binexp(fr, fa, static_cast<ulong>(n), fm);
    Guarded A(a.size()), M(m.size()), R(static_cast<std::size_t>(dm)),
        W(static_cast<std::size_t>(2 * dm - 1));
    std::copy(a.begin(), a.end(), A.data());
    std::copy(m.begin(), m.end(), M.data());
    const int d =
        polpowmod64s(A.data(), n, M.data(), da, dm, R.data(), W.data(), static_cast<long>(p));
    ASSERT_TRUE(A.intact() && M.intact() && R.intact() && W.intact()) << ctx;
    ASSERT_EQ(Poly(M.data(), M.data() + m.size()), m) << ctx;
    const Poly got(R.data(), R.data() + d + 1);
    ASSERT_EQ(got, fr.coeffs()) << ctx << "first difference at " << first_diff(got, fr.coeffs());
  }
}

}  // namespace
}  // namespace gcd6::test
