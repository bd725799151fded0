// Polynomials over Z: normal form, products and exact division.
//
// Products and divisions number the monomials in mixed radix (the first variable most
// significant, each radix one above the largest exponent that can occur), so that comparing two
// numbers compares the monomials lexicographically and adding them multiplies the monomials;
// when those numbers would pass 128 bits, in words of bit fields that do the same.
// Division is Johnson's: a heap of the products of the divisor's terms with the quotient's terms
// found so far, merged in descending order against the dividend.
#include "mpoly/mpoly.hpp"

#include <algorithm>
#include <numeric>
#include <queue>
#include <stdexcept>

#include "mpoly/exact_div.hpp"

namespace gcd6::mpoly {

namespace {

using u128 = unsigned __int128;

// Mixed-radix numbering of monomials with exponent i below radix[i], in K (u128, or a word when
// the product of the radices fits one).
template <class K>
struct NumberingT {
  std::vector<K> weight;  // weight[i] = product of radix[i+1..n-1]
  std::vector<std::uint64_t> radix;

  explicit NumberingT(const std::vector<std::uint64_t>& r) : weight(r.size()), radix(r) {
    K w = 1;
    for (std::size_t i = r.size(); i-- > 0;) {
      weight[i] = w;
      if (r[i] != 0 && w > (~K{0} >> 1) / r[i])
        throw std::length_error("the monomials are too large to number in 128 bits");
      w *= r[i];
    }
  }
  K key(const Exp* e) const {
    K k = 0;
    for (std::size_t i = 0; i < weight.size(); ++i) k += weight[i] * e[i];
    return k;
  }
  void digits(K k, Exp* e) const {
    for (std::size_t i = 0; i < weight.size(); ++i) {
      e[i] = static_cast<Exp>(k / weight[i]);
      k %= weight[i];
    }
  }
};
using Numbering = NumberingT<u128>;

// Monomials too wide for a mixed-radix number in 128 bits (many variables, high exponents): W
// words of bit fields, each variable in a field wide enough for its largest exponent (the first
// variable in the top bits of word 0), so that comparing the words in order compares the
// monomials lexicographically and adding them word by word adds the exponents, with no carry
// out of a field while every exponent stays below its radix.
template <int W>
struct Wide {
  std::uint64_t w[W] = {};
  Wide() = default;
  Wide(int zero) { (void)zero; }  // 0, as the numbering's callers write it
  friend Wide operator+(const Wide& a, const Wide& b) {
    Wide c;
    for (int i = 0; i < W; ++i) c.w[i] = a.w[i] + b.w[i];
    return c;
  }
  friend Wide operator-(const Wide& a, const Wide& b) {
    Wide c;
    for (int i = 0; i < W; ++i) c.w[i] = a.w[i] - b.w[i];
    return c;
  }
  friend bool operator==(const Wide& a, const Wide& b) { return std::equal(a.w, a.w + W, b.w); }
  friend bool operator<(const Wide& a, const Wide& b) {
    return std::lexicographical_compare(a.w, a.w + W, b.w, b.w + W);
  }
  friend bool operator>(const Wide& a, const Wide& b) { return b < a; }
  friend bool operator>=(const Wide& a, const Wide& b) { return !(a < b); }
};

// Words of bit fields that exponents below radix r need, or 0 when one field would pass 64 bits.
std::size_t field_words(const std::vector<std::uint64_t>& r) {
  std::size_t words = 1;
  int left = 64;
  for (std::uint64_t x : r) {
    const int b = x <= 1 ? 0 : 64 - __builtin_clzll(x - 1);
    if (b > left) {
      ++words;
      left = 64;
    }
    left -= b;
  }
  return words;
}

template <int W>
struct FieldNumbering {
  std::vector<int> word, shift;
  std::vector<std::uint64_t> mask;
  explicit FieldNumbering(const std::vector<std::uint64_t>& r)
      : word(r.size()), shift(r.size()), mask(r.size()) {
    int at = 0, left = 64;
    for (std::size_t i = 0; i < r.size(); ++i) {
      const int b = r[i] <= 1 ? 0 : 64 - __builtin_clzll(r[i] - 1);
      if (b > left) {
        ++at;
        left = 64;
      }
      left -= b;
      word[i] = at;
      shift[i] = left;
      mask[i] = b == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << b) - 1;
    }
  }
  Wide<W> key(const Exp* e) const {
    Wide<W> k;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (e[i]) k.w[word[i]] |= static_cast<std::uint64_t>(e[i]) << shift[i];
    return k;
  }
  void digits(const Wide<W>& k, Exp* e) const {
    for (std::size_t i = 0; i < word.size(); ++i)
      e[i] = static_cast<Exp>((k.w[word[i]] >> shift[i]) & mask[i]);
  }
};

// Whether the mixed-radix numbers of radices r fit 127 bits.
bool fits_radix(const std::vector<std::uint64_t>& r) {
  u128 span = 1;
  for (std::uint64_t x : r) {
    if (x == 0) continue;
    if (span > (u128{1} << 127) / x) return false;
    span *= x;
  }
  return true;
}

// fn(numbering, key type) with the narrowest numbering that takes radices r.
template <class Fn>
auto with_numbering(const std::vector<std::uint64_t>& r, Fn&& fn) {
  if (fits_radix(r)) return fn(NumberingT<u128>(r), u128{});
  const std::size_t w = field_words(r);
  if (w <= 2) return fn(FieldNumbering<2>(r), Wide<2>{});
  if (w <= 4) return fn(FieldNumbering<4>(r), Wide<4>{});
  if (w <= 8) return fn(FieldNumbering<8>(r), Wide<8>{});
  if (w <= 16) return fn(FieldNumbering<16>(r), Wide<16>{});
  if (w <= 32) return fn(FieldNumbering<32>(r), Wide<32>{});
  if (w <= 64) return fn(FieldNumbering<64>(r), Wide<64>{});
  if (w <= 128) return fn(FieldNumbering<128>(r), Wide<128>{});
  throw std::length_error("the monomials are too wide to number: more than 8192 bits of exponents");
}

}  // namespace

