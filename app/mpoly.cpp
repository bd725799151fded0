// Polynomials over Z: normal form, products and exact division.
//
// Products and divisions number the monomials in mixed radix (the first variable most
// significant, each radix one above the largest exponent that can occur), so that comparing two
// numbers compares the monomials lexicographically and adding them multiplies the monomials.
// Division is Johnson's: a heap of the products of the divisor's terms with the quotient's terms
// found so far, merged in descending order against the dividend.
#include "mpoly.hpp"

#include <algorithm>
#include <numeric>
#include <queue>
#include <stdexcept>

namespace gcd6::app {

namespace {

using u128 = unsigned __int128;

// Mixed-radix numbering of monomials with exponent i below radix[i].
struct Numbering {
  std::vector<u128> weight;  // weight[i] = product of radix[i+1..n-1]
  std::vector<std::uint64_t> radix;

  explicit Numbering(const std::vector<std::uint64_t>& r) : weight(r.size()), radix(r) {
    u128 w = 1;
    for (std::size_t i = r.size(); i-- > 0;) {
      weight[i] = w;
      if (r[i] != 0 && w > (~u128{0} >> 1) / r[i])
        throw std::length_error("the monomials are too large to number in 128 bits");
      w *= r[i];
    }
  }
  u128 key(const std::uint32_t* e) const {
    u128 k = 0;
    for (std::size_t i = 0; i < weight.size(); ++i) k += weight[i] * e[i];
    return k;
  }
  void digits(u128 k, std::uint32_t* e) const {
    for (std::size_t i = 0; i < weight.size(); ++i) {
      e[i] = static_cast<std::uint32_t>(k / weight[i]);
      k %= weight[i];
    }
  }
};

}  // namespace

void normalise(MPoly& f) {
  const std::size_t n = f.vars.size(), t = f.size();
  std::vector<std::size_t> order(t);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(f.exp(b), f.exp(b) + n, f.exp(a), f.exp(a) + n);
  });
  MPoly g;
  g.vars = f.vars;
  g.exps.reserve(f.exps.size());
  g.coefs.reserve(t);
  for (std::size_t k = 0; k < t;) {
    std::size_t j = k + 1;
    mpz_class c = f.coefs[order[k]];
    while (j < t && std::equal(f.exp(order[j]), f.exp(order[j]) + n, f.exp(order[k]))) {
      c += f.coefs[order[j]];
      ++j;
    }
    if (c != 0) g.push(f.exp(order[k]), c);
    k = j;
  }
  f = std::move(g);
}

void widen(MPoly& f, const std::vector<std::string>& names) {
  const std::size_t n0 = f.vars.size(), n = names.size();
  if (n == n0) {
    f.vars = names;
    return;
  }
  std::vector<std::uint32_t> e(f.size() * n, 0);
  for (std::size_t k = 0; k < f.size(); ++k)
    std::copy(f.exp(k), f.exp(k) + n0, e.begin() + static_cast<std::ptrdiff_t>(k * n));
  f.exps = std::move(e);
  f.vars = names;
}

std::vector<std::uint32_t> degrees(const MPoly& f) {
  std::vector<std::uint32_t> d(f.vars.size(), 0);
  for (std::size_t k = 0; k < f.size(); ++k)
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = std::max(d[i], f.exp(k)[i]);
  return d;
}

bool is_constant(const MPoly& f) {
  if (f.size() > 1) return false;
  if (f.is_zero()) return true;
  return std::all_of(f.exps.begin(), f.exps.end(), [](std::uint32_t e) { return e == 0; });
}

bool equal(const MPoly& a, const MPoly& b) {
  return a.vars.size() == b.vars.size() && a.exps == b.exps && a.coefs == b.coefs;
}

void make_leading_positive(MPoly& f) {
  if (!f.is_zero() && sgn(f.coefs[0]) < 0)
    for (mpz_class& c : f.coefs) c = -c;
}

mpz_class integer_content(const MPoly& f) {
  mpz_class g = 0;
  for (const mpz_class& c : f.coefs) {
    mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), c.get_mpz_t());
    if (g == 1) break;
  }
  return g;
}

