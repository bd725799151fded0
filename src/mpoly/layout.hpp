// The host objects of one gcd: A, B and Gamma laid out once as DAG_POLYs (in the host's layout,
// which the engine builds itself: mpoly/dag_builder.hpp), their coefficients rewritten for each
// prime, and read back one image at a time.
//
// The layout order puts the terms of each object in ascending order of (degree in x, degree in
// y), so that one pass of the readers gives an image dense in the two main variables. Each
// polynomial is cut into a few objects of consecutive terms, so that the readers run on several
// threads at once. The engine reads its own objects: read_support gives what the toolkit's
// getsupport64s gives (the term values at a point, grouped by degree in x) without its line on
// standard output, and the univariate images evaldeg64s would give from it; the objects are well
// formed by construction, and no reader that could stop the process on memory is called.
#pragma once

#include <gcd6.h>
#include <gmp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mpoly/dag_builder.hpp"
#include "mpoly/engine_base.hpp"
#include "mpoly/modp.hpp"
#include "mpoly/mpoly.hpp"
#include "mpoly/pool.hpp"
#include "mpoly/terms.hpp"

namespace gcd6::mpoly::detail {

// A, B and Gamma laid out once for one prime, each as a few DAG_POLYs of consecutive terms
// (so that the readers can run on several threads at once).
class HostSet {
 public:
  struct Part {
    UINT64 obj;
    std::size_t lo, hi;  // its terms in the layout order
  };
  // Term k of polynomial q is term order[q][k] of polys[q], with the packed monomial
  // packed[q][k]; small[q][k] is its coefficient when every coefficient of polys[q] fits a word
  // (small[q] is empty otherwise).
  // The objects are laid out once; reduce(p) writes the coefficients for each prime in place.
  // With `terms`, no DAG_POLY is laid out (packed is not read): the terms stay as term arrays
  // (mpoly/terms.hpp) and the coefficients of each prime go to coefs(q).
  HostSet(const std::vector<const MPoly*>& polys, const std::vector<std::vector<UINT64>>& packed,
          const std::vector<std::vector<std::size_t>>& order, std::vector<std::vector<long>> small,
          Pool& pool, bool terms = false)
      : polys_(polys), terms_(terms), small_(std::move(small)) {
    const std::size_t n = polys[0]->vars.size();
    std::vector<UINT64> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(dag_.variable());
    seq_ = dag_.sequence(v);
    parts_.resize(polys.size());
    std::vector<std::pair<std::size_t, std::size_t>> jobs;  // (polynomial, part)
    for (std::size_t q = 0; q < polys.size(); ++q) {
      const std::size_t t = polys[q]->size();
      const std::size_t np = std::max<std::size_t>(
          1, std::min<std::size_t>(static_cast<std::size_t>(pool.threads()), t / 16384));
      for (std::size_t c = 0; c < np; ++c) {
        parts_[q].push_back({0, t * c / np, t * (c + 1) / np});
        jobs.push_back({q, c});
      }
    }
    // Wider coefficients: their limbs in the layout order, one block per polynomial.
    wide_.resize(polys.size());
    for (std::size_t q = 0; q < polys.size(); ++q) {
      if (!small_[q].empty() || polys[q]->size() == 0) continue;
      const std::size_t t = polys[q]->size();
      Wide& wd = wide_[q];
      wd.at.assign(t + 1, 0);
      wd.neg.assign(t, 0);
      const std::size_t slice = 16384, slices = (t + slice - 1) / slice;
      pool.run(slices, [&](std::size_t c) {
        for (std::size_t k = c * slice; k < std::min(t, (c + 1) * slice); ++k)
          wd.at[k + 1] = mpz_size(polys[q]->coefs[order[q][k]].get_mpz_t());
      });
      for (std::size_t k = 0; k < t; ++k) wd.at[k + 1] += wd.at[k];
      wd.limbs.resize(wd.at[t]);
      pool.run(slices, [&](std::size_t c) {
        for (std::size_t k = c * slice; k < std::min(t, (c + 1) * slice); ++k) {
          const mpz_srcptr z = polys[q]->coefs[order[q][k]].get_mpz_t();
          for (std::size_t i = 0; i < wd.at[k + 1] - wd.at[k]; ++i)
            wd.limbs[wd.at[k] + i] = mpz_getlimbn(z, static_cast<mp_size_t>(i));
          wd.neg[k] = mpz_sgn(z) < 0;
        }
      });
    }
    if (terms_) {
      cols_.resize(polys.size());
      coef_.resize(polys.size());
      for (std::size_t q = 0; q < polys.size(); ++q) {
        cols_[q] = TermColumns(*polys[q], order[q], pool);
        coef_[q].assign(polys[q]->size(), 0);
      }
      return;
    }
    // Each DAG_POLY is written in place: the variables, then (packed monomial, coefficient) per
    // term (the coefficients for each prime by reduce).
    for (const auto& [q, c] : jobs) {
      Part& pt = parts_[q][c];
      pt.obj = dag_.blank_object(stub::kDagPoly, 1 + 2 * (pt.hi - pt.lo));
    }
    pool.run(jobs.size(), [&](std::size_t j) {
      const auto [q, c] = jobs[j];
      const Part& pt = parts_[q][c];
      UINT64* w = dag_.mut(pt.obj) + 1;
      w[0] = seq_;
      const UINT64* m = packed[q].data();
      for (std::size_t k = pt.lo; k < pt.hi; ++k) {
        w[1 + 2 * (k - pt.lo)] = m[k];
        w[2 + 2 * (k - pt.lo)] = stub::imm(0);
      }
    });
  }
  // Coefficients reduced into the symmetric range of p.
  void reduce(u64 p, Pool& pool) {
    const long half = static_cast<long>((p - 1) / 2), lp = static_cast<long>(p);
    // Products by 2^(64 i) mod p, for the limbs of the wide coefficients.
    std::size_t most = 0;
    for (const Wide& wd : wide_)
      for (std::size_t k = 0; k + 1 < wd.at.size(); ++k)
        most = std::max(most, wd.at[k + 1] - wd.at[k]);
    std::vector<modp::Fixed> radix(most);
    const u64 base = static_cast<u64>((static_cast<u128>(1) << 64) % p);
    for (std::size_t i = 0; i < most; ++i)
      radix[i] = modp::Fixed(i == 0 ? 1 : modp::mul(radix[i - 1].w, base, p), p);
    std::vector<std::pair<std::size_t, std::size_t>> jobs;
    for (std::size_t q = 0; q < parts_.size(); ++q)
      for (std::size_t c = 0; c < parts_[q].size(); ++c) jobs.push_back({q, c});
    pool.run(jobs.size(), [&](std::size_t j) {
      const auto [q, c] = jobs[j];
      const Part& pt = parts_[q][c];
      UINT64* w = terms_ ? nullptr : dag_.mut(pt.obj);
      long* cf = terms_ ? coef_[q].data() : nullptr;
      const bool small = !small_[q].empty();
      for (std::size_t k = pt.lo; k < pt.hi; ++k) {
        long r;
        if (small) {
          r = small_[q][k];
          if (r > half || r < -half) {
            r %= lp;
            if (r > half) r -= lp;
            if (r < -half) r += lp;
          }
        } else {
          const Wide& wd = wide_[q];
          u64 m = 0;
          for (std::size_t i = wd.at[k]; i < wd.at[k + 1]; ++i)
            m = modp::add(m, radix[i - wd.at[k]].mul(wd.limbs[i], p), p);
          if (wd.neg[k] && m) m = p - m;
          r = static_cast<long>(m);
          if (r > half) r -= lp;
        }
        if (cf)
          cf[k] = r;
        else
          w[3 + 2 * (k - pt.lo)] = stub::imm(r);
      }
    });
  }
  const std::vector<Part>& parts(std::size_t q) const { return parts_[q]; }
  // Read as term arrays (no DAG_POLY): the columns of polynomial q and its coefficients at the
  // current prime, in the layout order.
  bool terms() const { return terms_; }
  const TermColumns& columns(std::size_t q) const { return cols_[q]; }
  const long* coefs(std::size_t q) const { return coef_[q].data(); }