void normalise(MPoly& f) {
  const std::size_t n = f.vars.size(), t = f.size();
  // Already in order with no like terms and no zero (as a text written by this program is): kept.
  bool in_order = t == 0 || f.coefs[0] != 0;
  for (std::size_t k = 1; k < t && in_order; ++k)
    in_order = f.coefs[k] != 0 &&
               std::lexicographical_compare(f.exp(k), f.exp(k) + n, f.exp(k - 1), f.exp(k - 1) + n);
  if (in_order) return;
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
    mpz_class c = std::move(f.coefs[order[k]]);  // f is given up: its integers move
    while (j < t && std::equal(f.exp(order[j]), f.exp(order[j]) + n, f.exp(order[k]))) {
      c += f.coefs[order[j]];
      ++j;
    }
    if (c != 0) {
      g.exps.insert(g.exps.end(), f.exp(order[k]), f.exp(order[k]) + n);
      g.coefs.push_back(std::move(c));
    }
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
  std::vector<Exp> e(f.size() * n, 0);
  for (std::size_t k = 0; k < f.size(); ++k)
    std::copy(f.exp(k), f.exp(k) + n0, e.begin() + static_cast<std::ptrdiff_t>(k * n));
  f.exps = std::move(e);
  f.vars = names;
}

std::vector<Exp> degrees(const MPoly& f) {
  std::vector<Exp> d(f.vars.size(), 0);
  for (std::size_t k = 0; k < f.size(); ++k)
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = std::max(d[i], f.exp(k)[i]);
  return d;
}

