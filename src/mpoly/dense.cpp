// The dense modular gcd (Brown's method) for inputs dense in few variables.
//
// Over Z: with gamma = gcd(lc A, lc B) (the coefficients of the lexicographically leading
// terms), a prime p that divides neither leading coefficient gives the image
//   H_p = gamma * monic(gcd(A mod p, B mod p)),
// which is (gamma / lc G) * G mod p unless p is unlucky, and then its leading monomial is higher
// than G's: images with a higher leading monomial than the least seen are skipped, and a lower
// one throws the earlier ones away. Chinese remaindering joins the H_p; once a prime changes
// nothing (or every coefficient lies 2^20 inside the symmetric range), G = c * pp(H) with c the
// gcd of the integer contents, and the certificate (modcheck.hpp) shows G | A and G | B with the
// cofactors. G divides gcd(A, B), and its leading monomial is that of every good image, which is
// at least that of gcd(A, B): so G is the gcd.
//
// Modulo p, in k variables with y the last: A = cont_y(A) * A' with cont_y the gcd in Z/p[y] of
// A's coefficients in the other variables (univariate gcds). With Gamma = gcd(lc A', lc B') in
// Z/p[y], the gcd of the images at y = a (recursively, down to polgcd64s in one variable), made
// monic and scaled by Gamma(a), is the value at a of H = (Gamma / lc G') G', of degree in y at
// most deg Gamma + min(deg_y A', deg_y B'). Points where lc A' or lc B' vanishes are skipped,
// leading monomials are compared as over Z, and Newton interpolation in y adds one point at a
// time: it stops once a new point leaves H unchanged (early termination; a false stop is caught
// by the certificate) or the degree bound is reached. Then gcd = gcd(cont A, cont B) * pp_y(H).
//
// Polynomials modulo p are dense boxes: the coefficient of x^e at sum_i e_i s_i, the strides
// s_i the products of the later radices (the last variable contiguous), so that a row of the
// box is a polynomial in y, and the highest nonzero index is the lexicographically leading term.
#include "mpoly/dense.hpp"

#include <gcd6.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "mpoly/modcheck.hpp"
#include "mpoly/modp.hpp"
#include "mpoly/modular.hpp"
#include "mpoly/random.hpp"

