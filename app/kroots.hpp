// The roots of a polynomial that splits into distinct factors x - omega^e modulo
// p = 29 * 2^57 + 1, with no generator: reentrant, so one call per coefficient runs on every
// thread at once.
//
// A root r = omega^e has r^((p-1)/2^k) = zeta_k^e, zeta_k = omega^((p-1)/2^k) a primitive
// 2^k-th root of unity. With e = c mod 2^(k-1) known for all roots of a factor F, the power
// r^((p-1)/2^k) is zeta_k^c or -zeta_k^c as bit k-1 of e is 0 or 1, so gcd(F, s_k - zeta_k^c),
// s_k = x^((p-1)/2^k) mod f, splits F by that bit. The powers s_57 = x^29, s_56 = s_57^2, ...,
// s_1 come from one chain of squarings modulo f (as many as one power (p-1)/2 would take), and
// each node of the splitting reduces one of them modulo its factor. A factor left whole after
// all 57 bits has its roots among omega^c eta^q, eta = omega^(2^57) of order 29: at most 29
// values, tried one by one.
#pragma once

#include <gcd6.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kronecker.hpp"
#include "modp.hpp"

namespace kron {

class Roots {
 public:
  explicit Roots(u64 omega) : omega_(omega) {
    const recip_t R = recip1(kPrime);
    eta_ = static_cast<u64>(powmodP64s(static_cast<long>(omega), long{1} << kTwoPower,
                                       static_cast<long>(kPrime), R));
  }

  // The t roots of the monic f (f[0..t]) into roots[0..t-1], in no particular order; false
  // unless f is a product of t distinct factors x - r with r != 0.
  bool operator()(const long* f, int t, std::vector<u64>& roots) const {
    roots.clear();
    if (t <= 0) return t == 0;
    const long p = static_cast<long>(kPrime);
    if (f[0] == 0) return false;
    // chain[k] = x^((p-1)/2^k) mod f, k = 1..57, t words each.
    const std::size_t w = static_cast<std::size_t>(t);
    std::vector<long> chain((kTwoPower + 1) * w, 0), W(2 * w + 1), x(2, 0);
    x[1] = 1;
    {
      long* s = chain.data() + kTwoPower * w;
      std::vector<long> r(std::max<std::size_t>(w, 1));
      const int d = polpowmod64s(x.data(), static_cast<long>(kOddPart), f, 1, t, r.data(), W.data(), p);
      std::copy(r.begin(), r.begin() + (d + 1), s);
    }
    for (u64 k = kTwoPower; k-- > 1;) {
      const long* from = chain.data() + (k + 1) * w;
      long* to = chain.data() + k * w;
      std::vector<long> a(from, from + w);
      int da = t - 1;
      while (da >= 0 && a[static_cast<std::size_t>(da)] == 0) --da;
      if (da < 0) return false;  // f(0) = 0 was excluded: x is a unit modulo f
      std::vector<long> r(w);
      const int d = polpowmod64s(a.data(), 2, f, da, t, r.data(), W.data(), p);
      std::copy(r.begin(), r.begin() + (d + 1), to);
    }
    std::vector<long> F(f, f + t + 1);
    split(F, t, 1, 0, chain, w, roots);
    if (static_cast<int>(roots.size()) != t) return false;
    std::vector<u64> sorted(roots);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  }

 private:
  // F monic of degree m; all its roots have e = c mod 2^(k-1).
  void split(std::vector<long>& F, int m, u64 k, u64 c, const std::vector<long>& chain,
             std::size_t w, std::vector<u64>& roots) const {
    const u64 p = kPrime;
    const long lp = static_cast<long>(p);
    const recip_t R = recip1(p);
    for (;;) {
      if (m == 1) {
        roots.push_back(gcd6::app::modp::neg(static_cast<u64>(F[0]), p));
        return;
      }
      if (k > kTwoPower) {
        // Every bit of e mod 2^57 is known: the roots are among omega^c eta^q.
        u64 r = static_cast<u64>(powmodP64s(static_cast<long>(omega_), static_cast<long>(c), lp, R));
        for (u64 q = 0; q < kOddPart; ++q, r = mulrec64(r, eta_, R))
          if (poleval64s(F.data(), m, static_cast<long>(r), lp) == 0) roots.push_back(r);
        return;
      }
      // S = chain[k] mod F, minus zeta_k^c.
      std::vector<long> S(chain.begin() + static_cast<long>(k * w), chain.begin() + static_cast<long>((k + 1) * w));
      int ds = static_cast<int>(w) - 1;
      while (ds >= 0 && S[static_cast<std::size_t>(ds)] == 0) --ds;
      if (ds >= m) ds = poldiv64s(S.data(), F.data(), ds, m, lp);
      const u64 ze = kOddPart * (c << (kTwoPower - k));  // < p - 1
      const long z = powmodP64s(static_cast<long>(omega_), static_cast<long>(ze), lp, R);
      if (ds < 0) S.assign(1, 0), ds = 0;
      S[0] = sub64s(S[0], z, lp);
      while (ds >= 0 && S[static_cast<std::size_t>(ds)] == 0) --ds;
      const u64 one = u64{1} << (k - 1);
      if (ds < 0) {  // every root has bit k-1 clear
        ++k;
        continue;
      }
      if (ds == 0) {  // every root has it set
        c += one;
        ++k;
        continue;
      }
      std::vector<long> G(F.begin(), F.begin() + m + 1);
      const int g = polgcd64s(G.data(), S.data(), m, ds, lp);
      if (g == 0) {
        c += one;
        ++k;
        continue;
      }
      // F = G * (F / G): G keeps the roots with the bit clear.
      std::vector<long> Q(F.begin(), F.begin() + m + 1);
      poldiv64s(Q.data(), G.data(), m, g, lp);
      std::vector<long> F1(Q.begin() + g, Q.begin() + m + 1);
      G.resize(static_cast<std::size_t>(g) + 1);
      split(G, g, k + 1, c, chain, w, roots);
      F = std::move(F1);
      m -= g;
      c += one;
      ++k;
    }
  }

  u64 omega_, eta_;
};

}  // namespace kron