bool is_constant(const MPoly& f) {
  if (f.size() > 1) return false;
  if (f.is_zero()) return true;
  return std::all_of(f.exps.begin(), f.exps.end(), [](Exp e) { return e == 0; });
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

namespace {

template <class Num, class K>
MPoly mul_with(const MPoly& f, const MPoly& g, const Num& num) {
  const std::size_t n = f.vars.size();
  MPoly h;
  h.vars = f.vars;
  std::vector<K> kf(f.size()), kg(g.size());
  for (std::size_t i = 0; i < f.size(); ++i) kf[i] = num.key(f.exp(i));
  for (std::size_t j = 0; j < g.size(); ++j) kg[j] = num.key(g.exp(j));
  struct Product {
    K key;
    std::uint32_t i, j;
  };
  std::vector<Product> all;
  all.reserve(f.size() * g.size());
  for (std::uint32_t i = 0; i < f.size(); ++i)
    for (std::uint32_t j = 0; j < g.size(); ++j) all.push_back({kf[i] + kg[j], i, j});
  std::sort(all.begin(), all.end(),
            [](const Product& a, const Product& b) { return a.key > b.key; });
  std::size_t distinct = 0;
  for (std::size_t k = 0; k < all.size(); ++k) distinct += k == 0 || all[k].key != all[k - 1].key;
  h.exps.reserve(distinct * n);
  h.coefs.reserve(distinct);
  std::vector<Exp> e(n);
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

}  // namespace

MPoly mul(const MPoly& f, const MPoly& g) {
  const std::size_t n = f.vars.size();
  if (f.is_zero() || g.is_zero()) {
    MPoly h;
    h.vars = f.vars;
    return h;
  }
  const auto df = degrees(f), dg = degrees(g);
  std::vector<std::uint64_t> r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = std::uint64_t{df[i]} + dg[i] + 1;
  return with_numbering(r, [&](const auto& num, auto key) {
    return mul_with<std::decay_t<decltype(num)>, decltype(key)>(f, g, num);
  });
}

namespace {

// Coefficient arithmetic of the division: GMP integers, or 128-bit integers when a's coefficients
// fit 120 bits, b's and every quotient coefficient 62 bits, and no sum of a coefficient of a and
// |b| products can leave 127 bits.
struct BigOps {
  using Acc = mpz_class;
  using Coef = mpz_class;
  std::vector<Coef> a, b;
  BigOps(const MPoly& A, const MPoly& B) : a(A.coefs), b(B.coefs) {}
  static void sub_mul(Acc& c, const Coef& x, const Coef& y) {
    mpz_submul(c.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
  }
  static bool zero(const Acc& c) { return c == 0; }
  // q = c / lead when exact; false when not (the division fails).
  static int quotient(const Acc& c, const Coef& lead, Coef& q) {
    if (!mpz_divisible_p(c.get_mpz_t(), lead.get_mpz_t())) return 0;
    mpz_divexact(q.get_mpz_t(), c.get_mpz_t(), lead.get_mpz_t());
    return 1;
  }
  static mpz_class big(const Coef& c) { return c; }
};

struct SmallOps {
  using Acc = __int128;
  using Coef = long;
  std::vector<Acc> a;
  std::vector<Coef> b;
  SmallOps(const MPoly& A, const MPoly& B) {
    for (const mpz_class& c : A.coefs) {
      // |c| < 2^120: two limbs at most.
      const mpz_srcptr z = c.get_mpz_t();
      unsigned __int128 m = mpz_getlimbn(z, 0);
      if (mpz_size(z) > 1) m |= static_cast<unsigned __int128>(mpz_getlimbn(z, 1)) << 64;
      a.push_back(mpz_sgn(z) < 0 ? -static_cast<Acc>(m) : static_cast<Acc>(m));
    }
    for (const mpz_class& c : B.coefs) b.push_back(c.get_si());
  }
  static void sub_mul(Acc& c, Coef x, Coef y) { c -= static_cast<__int128>(x) * y; }
  static bool zero(Acc c) { return c == 0; }
  // 1: q = c / lead; 0: not divisible; -1: the quotient leaves 62 bits (use GMP).
  static int quotient(Acc c, Coef lead, Coef& q) {
    if (c % lead != 0) return 0;
    const Acc v = c / lead;
    if (v >= (Acc{1} << 62) || v <= -(Acc{1} << 62)) return -1;
    q = static_cast<long>(v);
    return 1;
  }
  static mpz_class big(Coef c) { return mpz_class(c); }
};

bool fits(const MPoly& f, std::size_t bits) {
  for (const mpz_class& c : f.coefs)
    if (mpz_sizeinbase(c.get_mpz_t(), 2) > bits) return false;
  return true;
}

// 1: divides (quotient in q); 0: does not; -1: the small arithmetic cannot hold the quotient.
template <class Ops, class K, class Num = NumberingT<K>>
int divide_with(const MPoly& a, const MPoly& b, MPoly& q, const std::vector<Exp>& da) {
  const std::size_t n = a.vars.size();
  const Ops ops(a, b);
  q = MPoly{};
  q.vars = a.vars;
  const auto db = degrees(b);
  std::vector<std::uint64_t> r(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (db[i] > da[i]) return 0;
    r[i] = std::uint64_t{da[i]} + 1;
  }
  const Num num(r);
  std::vector<K> kb(b.size());
  for (std::size_t j = 0; j < b.size(); ++j) kb[j] = num.key(b.exp(j));
  const Exp* lead = b.exp(0);
  struct Entry {
    K key;
    std::uint32_t bi, qj;
    bool operator<(const Entry& o) const { return key < o.key; }
  };
  std::priority_queue<Entry> heap;
  std::vector<K> kq;
  std::vector<typename Ops::Coef> qc;
  std::vector<Exp> e(n);
  typename Ops::Acc c;
  typename Ops::Coef quo;
  std::size_t ai = 0;
  while (ai < a.size() || !heap.empty()) {
    const K ka = ai < a.size() ? num.key(a.exp(ai)) : 0;
    K k;
    if (ai < a.size() && (heap.empty() || ka >= heap.top().key)) {
      k = ka;
      c = ops.a[ai++];
    } else {
      k = heap.top().key;
      c = 0;
    }
    while (!heap.empty() && heap.top().key == k) {
      const Entry x = heap.top();
      heap.pop();
      Ops::sub_mul(c, ops.b[x.bi], qc[x.qj]);
      if (x.bi + 1 < b.size()) heap.push({kb[x.bi + 1] + kq[x.qj], x.bi + 1, x.qj});
    }
    if (Ops::zero(c)) continue;
    // A new quotient term: the monomial k / lead, within the degrees a quotient can have.
    num.digits(k, e.data());
    for (std::size_t i = 0; i < n; ++i) {
      if (e[i] < lead[i] || e[i] - lead[i] > da[i] - db[i]) return 0;
      e[i] -= lead[i];
    }
    const int ok = Ops::quotient(c, ops.b[0], quo);
    if (ok <= 0) return ok;
    q.push(e.data(), Ops::big(quo));
    qc.push_back(quo);
    kq.push_back(k - kb[0]);
    if (b.size() > 1) heap.push({kb[1] + kq.back(), 1, static_cast<std::uint32_t>(qc.size() - 1)});
  }
  return 1;
}

}  // namespace

bool divide_exact(const MPoly& a, const MPoly& b, MPoly& q) {
  if (a.is_zero()) {
    q = MPoly{};
    q.vars = a.vars;
    return true;
  }
  const auto da = degrees(a);
  // Word coefficients and monomials: the division in words (exact_div.hpp).
  switch (exactdiv::divide(a, b, q, nullptr, &da)) {
    case exactdiv::Result::kDivides:
      return true;
    case exactdiv::Result::kNot:
      return false;
    case exactdiv::Result::kUnfit:
      break;
  }
  std::size_t bb = 0;
  for (const mpz_class& c : b.coefs) bb = std::max(bb, mpz_sizeinbase(c.get_mpz_t(), 2));
  std::size_t lg = 1;
  while ((std::size_t{1} << lg) <= b.size()) ++lg;
  // Monomial numbers in a word when the radices allow it.
  u128 span = 1;
  for (Exp d : da) span = std::min<u128>(span * (u128{d} + 1), u128{1} << 64);
  const bool word = span < (u128{1} << 63);
  std::vector<std::uint64_t> r(da.size());
  for (std::size_t i = 0; i < da.size(); ++i) r[i] = std::uint64_t{da[i]} + 1;
  if (!word && !fits_radix(r)) {  // bit fields
    const bool small = fits(a, 120) && bb <= 62 && bb + 62 + lg <= 125;
    return with_numbering(r, [&](const auto& num, auto key) {
      using Num = std::decay_t<decltype(num)>;
      using K = decltype(key);
      if (small) {
        const int v = divide_with<SmallOps, K, Num>(a, b, q, da);
        if (v >= 0) return v == 1;
      }
      return divide_with<BigOps, K, Num>(a, b, q, da) == 1;
    });
  }
  if (fits(a, 120) && bb <= 62 && bb + 62 + lg <= 125) {
    const int r = word ? divide_with<SmallOps, std::uint64_t>(a, b, q, da)
                       : divide_with<SmallOps, u128>(a, b, q, da);
    if (r >= 0) return r == 1;
  }
  return (word ? divide_with<BigOps, std::uint64_t>(a, b, q, da)
               : divide_with<BigOps, u128>(a, b, q, da)) == 1;
}

}  // namespace gcd6::mpoly
