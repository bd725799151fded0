// One sparse interpolation from end to end, as the host runs it: term values
// advanced one power per step and summed, Berlekamp-Massey, roots, and the
// Vandermonde solve, recovering every coefficient exactly.
#include <gtest/gtest.h>

#include <map>

#include "interp/interp_support.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

TEST(Chain, RecoversSparsePolynomials) {
  Rng rng(test_seed(0x7301));
  const int sizes[] = {1, 2, 3, 4, 7, 16, 41, 100, 257};
  const std::vector<UINT64> ps = primes_every_size(rng.seed(), true);
  for (std::size_t i = 0; i < ps.size(); ++i) {
    const UINT64 p = ps[i];
    if (p < 1000000) continue;
    const long P = static_cast<long>(p);
    // One of the sizes at each prime, every size at several.
    for (int t : {sizes[i % 9]}) {
      if (p < 2000000 && t > 100) continue;
      // f(x) = sum c_i x^(e_i) with distinct monomial values m_i = alpha^(e_i).
      const long alpha = static_cast<long>(2 + rng.below(p - 3));
      std::vector<long> e, m, c;
      std::map<long, int> where;
      while (static_cast<int>(m.size()) < t) {
        const long ei = static_cast<long>(rng.below(1ULL << 40));
        std::vector<long> x{ei};
        evalinit64s(x.data(), 1, alpha, p);
        if (x[0] == 0 || where.count(x[0])) continue;
        where[x[0]] = static_cast<int>(m.size());
        e.push_back(ei);
        m.push_back(x[0]);
        c.push_back(static_cast<long>(1 + rng.below(p - 1)));
      }
      for (long s : {0L, 1L, static_cast<long>(rng.below(1ULL << 62))}) {
        // Term values c_i m_i^s, advanced by m_i per step, summed into a_k.
        std::vector<long> X(t);
        for (int i = 0; i < t; ++i) X[i] = mulmod(c[i], powmod64s(m[i], s, P), p);
        const int cnt[1] = {t};
        std::vector<long> a(2 * t);
        for (int k = 0; k < 2 * t; ++k) {
          long out = -1;
          evaladd64s(X.data(), 0, cnt, 0, &out, p);
          a[k] = out;
          evalnext64s(X.data(), m.data(), t, p);
        }
        const std::string tag = "seed=" + std::to_string(rng.seed()) + " p=" + std::to_string(p) +
                                " t=" + std::to_string(t) + " s=" + std::to_string(s) +
                                " alpha=" + std::to_string(alpha) + " e=" + join(e) +
                                " c=" + join(c);
        // Lambda = prod (x - m_i).
        Guarded L(t + 1), W(6 * t + 3);
        const int dl = BerlekampMassey64s(a.data(), 2 * t, L.data(), W.data(), p);
        ASSERT_EQ(dl, t) << tag;
        std::vector<long> lam(L.data(), L.data() + t + 1);
        ASSERT_EQ(lam, flint_product(m, p)) << tag;
        // Its roots, in the order the splitting gives.
        Guarded F(t + 1), R(t), RW(3 * t - 1);
        std::copy(lam.begin(), lam.end(), F.data());
        ASSERT_EQ(polroots64s(F.data(), t, R.data(), RW.data(), p), t) << tag;
        ASSERT_TRUE(F.intact() && R.intact() && RW.intact() && L.intact() && W.intact()) << tag;
        std::vector<long> roots(R.data(), R.data() + t);
        // Coefficients in root order, from the first t values.
        Guarded C(t), L2(t + 1), Q(t + 1), D(2);
        ASSERT_EQ(Vander(C.data(), a.data(), roots.data(), L2.data(), Q.data(), D.data(), t, p, s),
                  t)
            << tag;
        ASSERT_TRUE(C.intact() && L2.intact() && Q.intact() && D.intact()) << tag;
        for (int i = 0; i < t; ++i) {
          auto it = where.find(roots[i]);
          ASSERT_NE(it, where.end()) << tag << " root " << roots[i];
          ASSERT_EQ(C[i], c[it->second]) << tag << " term " << it->second;
        }
        ASSERT_EQ(std::vector<long>(L2.data(), L2.data() + t + 1), lam) << tag;
      }
    }
  }
}

}  // namespace
}  // namespace gcd6::test
