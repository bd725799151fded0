// Reading the engine's host objects: the support of one object at a point (what the toolkit's
// getsupport64s gives, without its line on standard output or its stops), the images a probe
// starts from, and the univariate images that estimate degrees (what evaldeg64s gives); and the
// check that an input fits the host's packed monomial at all.
#include "mpoly/layout.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "mpoly/engine.hpp"
#include "mpoly/tuning_threads.hpp"

namespace gcd6::mpoly {

namespace detail {

void read_support(const UINT64* A, int nterms, const UINT64* alpha, int n, int x, int dx, int* T,
                  long* E, long* M, u64 p) {
  const int w = stub::pack_width(n);
  const u64 mask = (u64{1} << w) - 1;  // w <= 32 for n >= 1
  const UINT64* t = A + 2;
  const std::size_t nt = nterms > 0 ? static_cast<std::size_t>(nterms) : 0;
  const std::size_t nv = static_cast<std::size_t>(n);
  // Power tables up to the largest exponent of each variable (none for x).
  std::vector<u64> top(nv, 0);
  for (std::size_t i = 0; i < nt; ++i)
    for (std::size_t v = 0; v < nv; ++v)
      top[v] = std::max(top[v], (t[2 * i] >> ((nv - 1 - v) * static_cast<std::size_t>(w))) & mask);
  const recip_t R = recip1(p);
  std::vector<std::vector<u64>> pw(nv);
  for (std::size_t v = 0; v < nv; ++v) {
    if (static_cast<int>(v) + 1 == x) continue;
    pw[v].resize(top[v] + 1);
    pw[v][0] = 1;
    const u64 a = alpha[v] % p;
    for (u64 e = 1; e <= top[v]; ++e) pw[v][e] = mulrec64(pw[v][e - 1], a, R);
  }
  const std::size_t xs = static_cast<std::size_t>(x - 1);
  const std::size_t xshift = (nv - 1 - xs) * static_cast<std::size_t>(w);
  std::vector<long> start(static_cast<std::size_t>(dx) + 1, 0);
  for (int d = 0; d <= dx; ++d) T[d] = 0;
  for (std::size_t i = 0; i < nt; ++i) ++T[(t[2 * i] >> xshift) & mask];
  for (int d = 0; d < dx; ++d)
    start[static_cast<std::size_t>(d) + 1] = start[static_cast<std::size_t>(d)] + T[d];
  for (std::size_t i = 0; i < nt; ++i) {
    const u64 m = t[2 * i];
    u64 acc = 1;
    for (std::size_t v = 0; v < nv; ++v) {
      if (v == xs) continue;
      const u64 e = (m >> ((nv - 1 - v) * static_cast<std::size_t>(w))) & mask;
      if (e) acc = mulrec64(acc, pw[v][e], R);
    }
    const long pos = start[(m >> xshift) & mask]++;
    E[pos] = stub::imm_value(t[2 * i + 1]);
    M[pos] = static_cast<long>(acc);
  }
}

void Image::init(const HostSet& hs, std::size_t q, int n, int x, int d, int e,
                 const std::vector<int>& fine, const u64* first, const u64* ratio, bool same, u64 p,
                 Pool& pool) {
  const std::vector<HostSet::Part>& parts = hs.parts(q);
  std::vector<char> skip(static_cast<std::size_t>(n), 0);
  skip[static_cast<std::size_t>(x)] = 1;
  dx = d;
  dy = e;
  cnt = fine;
  const std::size_t t = parts.empty() ? 0 : parts.back().hi;
  X.assign(t + 1, 0);
  Y.assign(t + 1, 0);
  std::vector<std::size_t> start(cnt.size() + 1, 0);
  for (std::size_t g = 0; g < cnt.size(); ++g)
    start[g + 1] = start[g] + static_cast<std::size_t>(cnt[g]);
  std::vector<std::vector<Chunk>> per(parts.size());
  pool.run(parts.size(), [&](std::size_t c) {
    const HostSet::Part& pt = parts[c];
    const int nt = static_cast<int>(pt.hi - pt.lo);
    std::vector<long> E(static_cast<std::size_t>(nt) + 1), M;
    if (!same) M.assign(static_cast<std::size_t>(nt) + 1, 0);
    if (hs.terms()) {
      // Term arrays: already in the layout order, so grouped by degree in x as read_support
      // leaves them.
      const TermColumns& tc = hs.columns(q);
      tc.monomials(pt.lo, pt.hi, ratio, skip, p, Y.data() + pt.lo);
      if (!same) tc.monomials(pt.lo, pt.hi, first, skip, p, M.data());
      std::copy(hs.coefs(q) + pt.lo, hs.coefs(q) + pt.hi, E.begin());
    } else {
      const UINT64* obj = stub::ptr(pt.obj);
      std::vector<int> byx(static_cast<std::size_t>(dx) + 1, 0);
      read_support(obj, nt, ratio, n, x + 1, dx, byx.data(), E.data(), Y.data() + pt.lo, p);
      if (!same) read_support(obj, nt, first, n, x + 1, dx, byx.data(), E.data(), M.data(), p);
    }
    const recip_t R = recip1(p);
    for (int i = 0; i < nt; ++i) {
      const long ei = E[static_cast<std::size_t>(i)];
      const u64 cf = static_cast<u64>(ei < 0 ? ei + static_cast<long>(p) : ei);
      const u64 m = static_cast<u64>(same ? Y[pt.lo + static_cast<std::size_t>(i)]
                                          : M[static_cast<std::size_t>(i)]);
      X[pt.lo + static_cast<std::size_t>(i)] = static_cast<long>(mulrec64(cf, m, R));
    }
    // A few chunks per part, so that the threads share the work evenly.
    const std::size_t nc =
        std::max<std::size_t>(1, std::min<std::size_t>(4, (pt.hi - pt.lo) / (4 * kBlock)));
    for (std::size_t j = 0; j < nc; ++j) {
      const std::size_t len = pt.hi - pt.lo;
      Chunk ch{pt.lo + len * j / nc, pt.lo + len * (j + 1) / nc, std::vector<int>(cnt.size(), 0)};
      for (std::size_t g = 0; g < cnt.size(); ++g) {
        const std::size_t a = std::max(ch.lo, start[g]), b = std::min(ch.hi, start[g + 1]);
        ch.cnt[g] = b > a ? static_cast<int>(b - a) : 0;
      }
      per[c].push_back(std::move(ch));
    }
  });
  chunks.clear();
  for (auto& v : per)
    for (Chunk& ch : v) chunks.push_back(std::move(ch));
}

int image_at(const HostSet& hs, std::size_t q, std::vector<long>& out, int dx,
             const std::vector<UINT64>& alpha, int n, int var, u64 p, Pool& pool) {
  const std::vector<HostSet::Part>& parts = hs.parts(q);
  std::fill(out.begin(), out.end(), 0);
  std::vector<std::vector<long>> part(parts.size(), std::vector<long>(out.size()));
  // Each part's terms at alpha (every variable but var), summed by their degree in var: what
  // evaldeg64s gives, by the engine's own reader.
  pool.run(parts.size(), [&](std::size_t c) {
    if (hs.terms()) {
      add_image(hs.columns(q), hs.coefs(q), parts[c].lo, parts[c].hi, var, alpha.data(), p,
                part[c].data());
      return;
    }
    const UINT64* t = stub::ptr(parts[c].obj) + 2;
    const std::size_t nt = parts[c].hi - parts[c].lo, nv = static_cast<std::size_t>(n);
    const int w = stub::pack_width(n);
    const u64 mask = (u64{1} << w) - 1;
    std::vector<u64> top(nv, 0);
    for (std::size_t i = 0; i < nt; ++i)
      for (std::size_t v = 0; v < nv; ++v)
        top[v] =
            std::max(top[v], (t[2 * i] >> ((nv - 1 - v) * static_cast<std::size_t>(w))) & mask);
    const recip_t R = recip1(p);
    std::vector<std::vector<u64>> pw(nv);
    for (std::size_t v = 0; v < nv; ++v) {
      if (static_cast<int>(v) == var) continue;
      pw[v].resize(top[v] + 1);
      pw[v][0] = 1;
      for (u64 e = 1; e <= top[v]; ++e) pw[v][e] = mulrec64(pw[v][e - 1], alpha[v] % p, R);
    }
    const std::size_t xshift =
        (nv - 1 - static_cast<std::size_t>(var)) * static_cast<std::size_t>(w);
    const long lp = static_cast<long>(p);
    for (std::size_t i = 0; i < nt; ++i) {
      const u64 m = t[2 * i];
      long e = stub::imm_value(t[2 * i + 1]) % lp;
      if (e < 0) e += lp;
      u64 acc = static_cast<u64>(e);
      for (std::size_t v = 0; v < nv; ++v) {
        if (static_cast<int>(v) == var) continue;
        const u64 ev = (m >> ((nv - 1 - v) * static_cast<std::size_t>(w))) & mask;
        if (ev) acc = mulrec64(acc, pw[v][ev], R);
      }
      long& o = part[c][(m >> xshift) & mask];
      o = add64s(o, static_cast<long>(acc), lp);
    }
  });
  for (const auto& pc : part)
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = add64s(out[i], pc[i], static_cast<long>(p));
  int d = dx;
  while (d >= 0 && out[static_cast<std::size_t>(d)] == 0) --d;
  return d;
}

void Engine::lay_out(Problem& P, int depth) {
  const int x = P.x, n = P.n;
  Timer t(*this, kStageLayout, depth);
  // DAG_POLYs where they hold A, B and Gamma (Gamma's terms divide A's leading coefficient, so
  // A and B decide); term arrays elsewhere.
  const bool terms = opt_.reader == GcdOptions::Reader::kTerms || !fits_dag(*P.A, *P.B);
  if (depth == 0) st_.terms = terms;
  // Each host object holds its terms in ascending order of (degree in x, degree in y), y's
  // degree with those of the variables graded with it.
  const int dys[3] = {P.ya, P.yb, P.yg};
  std::vector<std::vector<long>> small;  // per polynomial: its coefficients in the layout order
  int q = 0;
  for (const MPoly* f : {P.A, P.B, P.Gamma}) {
    const std::size_t ny = static_cast<std::size_t>(dys[q]) + 1;
    auto group = [&](std::size_t k) {
      return static_cast<std::size_t>(f->exp(k)[x]) * ny + P.second(f->exp(k));
    };
    const std::size_t groups =
        static_cast<std::size_t>(q == 2 ? 1 : (q == 0 ? P.da : P.db) + 1) * ny;
    // A stable counting sort by group, in slices of consecutive terms on the pool: each slice
    // counts its groups, then places its terms (read in order) after those of the slices
    // before it.
    const std::size_t t = f->size(),
                      slices = std::max<std::size_t>(
                          1, std::min<std::size_t>(static_cast<std::size_t>(pool_.threads()) * 2,
                                                   t / 32768));
    std::vector<std::vector<std::size_t>> at(slices, std::vector<std::size_t>(groups, 0));
    auto lo = [&](std::size_t c) { return t * c / slices; };
    run(slices, t * static_cast<std::size_t>(n), [&](std::size_t c) {
      for (std::size_t k = lo(c); k < lo(c + 1); ++k) ++at[c][group(k)];
    });
    std::vector<int> fine(groups, 0);
    for (std::size_t g = 0, pos = 0; g < groups; ++g)
      for (std::size_t c = 0; c < slices; ++c) {
        const std::size_t m = at[c][g];
        fine[g] += static_cast<int>(m);
        at[c][g] = pos;
        pos += m;
      }
    std::vector<std::size_t> order(t);
    std::vector<UINT64> words(terms ? 0 : t);
    std::vector<long> coefs(t);
    std::vector<char> fits(slices, 1);  // every coefficient of the slice fits a word
    // The packed monomial: exponent of variable v in field n-1-v (w bits each), the total
    // degree above them (fits_dag has checked that each fits).
    const int w = stub::pack_width(n);
    run(slices, t * static_cast<std::size_t>(n), [&](std::size_t c) {
      std::vector<std::size_t>& next = at[c];
      for (std::size_t k = lo(c); k < lo(c + 1); ++k) {
        const std::size_t pos = next[group(k)]++;
        order[pos] = k;
        // The coefficient as a word, when it fits one (|c| < 2^63, or -2^63).
        const mpz_srcptr z = f->coefs[k].get_mpz_t();
        const mp_limb_t d = z->_mp_size == 0 ? 0 : z->_mp_d[0];
        if ((z->_mp_size == 1 && d >> 63 == 0) || z->_mp_size == 0)
          coefs[pos] = static_cast<long>(d);
        else if (z->_mp_size == -1 && d <= mp_limb_t{1} << 63)
          coefs[pos] = static_cast<long>(-d);
        else
          fits[c] = 0;
        if (terms) continue;
        const Exp* e = f->exp(k);
        UINT64 m = 0, total = 0;
        for (int v = 0; v < n; ++v) {
          m = m << w | e[v];
          total += e[v];
        }
        words[pos] = n == 0 ? 0 : m | total << (n * w);
      }
    });
    if (!std::all_of(fits.begin(), fits.end(), [](char a) { return a != 0; }))
      std::vector<long>().swap(coefs);  // some coefficient is wider: read by limbs
    P.packed.push_back(std::move(words));
    P.order.push_back(std::move(order));
    P.fine.push_back(std::move(fine));
    small.push_back(std::move(coefs));
    ++q;
  }
  P.hosts = std::make_unique<HostSet>(std::vector<const MPoly*>{P.A, P.B, P.Gamma}, P.packed,
                                      P.order, std::move(small), pool_, terms);
}

}  // namespace detail

bool fits_dag(const MPoly& a, const MPoly& b) {
  using detail::u64;
  const int n = a.n();
  if (n > stub::kDagPolyVars) return false;
  if (n == 0) return true;
  const int w = stub::pack_width(n);
  const u64 field_max = (u64{1} << w) - 1;
  const int top_bits = 64 - n * w;  // the readers used here never read the total
  for (const MPoly* f : {&a, &b})
    for (std::size_t k = 0; k < f->size(); ++k) {
      u64 total = 0;
      for (int v = 0; v < n; ++v) {
        const u64 e = f->exp(k)[v];
        if (e > field_max) return false;
        total += e;
      }
      if (top_bits < 64 && (total >> top_bits) != 0) return false;
    }
  return true;
}

int default_threads(std::size_t terms, int cores) {
  const std::size_t t = terms / tuning::kTermsPerThread;
  return static_cast<int>(std::max<std::size_t>(
      1, std::min<std::size_t>(t, static_cast<std::size_t>(std::max(1, cores)))));
}

void check_fits_host(const MPoly& a, const MPoly& b) {
  const int n = a.n();
  if (n > kMaxVars)
    throw LimitError("too many variables: " + std::to_string(n) + " (the engine takes at most " +
                     std::to_string(kMaxVars) + ")");
  // Term counts are ints in the readers and the term arrays.
  if (a.size() > static_cast<std::size_t>(INT32_MAX / 2) ||
      b.size() > static_cast<std::size_t>(INT32_MAX / 2))
    throw LimitError("too many terms (at most 2^30 in each of A and B)");
}

}  // namespace gcd6::mpoly