MPoly mul(const MPoly& f, const MPoly& g) {
  const std::size_t n = f.vars.size();
  MPoly h;
  h.vars = f.vars;
  if (f.is_zero() || g.is_zero()) return h;
  const auto df = degrees(f), dg = degrees(g);
  std::vector<std::uint64_t> r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = std::uint64_t{df[i]} + dg[i] + 1;
  const Numbering num(r);
  std::vector<u128> kf(f.size()), kg(g.size());
  for (std::size_t i = 0; i < f.size(); ++i) kf[i] = num.key(f.exp(i));
  for (std::size_t j = 0; j < g.size(); ++j) kg[j] = num.key(g.exp(j));
  struct Product {
    u128 key;
    std::uint32_t i, j;
  };
  std::vector<Product> all;
  all.reserve(f.size() * g.size());
  for (std::uint32_t i = 0; i < f.size(); ++i)
    for (std::uint32_t j = 0; j < g.size(); ++j) all.push_back({kf[i] + kg[j], i, j});
  std::sort(all.begin(), all.end(), [](const Product& a, const Product& b) { return a.key > b.key; });
  std::vector<std::uint32_t> e(n);
  mpz_class c;
  for (std::size_t k = 0; k < all.size();) {
    c = 0;
    std::size_t j = k;
    for (; j < all.size() && all[j].key == all[k].key; ++j)
      mpz_addmul(c.get_mpz_t(), f.coefs[all[j].i].get_mpz_t(), g.coefs[all[j].j].get_mpz_t());
    if (c != 0) {
      num.digits(all[k].key, e.data());
      h.push(e.data(), c);
    }
    k = j;
  }
  return h;
}

bool divide_exact(const MPoly& a, const MPoly& b, MPoly& q) {
  const std::size_t n = a.vars.size();
  q = MPoly{};
  q.vars = a.vars;
  if (a.is_zero()) return true;
  const auto da = degrees(a), db = degrees(b);
  std::vector<std::uint64_t> r(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (db[i] > da[i]) return false;
    r[i] = std::uint64_t{da[i]} + 1;
  }
  const Numbering num(r);
  std::vector<u128> kb(b.size());
  for (std::size_t j = 0; j < b.size(); ++j) kb[j] = num.key(b.exp(j));
  const std::uint32_t* lead = b.exp(0);
  struct Entry {
    u128 key;
    std::uint32_t bi, qj;
    bool operator<(const Entry& o) const { return key < o.key; }
  };
  std::priority_queue<Entry> heap;
  std::vector<u128> kq;
  std::vector<std::uint32_t> e(n);
  mpz_class c, quo;
  std::size_t ai = 0;
  while (ai < a.size() || !heap.empty()) {
    const u128 ka = ai < a.size() ? num.key(a.exp(ai)) : 0;
    u128 k;
    if (ai < a.size() && (heap.empty() || ka >= heap.top().key)) {
      k = ka;
      c = a.coefs[ai++];
    } else {
      k = heap.top().key;
      c = 0;
    }
    while (!heap.empty() && heap.top().key == k) {
      const Entry x = heap.top();
      heap.pop();
      mpz_submul(c.get_mpz_t(), b.coefs[x.bi].get_mpz_t(), q.coefs[x.qj].get_mpz_t());
      if (x.bi + 1 < b.size()) heap.push({kb[x.bi + 1] + kq[x.qj], x.bi + 1, x.qj});
    }
    if (c == 0) continue;
    // A new quotient term: the monomial k / lead, within the degrees a quotient can have.
    num.digits(k, e.data());
    for (std::size_t i = 0; i < n; ++i) {
      if (e[i] < lead[i] || e[i] - lead[i] > da[i] - db[i]) return false;
      e[i] -= lead[i];
    }
    if (!mpz_divisible_p(c.get_mpz_t(), b.coefs[0].get_mpz_t())) return false;
    mpz_divexact(quo.get_mpz_t(), c.get_mpz_t(), b.coefs[0].get_mpz_t());
    q.push(e.data(), quo);
    kq.push_back(k - kb[0]);
    if (b.size() > 1)
      heap.push({kb[1] + kq.back(), 1, static_cast<std::uint32_t>(q.size() - 1)});
  }
  return true;
}

}  // namespace gcd6::app