namespace gcd6::mpoly::dense {

namespace {

using u64 = std::uint64_t;
using UPoly = std::vector<u64>;  // dense in y, trimmed: empty is zero
using Clock = std::chrono::steady_clock;

constexpr int kMaxBadPoints = 64;  // points in a row with a vanishing leading coefficient
constexpr int kMaxFailures = 4;    // primes whose images failed before the method gives up

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void utrim(UPoly& f) {
  while (!f.empty() && f.back() == 0) f.pop_back();
}

void umonic(UPoly& f, u64 p) {
  if (f.empty() || f.back() == 1) return;
  const modp::Fixed inv(modular::inverse(f.back(), p), p);
  for (u64& c : f) c = inv.mul(c, p);
}

u64 ueval(const UPoly& f, u64 a, u64 p) {
  const modp::Fixed A(a, p);
  u64 v = 0;
  for (std::size_t i = f.size(); i-- > 0;) v = modp::add(A.mul(v, p), f[i], p);
  return v;
}

// The monic gcd of a and b (zero when both are).
UPoly ugcd(UPoly a, UPoly b, u64 p) {
  utrim(a);
  utrim(b);
  if (a.empty() || b.empty()) {
    UPoly g = a.empty() ? b : a;
    umonic(g, p);
    return g;
  }
  if (a.size() == 1 || b.size() == 1) return UPoly{1};
  const int g = polgcd64s(reinterpret_cast<long*>(a.data()), reinterpret_cast<long*>(b.data()),
                          static_cast<int>(a.size()) - 1, static_cast<int>(b.size()) - 1,
                          static_cast<long>(p));
  a.resize(static_cast<std::size_t>(g) + 1);
  return a;
}

// f / c, exact. Pre: c monic of degree >= 1 dividing f.
UPoly udiv(UPoly f, const UPoly& c, u64 p) {
  utrim(f);
  if (f.size() < c.size()) return {};
  const int df = static_cast<int>(f.size()) - 1, dc = static_cast<int>(c.size()) - 1;
  poldiv64s(reinterpret_cast<long*>(f.data()), reinterpret_cast<const long*>(c.data()), df, dc,
            static_cast<long>(p));
  return UPoly(f.begin() + dc, f.end());
}

UPoly umul(const UPoly& a, const UPoly& b, u64 p) {
  if (a.empty() || b.empty()) return {};
  UPoly c(a.size() + b.size() - 1);
  polmul64s(reinterpret_cast<const long*>(a.data()), reinterpret_cast<const long*>(b.data()),
            reinterpret_cast<long*>(c.data()), static_cast<int>(a.size()) - 1,
            static_cast<int>(b.size()) - 1, static_cast<long>(p));
  utrim(c);
  return c;
}

// A polynomial in k variables modulo p, dense in the box of radices r.
struct Box {
  std::vector<int> r;
  std::vector<u64> c;
  std::size_t rows() const { return c.size() / static_cast<std::size_t>(r.back()); }
};

// The exponents (digits) of index i.
std::vector<int> digits(const std::vector<int>& r, std::size_t i) {
  std::vector<int> e(r.size());
  for (std::size_t v = r.size(); v-- > 0;) {
    e[v] = static_cast<int>(i % static_cast<std::size_t>(r[v]));
    i /= static_cast<std::size_t>(r[v]);
  }
  return e;
}

// Index of the leading (lexicographically highest) term, or -1 for zero.
long lead(const Box& f) {
  for (std::size_t i = f.c.size(); i-- > 0;)
    if (f.c[i] != 0) return static_cast<long>(i);
  return -1;
}

UPoly row(const Box& f, std::size_t i) {
  const std::size_t ry = static_cast<std::size_t>(f.r.back());
  UPoly g(f.c.begin() + static_cast<long>(i * ry), f.c.begin() + static_cast<long>((i + 1) * ry));
  utrim(g);
  return g;
}

void set_row(Box& f, std::size_t i, const UPoly& g) {
  const std::size_t ry = static_cast<std::size_t>(f.r.back());
  std::fill(f.c.begin() + static_cast<long>(i * ry), f.c.begin() + static_cast<long>((i + 1) * ry),
            0);
  std::copy(g.begin(), g.end(), f.c.begin() + static_cast<long>(i * ry));
}

// The length of each row of f (its degree in y plus one, 0 for a zero row).
std::size_t nonzeros(const Box& f) {
  return static_cast<std::size_t>(
      f.c.size() - static_cast<std::size_t>(std::count(f.c.begin(), f.c.end(), u64{0})));
}

std::vector<int> row_lengths(const Box& f) {
  const std::size_t ry = static_cast<std::size_t>(f.r.back()), rows = f.rows();
  std::vector<int> len(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    std::size_t l = ry;
    while (l > 0 && f.c[i * ry + l - 1] == 0) --l;
    len[i] = static_cast<int>(l);
  }
  return len;
}

constexpr int kBatch = 8;  // points evaluated together: their Horner chains interleave
constexpr std::size_t kParallelBox = std::size_t{1} << 14;  // words of A and B: on the pool
constexpr std::size_t kSparseRows = 8;  // below a nonzero in 8 words, evaluation by terms

// The K boxes that evaluate() fills, shaped: f's box without y.
void shape_images(const Box& f, int K, Box* out) {
  for (int t = 0; t < K; ++t) {
    out[t].r.assign(f.r.begin(), f.r.end() - 1);
    out[t].c.resize(f.rows());
  }
}

// Rows r0 .. r1 - 1 of f at y = a[0 .. K-1] into K boxes in the other variables (shaped by
// shape_images). The K chains of each row run side by side, so that the products overlap
// instead of waiting on one another.
void evaluate(const Box& f, const std::vector<int>& len, std::size_t nonzero, const u64* a, int K,
              u64 p, Box* out, std::size_t r0, std::size_t r1) {
  const std::size_t ry = static_cast<std::size_t>(f.r.back());
  modp::Fixed A[kBatch];
  for (int t = 0; t < K; ++t) A[t] = modp::Fixed(a[t], p);
  if (nonzero * kSparseRows < f.c.size()) {
    // Mostly zeros: a table of the powers of each point, then one product per term and point.
    std::vector<modp::Fixed> pw(ry * static_cast<std::size_t>(K));
    for (int t = 0; t < K; ++t) {
      u64 x = 1;
      for (std::size_t j = 0; j < ry; ++j) {
        pw[j * static_cast<std::size_t>(K) + static_cast<std::size_t>(t)] = modp::Fixed(x, p);
        x = A[t].mul(x, p);
      }
    }
    for (std::size_t i = r0; i < r1; ++i) {
      const u64* x = f.c.data() + i * ry;
      u64 v[kBatch] = {};
      for (std::size_t j = 0; j < static_cast<std::size_t>(len[i]); ++j) {
        if (x[j] == 0) continue;
        const modp::Fixed* w = pw.data() + j * static_cast<std::size_t>(K);
        for (int t = 0; t < K; ++t) v[t] = modp::add(v[t], w[t].mul(x[j], p), p);
      }
      for (int t = 0; t < K; ++t) out[t].c[i] = v[t];
    }
    return;
  }
  for (std::size_t i = r0; i < r1; ++i) {
    const u64* x = f.c.data() + i * ry;
    u64 v[kBatch] = {};
    for (std::size_t j = static_cast<std::size_t>(len[i]); j-- > 0;)
      for (int t = 0; t < K; ++t) v[t] = modp::add(A[t].mul(v[t], p), x[j], p);
    for (int t = 0; t < K; ++t) out[t].c[i] = v[t];
  }
}

// The exponents of a box's indices in order: e holds those of index i, step() moves to i + 1
// (the last variable fastest).
struct Odometer {
  const std::vector<int>& r;
  std::vector<int> e;
  explicit Odometer(const std::vector<int>& radices) : r(radices), e(radices.size(), 0) {}
  void step() {
    for (std::size_t v = r.size(); v-- > 0;) {
      if (++e[v] < r[v]) return;
      e[v] = 0;
    }
  }
};

// For each nonzero coefficient of f, fn(index in the box of radices r, coefficient); false
// (and fn no further) when an exponent reaches its radix in r. Pre: r has f's variables.
template <class Fn>
bool scatter(const Box& f, const std::vector<int>& r, Fn fn) {
  const std::size_t k = f.r.size();
  Odometer o(f.r);
  const std::vector<int>& e = o.e;
  for (std::size_t i = 0; i < f.c.size(); ++i) {
    if (i > 0) o.step();
    if (f.c[i] == 0) continue;
    std::size_t j = 0;
    for (std::size_t v = 0; v < k; ++v) {
      if (e[v] >= r[v]) return false;
      j = j * static_cast<std::size_t>(r[v]) + static_cast<std::size_t>(e[v]);
    }
    fn(j, f.c[i]);
  }
  return true;
}

// The box cut to the degrees f has.
void trim(Box& f) {
  const std::size_t k = f.r.size();
  std::vector<int> d(k, 0);
  Odometer o(f.r);
  const std::vector<int>& e = o.e;
  bool any = false;
  for (std::size_t i = 0; i < f.c.size(); ++i) {
    if (i > 0) o.step();
    if (f.c[i] == 0) continue;
    any = true;
    for (std::size_t v = 0; v < k; ++v) d[v] = std::max(d[v], e[v]);
  }
  std::vector<int> r(k);
  for (std::size_t v = 0; v < k; ++v) r[v] = any ? d[v] + 1 : 1;
  if (r == f.r) return;
  std::size_t size = 1;
  for (int x : r) size *= static_cast<std::size_t>(x);
  std::vector<u64> c(size, 0);
  scatter(f, r, [&](std::size_t j, u64 x) { c[j] = x; });
  f.r = std::move(r);
  f.c = std::move(c);
}

int lex_compare(const std::vector<int>& a, const std::vector<int>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// g's leading monomial beside `best`, the least one seen so far (empty before the first image):
// 1 when g's is greater (g is unlucky), -1 when it is less (the images kept so far were unlucky),
// 0 when it is the same or the first. `best` becomes g's unless g's is greater.
int against_best(const Box& g, std::vector<int>& best) {
  std::vector<int> lm = digits(g.r, static_cast<std::size_t>(lead(g)));
  const int c = best.empty() ? 0 : lex_compare(lm, best);
  if (c <= 0) best = std::move(lm);
  return c;
}

// The seed of the points below the point a of y, at prime p: each image's own, so that the
// points do not depend on the order in which images are computed.
u64 point_seed(u64 p, u64 a) { return (p ^ (a * 0x9e3779b97f4a7c15ULL)) * 0xbf58476d1ce4e5b9ULL; }

class ModGcd {
 public:
  // With a pool, the top level evaluates and takes the images' gcds on it; the levels below
  // run on the thread that calls them.
  ModGcd(u64 p, SplitMix& rng, Stats& st, Pool* pool = nullptr)
      : p_(p), rng_(rng), st_(st), pool_(pool) {}

  // The monic gcd of A and B (same number of variables), or nothing when the points fail.
  std::optional<Box> gcd(Box A, Box B) {
    const std::size_t k = A.r.size();
    if (lead(A) < 0 || lead(B) < 0) {
      Box g = lead(A) < 0 ? B : A;
      if (lead(g) >= 0) monic(g);
      return g;
    }
    if (k == 1) {
      Box g;
      g.r = {1};
      g.c = ugcd(A.c, B.c, p_);
      g.r[0] = static_cast<int>(g.c.size());
      return g;
    }
    // Contents in y, taken off.
    UPoly cA = content(A), cB = content(B);
    strip(A, cA);
    strip(B, cB);
    const UPoly cG = ugcd(cA, cB, p_);
    const UPoly lA =
        row(A, static_cast<std::size_t>(lead(A)) / static_cast<std::size_t>(A.r[k - 1]));
    const UPoly lB =
        row(B, static_cast<std::size_t>(lead(B)) / static_cast<std::size_t>(B.r[k - 1]));
    const UPoly Gamma = ugcd(lA, lB, p_);
    const int dy = static_cast<int>(Gamma.size()) - 1 + std::min(ydeg(A), ydeg(B));
    // H: rows over the monomials in the other variables (box hr), each dense in y.
    std::vector<int> hr(k - 1);
    std::size_t hrows = 1;
    for (std::size_t v = 0; v + 1 < k; ++v) {
      hr[v] = std::min(A.r[v], B.r[v]);
      hrows *= static_cast<std::size_t>(hr[v]);
    }
    const std::size_t hy = static_cast<std::size_t>(dy) + 1;
    // H by columns: Ht[l * hrows + j] is the coefficient of y^l in row j, so that the rows'
    // Horner chains and updates run side by side.
    std::vector<u64> Ht(hrows * hy, 0), gx(hrows), hv(hrows);
    std::vector<long> slot_of(hrows, -1);  // the slot of each row, -1 while it is zero
    std::vector<std::size_t> rows_of(hrows);
    std::size_t nact = 0;
    UPoly W{1};  // prod (y - a_l) over the points used
    std::vector<int> best;
    const std::vector<int> lenA = row_lengths(A), lenB = row_lengths(B);
    const std::size_t nzA = nonzeros(A), nzB = nonzeros(B);
    // On the pool: as many points a round as threads, in groups of kBatch, each group's rows
    // cut into pieces; then the images' gcds, one a task. The gcds past the point that ends
    // the interpolation are wasted work, never a different result.
    const int threads = pool_ && A.c.size() + B.c.size() >= kParallelBox ? pool_->threads() : 1;
    const std::size_t per_round = static_cast<std::size_t>(std::max(kBatch, threads));
    std::vector<Box> subA(per_round), subB(per_round);
    std::vector<std::optional<Box>> gs(per_round);
    std::vector<Stats> sts(per_round);
    std::vector<u64> pts(per_round);
    int bad = 0;
    std::size_t count = 0;
    bool done = false;
    while (!done) {
      // Points where the leading coefficients survive, distinct from those used.
      const int K = static_cast<int>(std::min<std::size_t>(per_round, hy + 1 - count));
      int got = 0;
      while (got < K) {
        const u64 a = 1 + rng_.below(p_ - 1);
        bool fresh = ueval(lA, a, p_) != 0 && ueval(lB, a, p_) != 0 && ueval(W, a, p_) != 0;
        for (int t = 0; t < got; ++t) fresh = fresh && pts[static_cast<std::size_t>(t)] != a;
        if (!fresh) {
          if (++bad > kMaxBadPoints) return std::nullopt;
          continue;
        }
        pts[static_cast<std::size_t>(got++)] = a;
      }
      const int groups = (K + kBatch - 1) / kBatch;
      for (int b = 0; b < groups; ++b) {
        const int k0 = b * kBatch, kn = std::min(kBatch, K - k0);
        shape_images(A, kn, subA.data() + k0);
        shape_images(B, kn, subB.data() + k0);
      }
      // The gcd of the images at point t, by a child with its own points below.
      auto image = [&](int t, Stats& cs) {
        const std::size_t ti = static_cast<std::size_t>(t);
        SplitMix r{point_seed(p_, pts[ti])};
        ModGcd child(p_, r, cs);
        gs[ti] = child.gcd(std::move(subA[ti]), std::move(subB[ti]));
      };
      if (threads > 1) {
        const std::size_t rows = A.rows() + B.rows();
        const std::size_t pieces = std::max<std::size_t>(
            1, std::min<std::size_t>(rows / 64,
                                     static_cast<std::size_t>((threads + groups - 1) / groups)));
        pool_->run(static_cast<std::size_t>(groups) * pieces * 2, [&](std::size_t task) {
          const std::size_t side = task % 2, piece = task / 2 % pieces, b = task / 2 / pieces;
          const Box& f = side ? B : A;
          const std::size_t n = f.rows(), r0 = n * piece / pieces, r1 = n * (piece + 1) / pieces;
          const int k0 = static_cast<int>(b) * kBatch, kn = std::min(kBatch, K - k0);
          evaluate(f, side ? lenB : lenA, side ? nzB : nzA, pts.data() + k0, kn, p_,
                   (side ? subB : subA).data() + k0, r0, r1);
        });
        pool_->run(static_cast<std::size_t>(K), [&](std::size_t t) {
          sts[t] = Stats{};
          image(static_cast<int>(t), sts[t]);
        });
      } else {
        for (int b = 0; b < groups; ++b) {
          const int k0 = b * kBatch, kn = std::min(kBatch, K - k0);
          evaluate(A, lenA, nzA, pts.data() + k0, kn, p_, subA.data() + k0, 0, A.rows());
          evaluate(B, lenB, nzB, pts.data() + k0, kn, p_, subB.data() + k0, 0, B.rows());
        }
      }
      for (int t = 0; t < K && !done; ++t) {
        const u64 a = pts[static_cast<std::size_t>(t)];
        ++st_.points;
        if (threads > 1) {
          st_.points += sts[static_cast<std::size_t>(t)].points;
          st_.unlucky += sts[static_cast<std::size_t>(t)].unlucky;
        } else {
          image(t, st_);
        }
        std::optional<Box> g = std::move(gs[static_cast<std::size_t>(t)]);
        if (!g) return std::nullopt;
        const int c = against_best(*g, best);
        if (c > 0) {
          ++st_.unlucky;
          if (++bad > kMaxBadPoints) return std::nullopt;
          continue;
        }
        if (c < 0) {
          std::fill(Ht.begin(), Ht.end(), 0);
          std::fill(slot_of.begin(), slot_of.end(), -1);
          nact = 0;
          W = UPoly{1};
          count = 0;
        }
        bad = 0;
        // g scaled by Gamma(a), laid into H's rows.
        std::fill(gx.begin(), gx.end(), 0);
        const modp::Fixed G(ueval(Gamma, a, p_), p_);
        // An exponent beyond min(deg A, deg B) cannot be: the points are bad.
        if (!scatter(*g, hr, [&](std::size_t j, u64 x) { gx[j] = G.mul(x, p_); }))
          return std::nullopt;
        // Newton: H += (g - H(a)) / W(a) * W, over the rows that have been nonzero (a row zero at
        // every point so far has the interpolant 0). Active rows take slots in order, and
        // Ht[l * hrows + slot] keeps the coefficient of y^l of the row in that slot.
        const modp::Fixed winv(modular::inverse(ueval(W, a, p_), p_), p_), A1(a, p_);
        const std::size_t top = std::min(count, hy - 1);
        std::fill(hv.begin(), hv.begin() + static_cast<long>(nact), 0);
        for (std::size_t l = top + 1; l-- > 0;) {
          const u64* h = Ht.data() + l * hrows;
          for (std::size_t i = 0; i < nact; ++i) hv[i] = modp::add(A1.mul(hv[i], p_), h[i], p_);
        }
        bool changed = false;
        for (std::size_t i = 0; i < nact; ++i) {
          hv[i] = winv.mul(modp::sub(gx[rows_of[i]], hv[i], p_), p_);
          changed |= hv[i] != 0;
        }
        for (std::size_t r = 0; r < hrows; ++r)
          if (gx[r] != 0 && slot_of[r] < 0) {
            slot_of[r] = static_cast<long>(nact);
            rows_of[nact] = r;
            hv[nact++] = winv.mul(gx[r], p_);
            changed = true;
          }
        if (!changed && count > 0) {
          done = true;
          break;
        }
        for (std::size_t l = 0; l < W.size() && l < hy; ++l) {
          u64* h = Ht.data() + l * hrows;
          const modp::Fixed w(W[l], p_);
          for (std::size_t i = 0; i < nact; ++i) h[i] = modp::add(h[i], w.mul(hv[i], p_), p_);
        }
        // W *= (y - a).
        W.push_back(0);
        for (std::size_t l = W.size() - 1; l > 0; --l)
          W[l] = modp::sub(W[l - 1], A1.mul(W[l], p_), p_);
        W[0] = modp::neg(A1.mul(W[0], p_), p_);
        if (++count >= hy) done = true;
      }
    }
    std::vector<u64> H(hrows * hy, 0);
    for (std::size_t l = 0; l < hy; ++l)
      for (std::size_t i = 0; i < nact; ++i) H[rows_of[i] * hy + l] = Ht[l * hrows + i];
    // pp_y(H) * cG, monic.
    Box R;
    R.r = hr;
    R.r.push_back(static_cast<int>(hy));
    R.c = std::move(H);
    UPoly cH = content(R);
    strip(R, cH);
    if (cG.size() > 1) {
      std::vector<UPoly> rows(R.rows());
      std::size_t ny = 1;
      for (std::size_t j = 0; j < rows.size(); ++j) {
        rows[j] = umul(row(R, j), cG, p_);
        ny = std::max(ny, rows[j].size());
      }
      R.r.back() = static_cast<int>(ny);
      R.c.assign(rows.size() * ny, 0);
      for (std::size_t j = 0; j < rows.size(); ++j) set_row(R, j, rows[j]);
    }
    monic(R);
    trim(R);
    return R;
  }

 private:
  void monic(Box& f) {
    const long l = lead(f);
    const u64 c = f.c[static_cast<std::size_t>(l)];
    if (c == 1) return;
    const modp::Fixed inv(modular::inverse(c, p_), p_);
    for (u64& x : f.c) x = inv.mul(x, p_);
  }
  UPoly content(const Box& f) {
    UPoly c;
    for (std::size_t i = 0; i < f.rows(); ++i) {
      UPoly g = row(f, i);
      if (g.empty()) continue;
      c = c.empty() ? (umonic(g, p_), g) : ugcd(c, g, p_);
      if (c.size() == 1) break;
    }
    return c;
  }
  void strip(Box& f, const UPoly& c) {
    if (c.size() <= 1) return;
    for (std::size_t i = 0; i < f.rows(); ++i) {
      UPoly g = row(f, i);
      if (!g.empty()) set_row(f, i, udiv(g, c, p_));
    }
  }
  int ydeg(const Box& f) {
    int d = 0;
    for (std::size_t i = 0; i < f.rows(); ++i)
      d = std::max(d, static_cast<int>(row(f, i).size()) - 1);
    return d;
  }

  u64 p_;
  SplitMix& rng_;
  Stats& st_;
  Pool* pool_;
};

std::size_t bits(const mpz_class& c) { return mpz_sizeinbase(c.get_mpz_t(), 2); }

}  // namespace

double box_size(const MPoly& A, const MPoly& B, int* active) {
  const auto da = degrees(A), db = degrees(B);
  double s = 1;
  int k = 0;
  for (std::size_t v = 0; v < da.size(); ++v) {
    const Exp d = std::max(da[v], db[v]);
    if (d == 0) continue;
    ++k;
    s *= static_cast<double>(d) + 1;
  }
  if (active) *active = k;
  return s;
}

std::optional<Result> gcd(const MPoly& A, const MPoly& B, std::uint64_t seed, Stats& st,
                          Pool* pool) {
  const std::size_t n = A.vars.size();
  const auto da = degrees(A), db = degrees(B);
  std::vector<std::size_t> act;
  for (std::size_t v = 0; v < n; ++v)
    if (std::max(da[v], db[v]) > 0) act.push_back(v);
  const std::size_t k = act.size();
  if (k == 0) return std::nullopt;
  SplitMix rng{seed * 0x9e3779b97f4a7c15ULL + 11};
  mpz_class gamma, c;
  mpz_gcd(gamma.get_mpz_t(), A.coefs[0].get_mpz_t(), B.coefs[0].get_mpz_t());
  const mpz_class ca = integer_content(A), cb = integer_content(B);
  mpz_gcd(c.get_mpz_t(), ca.get_mpz_t(), cb.get_mpz_t());
  // H's terms keyed in the radices min(deg A, deg B) + 1 over the active variables.
  std::vector<u64> hr(k), hw(k);
  std::vector<int> hri(k);
  {
    u64 w = 1;
    for (std::size_t i = k; i-- > 0;) {
      hr[i] = u64{std::min(da[act[i]], db[act[i]])} + 1;
      hri[i] = static_cast<int>(hr[i]);
      hw[i] = w;
      w *= hr[i];
    }
  }
  auto to_box = [&](const MPoly& f, const std::vector<Exp>& d, u64 p) {
    Box b;
    b.r.resize(std::max<std::size_t>(k, 1));
    std::size_t size = 1;
    for (std::size_t i = 0; i < k; ++i) {
      b.r[i] = static_cast<int>(d[act[i]]) + 1;
      size *= static_cast<std::size_t>(b.r[i]);
    }
    if (k == 0) b.r[0] = 1;
    b.c.assign(size, 0);
    for (std::size_t t = 0; t < f.size(); ++t) {
      std::size_t j = 0;
      for (std::size_t i = 0; i < k; ++i)
        j = j * static_cast<std::size_t>(b.r[i]) + f.exp(t)[act[i]];
      b.c[j] = modular::residue(f.coefs[t], p);
    }
    return b;
  };
  // Cap: H's coefficients are at most |gamma| |G|_inf <= |gamma| 2^(sum deg) ||A||_2 (Mahler's
  // measure), ||A||_2 <= sqrt(#A) |A|_inf; a product of primes past twice that with no
  // certificate means the images are wrong, and more primes cannot help.
  std::size_t dsum = 0, amax = 0, tb = 1;
  for (std::size_t v : act) dsum += std::min(da[v], db[v]);
  for (const MPoly* f : {&A, &B})
    for (const mpz_class& x : f->coefs) amax = std::max(amax, bits(x));
  while ((std::size_t{1} << tb) <= std::max(A.size(), B.size())) ++tb;
  const std::size_t cap = bits(gamma) + dsum + amax + tb + 64;

  modular::Primes primes;
  std::vector<u64> support;
  std::vector<mpz_class> values;
  std::vector<int> best;
  mpz_class M = 1;
  int failures = 0, since_change = 0;
  // On the pool, a round takes as many primes as H looks to need, its images one a task (or,
  // for one prime, with the points on the pool), then joins them in the order of the primes:
  // a prime past the one whose certificate succeeds is wasted work, never a different result.
  // H = (gamma / lc G) G is about gamma times the size of A's coefficients beside its leading
  // one, plus the 20 bits that settle it.
  const int threads = pool ? pool->threads() : 1;
  auto spread = [](const MPoly& f) {  // bits of f's largest coefficient past its leading one's
    std::size_t m = 0;
    for (const mpz_class& x : f.coefs) m = std::max(m, bits(x));
    return m - std::min(m, bits(f.coefs[0]));
  };
  const std::size_t want_bits = bits(gamma) + 24 + std::min(spread(A), spread(B));
  std::size_t joined = 0;  // primes drawn and computed so far
  for (;;) {
    std::size_t batch = 1;
    if (threads > 1)
      batch = std::min<std::size_t>(static_cast<std::size_t>(threads),
                                    joined == 0 ? (want_bits + 61) / 62 : joined);
    std::vector<u64> ps;
    while (ps.size() < std::max<std::size_t>(batch, 1)) {
      const u64 p = primes.next();
      if (modular::residue(A.coefs[0], p) != 0 && modular::residue(B.coefs[0], p) != 0)
        ps.push_back(p);
    }
    joined += ps.size();
    auto t0 = Clock::now();
    std::vector<std::optional<Box>> imgs(ps.size());
    std::vector<Stats> sts(ps.size());
    std::vector<u64> seeds(ps.size());
    for (u64& x : seeds) x = rng.next();
    auto image = [&](std::size_t i, Pool* inner) {
      SplitMix r{seeds[i]};
      ModGcd mg(ps[i], r, sts[i], inner);
      imgs[i] = mg.gcd(to_box(A, da, ps[i]), to_box(B, db, ps[i]));
    };
    if (ps.size() > 1)
      pool->run(ps.size(), [&](std::size_t i) { image(i, nullptr); });
    else
      image(0, pool);
    st.ms_images += ms_since(t0);
    for (const Stats& s : sts) {
      st.points += s.points;
      st.unlucky += s.unlucky;
    }
    for (std::size_t i = 0; i < ps.size(); ++i) {
      const u64 p = ps[i];
      std::optional<Box> g = std::move(imgs[i]);
      if (!g) {
        if (++failures > kMaxFailures) return std::nullopt;
        continue;
      }
      const int cmp = against_best(*g, best);
      if (cmp > 0) {
        ++st.unlucky;
        if (++failures > kMaxFailures) return std::nullopt;
        continue;
      }
      if (cmp < 0) {
        st.unlucky += st.primes;  // every prime joined so far was unlucky
        st.primes = 0;
        support.clear();
        values.clear();
        M = 1;
      }
      ++st.primes;
      t0 = Clock::now();
      // H_p = gamma * g, merged into the support (keys descending).
      const modp::Fixed gm(modular::residue(gamma, p), p);
      std::vector<std::pair<u64, u64>> terms;  // (key, residue), descending keys
      scatter(*g, hri, [&](std::size_t j, u64 x) { terms.push_back({j, gm.mul(x, p)}); });
      std::sort(terms.begin(), terms.end(),
                [](const auto& x, const auto& y) { return x.first > y.first; });
      const u64 minv = modular::inverse(modular::residue(M, p), p);
      const mpz_class Mp = M * static_cast<unsigned long>(p), half = Mp / 2;
      bool changed = false;
      {
        std::vector<u64> sup;
        std::vector<mpz_class> val;
        std::size_t i = 0, j = 0;
        while (i < terms.size() || j < support.size()) {
          if (j < support.size() && (i >= terms.size() || support[j] > terms[i].first)) {
            changed |= modular::crt_step(values[j], 0, p, M, minv, Mp, half);
            sup.push_back(support[j]);
            val.push_back(std::move(values[j]));
            ++j;
          } else if (j < support.size() && support[j] == terms[i].first) {
            changed |= modular::crt_step(values[j], terms[i].second, p, M, minv, Mp, half);
            sup.push_back(support[j]);
            val.push_back(std::move(values[j]));
            ++i;
            ++j;
          } else {
            mpz_class h = 0;
            changed |= modular::crt_step(h, terms[i].second, p, M, minv, Mp, half);
            sup.push_back(terms[i].first);
            val.push_back(std::move(h));
            ++i;
          }
        }
        support = std::move(sup);
        values = std::move(val);
      }
      M = Mp;
      st.ms_crt += ms_since(t0);
      since_change = changed ? 0 : since_change + 1;
      bool settled = true;
      const std::size_t room = bits(M);
      for (const mpz_class& x : values)
        if (bits(x) + 20 > room) {
          settled = false;
          break;
        }
      if (since_change > 0 || settled) {
        t0 = Clock::now();
        // G = c * pp(H), positive leading coefficient.
        mpz_class h = 0;
        for (const mpz_class& x : values) {
          mpz_gcd(h.get_mpz_t(), h.get_mpz_t(), x.get_mpz_t());
          if (h == 1) break;
        }
        const bool one = h == 1 && c == 1;
        Result R;
        R.G.vars = A.vars;
        std::vector<Exp> e(n, 0);
        for (std::size_t j = 0; j < support.size(); ++j) {
          if (values[j] == 0) continue;
          u64 key = support[j];
          for (std::size_t v = 0; v < k; ++v) {
            e[act[v]] = static_cast<Exp>(key / hw[v]);
            key %= hw[v];
          }
          if (one) {
            R.G.push(e.data(), values[j]);
            continue;
          }
          mpz_class x;
          mpz_divexact(x.get_mpz_t(), values[j].get_mpz_t(), h.get_mpz_t());
          R.G.push(e.data(), x * c);
        }
        make_leading_positive(R.G);
        const modcheck::Result r = modcheck::cofactors(A, B, R.G, R.abar, R.bbar, pool);
        st.ms_check += ms_since(t0);
        if (r == modcheck::Result::kDivides) return R;
        // Too sparse for the packed check: the heap division over Z, which costs about what the
        // product of G and the quotient does.
        if (r == modcheck::Result::kUnfit && divide_exact(A, R.G, R.abar) &&
            divide_exact(B, R.G, R.bbar))
          return R;
        // A prime that changed nothing and a failed certificate: every prime so far unlucky in
        // the same way, or a false early stop; further primes find a lower image or give up.
        if (since_change > 0 && ++failures > kMaxFailures) return std::nullopt;
      }
      if (bits(M) > cap) return std::nullopt;
    }
  }
}

}  // namespace gcd6::mpoly::dense
