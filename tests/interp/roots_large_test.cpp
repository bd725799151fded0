// Root finding at degrees where the powerings run on the subquadratic
// arithmetic: the root set against FLINT, the room of every array, and the
// exact order against the order recorded from the classical powering (the
// order follows from the root set and the generator alone, so any change in
// the arithmetic that keeps the set keeps it too; the record proves it).
#include <flint/ulong_extras.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "interp/interp_support.hpp"
#include "support/guard.hpp"

namespace gcd6::test {
namespace {

// A fixed generator of its own (splitmix64), so that the inputs and the
// recorded orders do not depend on the standard library's distributions.
struct Mix {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
};

std::uint64_t fnv(const std::vector<long>& v) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (long x : v)
    for (int i = 0; i < 8; ++i) {
      h ^= (static_cast<std::uint64_t>(x) >> (8 * i)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  return h;
}

struct Case {
  const char* name;
  UINT64 p;
  int roots;            // distinct nonzero roots
  int extra;            // degree of a random cofactor (its roots count too)
  bool zero_root;       // a factor x^2 as well
  std::uint64_t order;  // fnv of the output of the classical powering
};

const Case kCases[] = {
    {"250 roots, p = 2^63 - 25", 9223372036854775783ULL, 250, 0, false, 0x258be7d7cf422764ULL},
    {"600 roots, cofactor, p = 29*2^57 + 1", 4179340454199820289ULL, 600, 40, true,
     0x3163ed87179dd329ULL},
    {"1100 roots, p below 2^62", 4611686018427387847ULL, 1100, 0, false, 0xd0cf012a1b7280dcULL},
};

TEST(RootsLarge, SetAndOrder) {
  for (const Case& c : kCases) {
    Mix g{c.p ^ static_cast<std::uint64_t>(c.roots)};
    std::vector<std::vector<long>> fs;
    std::set<long> seen;
    while (static_cast<int>(seen.size()) < c.roots) {
      const long x = static_cast<long>(1 + g.next() % (c.p - 1));
      if (seen.insert(x).second) fs.push_back({static_cast<long>(c.p) - x, 1});
    }
    if (c.extra > 0) {
      std::vector<long> q(c.extra + 1);
      for (long& x : q) x = static_cast<long>(g.next() % c.p);
      q[c.extra] = 1;
      fs.push_back(q);
    }
    if (c.zero_root) fs.push_back({0, 0, 1});
    fs.push_back({static_cast<long>(2 + g.next() % (c.p - 2))});  // not monic
    const std::vector<long> f = flint_mul(fs, c.p);
    const int d = static_cast<int>(f.size()) - 1;

    Guarded F(f.size()), roots(static_cast<std::size_t>(d)),
        work(static_cast<std::size_t>(3 * d - 1));
    std::copy(f.begin(), f.end(), F.data());
    const int n = polroots64s(F.data(), d, roots.data(), work.data(), c.p);
    ASSERT_TRUE(F.intact() && roots.intact() && work.intact()) << c.name;
    ASSERT_GE(n, 0) << c.name;
    const std::vector<long> got(roots.data(), roots.data() + n);
    std::vector<long> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, flint_roots(f, c.p)) << c.name;
    EXPECT_EQ(fnv(got), c.order) << c.name << ": order fnv 0x" << std::hex << fnv(got);
  }
}

// The order the splitting defines, from the root set and the generator alone:
// each attempt draws r = rand64s(p); it splits when the values (a + r)^((p-1)/2)
// are not all equal and some are -1; the roots where the value is not -1 come
// first, each part split the same way in turn.
void split_order(const std::vector<std::uint64_t>& a, std::uint64_t p, std::vector<long>& out) {
  if (a.size() == 1) {
    out.push_back(static_cast<long>(a[0]));
    return;
  }
  const std::uint64_t e = (p - 1) / 2, pinv = n_preinvert_limb(p);
  std::vector<std::uint64_t> first, second;
  for (;;) {
    const std::uint64_t r = static_cast<std::uint64_t>(rand64s(static_cast<long>(p)));
    first.clear();
    second.clear();
    std::uint64_t v0 = 0;
    bool all_equal = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::uint64_t v = n_powmod2_ui_preinv(n_addmod(a[i], r, p), e, p, pinv);
      if (i == 0) v0 = v;
      all_equal = all_equal && v == v0;
      (v == p - 1 ? second : first).push_back(a[i]);
    }
    if (!all_equal && !second.empty()) break;
  }
  split_order(first, p, out);
  split_order(second, p, out);
}

// At degrees 4096 (and 65536 with GCD6_TEST_SCALE), where the GCDs, the
// divisions and the powerings all run on the fast kernels: the exact order and
// the generator's final state against the reference above.
TEST(RootsLarge, OrderFromTheDefinition) {
  std::vector<std::pair<UINT64, int>> cases = {{9223372036854775783ULL, 4096}};
  if (scaled(1) > 1) cases.push_back({4179340454199820289ULL, 65536});
  for (const auto& [p, t] : cases) {
    Mix g{p ^ static_cast<std::uint64_t>(t)};
    std::set<std::uint64_t> seen;
    while (static_cast<int>(seen.size()) < t) seen.insert(1 + g.next() % (p - 1));
    const std::vector<std::uint64_t> m(seen.begin(), seen.end());
    nmod_poly_t F;
    nmod_poly_init(F, p);
    nmod_poly_product_roots_nmod_vec(F, m.data(), t);
    nmod_poly_scalar_mul_nmod(F, F, 3);  // not monic
    std::vector<long> f(t + 1), roots(t), work(3 * t - 1);
    for (int i = 0; i <= t; ++i) f[i] = static_cast<long>(nmod_poly_get_coeff_ui(F, i));
    nmod_poly_clear(F);
    const int n = polroots64s(f.data(), t, roots.data(), work.data(), p);
    const UINT64 after = seed;
    ASSERT_EQ(n, t) << "t = " << t;
    seed = 1;
    mult = 0x5851f42d4c957f2bULL;
    std::vector<long> want;
    split_order(m, p, want);
    EXPECT_EQ(roots, want) << "t = " << t;
    EXPECT_EQ(after, seed) << "t = " << t;
  }
}

}  // namespace
}  // namespace gcd6::test
