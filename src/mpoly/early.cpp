// Early answers. Each test reads A and B once (a few passes of one product per term at most) and
// either settles the gcd or says nothing about it:
//   - A = +-B: the gcd is A, made positive.
//   - A | B (or B | A): when the degrees, the leading and trailing terms and the images in one
//     variable allow it, one trial division decides (the packed check modulo primes where it
//     fits, else the heap division), and the gcd is the divisor.
//   - gcd 1, an integer gcd, a monomial gcd: with A = a x^ma A' and B = b x^mb B' (contents
//     off), if the images of A' and B' in x at a point modulo p where both keep their degree in x
//     are coprime, then D = gcd(A', B') has degree 0 in x (its image keeps its degree, since
//     lc_x D divides lc_x A', and divides both images). So D divides the leading coefficients
//     lc_x A' and lc_x B', and when their gcd (a small nested gcd) is an integer, D = 1: the gcd
//     is gcd(a, b) x^min(ma, mb). When their gcd L is not an integer, D lies in L's variables,
//     and coprime images in each of those leave D of degree 0 in every one: D = 1 again.
#include "mpoly/early.hpp"

#include <gcd6.h>

#include <algorithm>

#include "mpoly/modp.hpp"
#include "mpoly/modular.hpp"

namespace gcd6::mpoly::early {

namespace {

using u64 = std::uint64_t;

constexpr int kDraws = 2;  // points tried before a test says nothing
// Powers of a point are tabulated up to this exponent; past it (a variable of higher degree),
// each is taken by squaring.
constexpr Exp kTable = Exp{1} << 16;
// Images are summed by slices of at least kSlice terms, their sums at most kSliceWords words.
constexpr std::size_t kSlice = 16384;
constexpr std::size_t kSliceWords = std::size_t{1} << 22;

// The powers of one point value: a table of the first ones, squaring past it.
struct Powers {
  u64 z = 1;
  std::vector<modp::Fixed> table;
  u64 mul(u64 v, Exp e, u64 p) const {
    if (e < table.size()) return table[static_cast<std::size_t>(e)].mul(v, p);
    u64 r = 1, b = z;
    for (; e != 0; e >>= 1, b = modp::mul(b, b, p))
      if (e & 1) r = modp::mul(r, b, p);
    return modp::mul(v, r, p);
  }
};

// The image of f / x^m in variable x at the point whose powers pw[u][e] are given: out[e] for e
// up to deg_x f - m_x (dx, f's degree in x); returns its degree (-1 for zero). Slices of terms
// run on the pool, each with its own sums while their words stay few (kSliceWords in all).
int image(const MPoly& f, const std::vector<Exp>& m, int x, Exp dx, const std::vector<Powers>& pw,
          u64 p, std::vector<long>& out, Pool& pool) {
  const std::size_t n = f.vars.size(), xi = static_cast<std::size_t>(x), t = f.size();
  const std::size_t top = static_cast<std::size_t>(dx - m[xi]) + 1;
  const std::size_t slices = std::max<std::size_t>(
      1, std::min({static_cast<std::size_t>(pool.threads()) * 4, t / kSlice, kSliceWords / top}));
  std::vector<std::vector<long>> part(slices);
  auto add = [&](std::size_t s) {
    std::vector<long>& o = part[s];
    o.assign(top, 0);
    for (std::size_t k = t * s / slices; k < t * (s + 1) / slices; ++k) {
      u64 v = modular::residue(f.coefs[k], p);
      const Exp* e = f.exp(k);
      for (std::size_t u = 0; u < n; ++u)
        if (u != xi && e[u] != m[u]) v = pw[u].mul(v, e[u] - m[u], p);
      long& c = o[e[xi] - m[xi]];
      c = static_cast<long>(modp::add(static_cast<u64>(c), v, p));
    }
  };
  if (slices == 1)
    add(0);
  else
    pool.run(slices, add);
  out = std::move(part[0]);
  for (std::size_t s = 1; s < slices; ++s)
    for (std::size_t i = 0; i < top; ++i)
      out[i] =
          static_cast<long>(modp::add(static_cast<u64>(out[i]), static_cast<u64>(part[s][i]), p));
  int d = static_cast<int>(top) - 1;
  while (d >= 0 && out[static_cast<std::size_t>(d)] == 0) --d;
  return d;
}

// Powers of a random point (every variable but x) up to the degrees of a and b.
void draw(std::vector<Powers>& pw, const std::vector<Exp>& da, const std::vector<Exp>& db, u64 p,
          SplitMix& rng) {
  pw.resize(da.size());
  for (std::size_t u = 0; u < da.size(); ++u) {
    const u64 z = 1 + rng.below(p - 1);
    const modp::Fixed Z(z, p);
    pw[u].z = z;
    pw[u].table.resize(static_cast<std::size_t>(std::min(std::max(da[u], db[u]), kTable)) + 1);
    u64 w = 1;
    for (auto& f : pw[u].table) {
      f = modp::Fixed(w, p);
      w = Z.mul(w, p);
    }
  }
}

}  // namespace

int same_up_to_sign(const MPoly& a, const MPoly& b) {
  if (a.size() != b.size() || a.exps != b.exps || a.is_zero()) return 0;
  const int sign = a.coefs[0] == b.coefs[0] ? 1 : (a.coefs[0] == -b.coefs[0] ? -1 : 0);
  for (std::size_t k = 1; sign != 0 && k < a.size(); ++k)
    if (sign > 0 ? a.coefs[k] != b.coefs[k] : a.coefs[k] != -b.coefs[k]) return 0;
  return sign;
}

bool coprime_in(const MPoly& a, const std::vector<Exp>& ma, const std::vector<Exp>& da,
                const MPoly& b, const std::vector<Exp>& mb, const std::vector<Exp>& db, int x,
                SplitMix& rng, Pool& pool) {
  const u64 p = modular::Primes().next();
  const std::size_t xi = static_cast<std::size_t>(x);
  const int want_a = static_cast<int>(da[xi] - ma[xi]), want_b = static_cast<int>(db[xi] - mb[xi]);
  if (want_a <= 0 || want_b <= 0) return false;
  std::vector<Powers> pw;
  std::vector<long> ia, ib;
  for (int t = 0; t < kDraws; ++t) {
    draw(pw, da, db, p, rng);
    if (image(a, ma, x, da[xi], pw, p, ia, pool) != want_a ||
        image(b, mb, x, db[xi], pw, p, ib, pool) != want_b)
      continue;
    return polgcd64s(ia.data(), ib.data(), want_a, want_b, static_cast<long>(p)) == 0;
  }
  return false;
}

bool may_divide(const MPoly& l, const std::vector<Exp>& dl, const MPoly& s,
                const std::vector<Exp>& ds, int x, SplitMix& rng, Pool& pool) {
  for (std::size_t i = 0; i < dl.size(); ++i)
    if (ds[i] > dl[i]) return false;
  // Leading and trailing terms: lt(l) = lt(s) lt(q) in the lexicographic order, both ends.
  for (std::size_t end : {std::size_t{0}, std::size_t{1}}) {
    const std::size_t kl = end ? l.size() - 1 : 0, ks = end ? s.size() - 1 : 0;
    for (std::size_t i = 0; i < dl.size(); ++i)
      if (s.exp(ks)[i] > l.exp(kl)[i]) return false;
    if (!mpz_divisible_p(l.coefs[kl].get_mpz_t(), s.coefs[ks].get_mpz_t())) return false;
  }
  const u64 p = modular::Primes().next();
  const std::size_t xi = static_cast<std::size_t>(x);
  const std::vector<Exp> zero(dl.size(), 0);
  std::vector<Powers> pw;
  std::vector<long> il, is;
  for (int t = 0; t < kDraws; ++t) {
    draw(pw, dl, ds, p, rng);
    const int el = image(l, zero, x, dl[xi], pw, p, il, pool),
              es = image(s, zero, x, ds[xi], pw, p, is, pool);
    if (es != static_cast<int>(ds[xi]) || el < 0) continue;
    // s's image keeps its degree, so s | l gives image(s) | image(l).
    if (el < es) return false;
    return poldiv64s(il.data(), is.data(), el, es, static_cast<long>(p)) < 0;
  }
  return true;
}

}  // namespace gcd6::mpoly::early