 private:
  std::vector<const MPoly*> polys_;
  bool terms_ = false;
  std::vector<TermColumns> cols_;
  std::vector<std::vector<long>> coef_;
  stub::Dag dag_;
  UINT64 seq_ = 0;
  std::vector<std::vector<Part>> parts_;
  std::vector<std::vector<long>> small_;  // per polynomial, empty when a coefficient is wider
  struct Wide {
    std::vector<mp_limb_t> limbs;  // |coefficient k| at limbs[at[k] .. at[k+1])
    std::vector<std::size_t> at;
    std::vector<char> neg;
  };
  std::vector<Wide> wide_;  // per polynomial whose small_ is empty
};

// One host polynomial read through read_support: the value of each term (coefficient times its
// monomial without x and y, at the current power of the point), the ratio that advances it by
// one power, and the counts of terms of each degree in x and y. Evaluations run part by part.
struct Image {
  int dx = 0, dy = 0;    // degrees in x and y; the sums are (dx+1)(dy+1), x-major
  std::vector<int> cnt;  // terms per (degree in x, degree in y)
  std::vector<long> X, Y;
  struct Chunk {
    std::size_t lo, hi;
    std::vector<int> cnt;
  };
  std::vector<Chunk> chunks;

  // Each part of the host object holds its terms in ascending order of (degree in x, degree in
  // y), fine[g] of them in all in group g = (degree in x) * (dy + 1) + (degree in y);
  // read_support keeps that order (it groups by x stably), and the point has y = 1, so
  // evaladd64s over the groups gives the image as a dense polynomial in x and y.
  void init(const HostSet& hs, std::size_t q, int n, int x, int d, int e,
            const std::vector<int>& fine, const u64* first, const u64* ratio, bool same, u64 p,
            Pool& pool);
};

// The terms 0..nterms-1 of the DAG_POLY A grouped by their degree in variable x (1-based) in a
// stable counting sort: E = the coefficients, M = the monomials without x at alpha (alpha[j] the
// value of variable j + 1), mod p; T[d] = the number of terms of degree d, d = 0..dx. Pre: A is
// one of the engine's objects (immediate coefficients, n <= 32 variables, every degree in x at
// most dx).
void read_support(const UINT64* A, int nterms, const UINT64* alpha, int n, int x, int dx, int* T,
                  long* E, long* M, u64 p);

// The univariate image at alpha (every variable but x), from each part's support, summed;
// returns its degree (-1 for zero).
int image_at(const HostSet& hs, std::size_t q, std::vector<long>& out, int dx,
             const std::vector<UINT64>& alpha, int n, int var, u64 p, Pool& pool);

}  // namespace gcd6::mpoly::detail
