// Sparse modular gcd in several variables over Z.
//
// With x the main variable and the other variables substituted by the powers of one point, every
// evaluation gives two univariate polynomials modulo p whose gcd (polgcd64s), made monic and
// scaled by the value of Gamma = gcd(lc_x A, lc_x B), is the image of
//   H = (Gamma / lc_x G) * G,
// whose coefficients in x are polynomials in the other variables. At the first prime,
// p0 = 29 * 2^57 + 1, the point is (omega^w2, omega^w3, ...) with omega a primitive root and the
// w_i the weights of a Kronecker substitution, so that each coefficient, as a sequence over the
// powers of the point, is a sum of exponentials whose bases omega^e give the monomials back:
// Berlekamp-Massey, roots, discrete logarithms, and Vander for the coefficients. Further primes
// know the support already: as many evaluations as a coefficient has terms and one Vandermonde
// solve each. Chinese remaindering stops when one more prime changes nothing; G is then the
// primitive part of H times the content, and must divide A and B exactly over Z, or the
// interpolation is repeated with fresh choices.
//
// The host objects (DAG_POLYs) hold immediate integers, so each prime gets its own layout of
// A, B and Gamma with the coefficients reduced into the symmetric range of that prime. They are
// read only through getsupport64s (the term values at a point, grouped by degree in x), then
// advanced one power per evaluation by evalnext64s and summed by evaladd64s; evaldeg64s gives
// the images at the random points that estimate the degree of G.
#include "mpoly/mgcd.hpp"

#include <gcd6.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>

#include "mpoly/dag_builder.hpp"
#include "mpoly/kronecker.hpp"
#include "mpoly/kroots.hpp"
#include "mpoly/modp.hpp"
#include "mpoly/random.hpp"

namespace gcd6::app {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
using Clock = std::chrono::steady_clock;

constexpr u64 kP0 = kron::kPrime;
constexpr int kStable = 8;        // further values over which a Berlekamp-Massey result holds
constexpr int kMaxRestarts = 64;  // skipped evaluations at one prime before giving up on it
constexpr int kAttempts = 4;      // interpolations before the gcd is reported as failed
constexpr long kMaxProbes = 1L << 22;
constexpr int kMaxMainDegree = 1 << 17;  // univariate gcds of this degree take seconds
constexpr std::size_t kMaxDenseImage = std::size_t{1} << 22;  // words of one image dense in x and y
constexpr std::size_t kMaxSequenceWords = std::size_t{1}
                                          << 27;  // 1 GiB of values at the first prime
constexpr std::size_t kParallelWork = 200000;     // below this a loop runs on the calling thread
constexpr std::size_t kBlock = 4096;  // terms advanced together through a batch of powers
constexpr int kGraeffeDegree = 64;    // from this degree on polroots64s is the faster root finder

const char* const kStageNames[kStages] = {"leading coefficients, content",
                                          "host objects (layout)",
                                          "probes (readers)",
                                          "univariate gcds (polgcd64s)",
                                          "BerlekampMassey64s",
                                          "roots (split, polroots64s)",
                                          "discrete logs",
                                          "Vander",
                                          "CRT (GMP)",
                                          "primitive part, exact check"};

u64 mulmod(u64 a, u64 b, u64 p) { return static_cast<u64>(static_cast<u128>(a) * b % p); }
u64 powmod(u64 a, u64 e, u64 p) {
  u64 r = 1;
  for (; e; e >>= 1, a = mulmod(a, a, p))
    if (e & 1) r = mulmod(r, a, p);
  return r;
}

// c reduced into [0, p).
u64 residue(const mpz_class& c, u64 p) {
  if (c.fits_slong_p()) {
    const long v = c.get_si();
    const long r = v % static_cast<long>(p);
    return static_cast<u64>(r < 0 ? r + static_cast<long>(p) : r);
  }
  return mpz_fdiv_ui(c.get_mpz_t(), p);
}

// The part of f of degree d in variable x, with x's exponent set to 0.
MPoly coefficient(const MPoly& f, int x, std::uint32_t d) {
  MPoly c;
  c.vars = f.vars;
  std::vector<std::uint32_t> e(f.vars.size());
  for (std::size_t k = 0; k < f.size(); ++k) {
    if (f.exp(k)[x] != d) continue;
    std::copy(f.exp(k), f.exp(k) + f.vars.size(), e.begin());
    e[static_cast<std::size_t>(x)] = 0;
    c.push(e.data(), f.coefs[k]);
  }
  return c;  // still in order: the terms kept agree in x
}

MPoly constant(const std::vector<std::string>& vars, const mpz_class& c) {
  MPoly f;
  f.vars = vars;
  if (c != 0) {
    std::vector<std::uint32_t> e(vars.size(), 0);
    f.push(e.data(), c);
  }
  return f;
}

MPoly divide_coefficients(MPoly f, const mpz_class& c) {
  if (c != 1)
    for (mpz_class& a : f.coefs) mpz_divexact(a.get_mpz_t(), a.get_mpz_t(), c.get_mpz_t());
  return f;
}

// ---- Progress on standard error ----------------------------------------------------------------

class Progress {
 public:
  explicit Progress(bool on) : on_(on), t0_(Clock::now()) {}
  ~Progress() { finish(); }
  void show(const char* stage, double fraction) {
    if (!on_) return;
    const auto now = Clock::now();
    if (now - t0_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    std::fprintf(stderr, "\rgcd6 gcd: %-40s %5.1f%%", stage, 100 * std::min(1.0, fraction));
    shown_ = true;
  }
  void finish() {
    if (shown_) std::fprintf(stderr, "\n");
    shown_ = false;
  }

 private:
  bool on_, shown_ = false;
  Clock::time_point t0_, last_;
};

// ---- Host objects and the readers
// ----------------------------------------------------------------

// A, B and Gamma laid out once for one prime, each as a few DAG_POLYs of consecutive terms
// (so that the readers can run on several threads at once).
class HostSet {
 public:
  struct Part {
    UINT64 obj;
    std::size_t lo, hi;  // its terms in the layout order
  };
  // Term k of polynomial q is term order[q][k] of polys[q], with the packed monomial
  // packed[q][k].
  // The objects are laid out once; reduce(p) writes the coefficients for each prime in place.
  HostSet(const std::vector<const MPoly*>& polys, const std::vector<std::vector<UINT64>>& packed,
          const std::vector<std::vector<std::size_t>>& order, Pool& pool)
      : polys_(polys) {
    const std::size_t n = polys[0]->vars.size();
    std::vector<UINT64> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(dag_.variable());
    seq_ = dag_.sequence(v);
    parts_.resize(polys.size());
    small_.resize(polys.size());
    std::vector<std::pair<std::size_t, std::size_t>> jobs;  // (polynomial, part)
    for (std::size_t q = 0; q < polys.size(); ++q) {
      const std::size_t t = polys[q]->size();
      const std::size_t np = std::max<std::size_t>(
          1, std::min<std::size_t>(static_cast<std::size_t>(pool.threads()), t / 16384));
      for (std::size_t c = 0; c < np; ++c) {
        parts_[q].push_back({0, t * c / np, t * (c + 1) / np});
        jobs.push_back({q, c});
      }
      // Coefficients that fit a word are kept in the layout order: each prime then reduces
      // them in one sequential pass.
      const MPoly& f = *polys[q];
      if (std::all_of(f.coefs.begin(), f.coefs.end(),
                      [](const mpz_class& c) { return c.fits_slong_p(); }))
        small_[q].resize(t);
    }
    // Wider ones: their limbs in the layout order, one block per polynomial.
    wide_.resize(polys.size());
    for (std::size_t q = 0; q < polys.size(); ++q) {
      if (!small_[q].empty()) continue;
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
    // The words of each DAG_POLY: the variables, then (packed monomial, coefficient) per term.
    std::vector<std::vector<UINT64>> words(jobs.size());
    pool.run(jobs.size(), [&](std::size_t j) {
      const auto [q, c] = jobs[j];
      const Part& pt = parts_[q][c];
      std::vector<UINT64>& w = words[j];
      w.resize(1 + 2 * (pt.hi - pt.lo));
      w[0] = seq_;
      for (std::size_t k = pt.lo; k < pt.hi; ++k) {
        w[1 + 2 * (k - pt.lo)] = packed[q][k];
        w[2 + 2 * (k - pt.lo)] = stub::imm(0);
        if (!small_[q].empty()) small_[q][k] = polys_[q]->coefs[order[q][k]].get_si();
      }
    });
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      parts_[jobs[j].first][jobs[j].second].obj = dag_.object(stub::kDagPoly, words[j]);
      std::vector<UINT64>().swap(words[j]);
    }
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
      UINT64* w = dag_.mut(pt.obj);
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
        w[3 + 2 * (k - pt.lo)] = stub::imm(r);
      }
    });
  }
  const std::vector<Part>& parts(std::size_t q) const { return parts_[q]; }

 private:
  std::vector<const MPoly*> polys_;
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

// One host polynomial read through getsupport64s: the value of each term (coefficient times its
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
  // getsupport64s keeps that order (it groups by x stably), and the point has y = 1, so
  // evaladd64s over the groups gives the image as a dense polynomial in x and y.
  void init(const std::vector<HostSet::Part>& parts, int n, int x, int d, int e,
            const std::vector<int>& fine, const u64* first, const u64* ratio, bool same, u64 p,
            Pool& pool) {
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
    std::fflush(stdout);
    pool.run(parts.size(), [&](std::size_t c) {
      const HostSet::Part& pt = parts[c];
      const int nt = static_cast<int>(pt.hi - pt.lo);
      const UINT64* obj = stub::ptr(pt.obj);
      std::vector<int> byx(static_cast<std::size_t>(dx) + 1, 0);
      std::vector<long> E(static_cast<std::size_t>(nt) + 1), M;
      getsupport64s(obj, nt, ratio, n, x + 1, dx, byx.data(), E.data(), Y.data() + pt.lo, p);
      if (!same) {
        M.assign(static_cast<std::size_t>(nt) + 1, 0);
        getsupport64s(obj, nt, first, n, x + 1, dx, byx.data(), E.data(), M.data(), p);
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
    std::fflush(stdout);
    chunks.clear();
    for (auto& v : per)
      for (Chunk& ch : v) chunks.push_back(std::move(ch));
  }
};

// ---- The engine
// ----------------------------------------------------------------------------------

class Engine {
 public:
  Engine(Pool& pool, const GcdOptions& opt, GcdStats& st)
      : pool_(pool),
        opt_(opt),
        st_(st),
        rng_{opt.seed * 0x2545f4914f6cdd1dULL + 7},
        omega_(kron::primitive_root()),
        dlog_(omega_, true),
        roots_(omega_) {}

  MPoly gcd(const MPoly& A, const MPoly& B, int depth);

 public:
  struct Problem;

 private:
  MPoly gcd_primitive(const MPoly& A, const MPoly& B, int depth);
  MPoly gcd_contents_off(const MPoly& a, const MPoly& b, const MPoly& mono, int depth,
                         bool carried);
  MPoly strip(const MPoly& f, const mpz_class& c, const std::vector<std::uint32_t>& m);
  // True when a and b, without content, are shown coprime by their images.
  bool coprime(const MPoly& a, const MPoly& b);
  // The coefficients of f in x of degrees 0 .. top - 1.
  struct CoeffsOf {
    const MPoly* f;
    int x;
    std::uint32_t top;
  };
  MPoly content(const std::vector<CoeffsOf>& from, const MPoly& first, int depth);
  struct Timer {
    Engine& e;
    int stage;
    bool on;
    Clock::time_point t0 = Clock::now();
    Timer(Engine& en, int s, int depth) : e(en), stage(s), on(depth == 0) {}
    ~Timer() {
      if (on)
        e.st_.ms[stage] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
  };

  // One interpolation problem: A, B with main variable x, Gamma = gcd of their leading
  // coefficients.
 public:
  struct Problem {
    const MPoly *A, *B, *Gamma;
    int x, y;  // main variables; y = -1 when there is no second one
    int n;
    int da, db;                                   // degrees in x of A and B
    int ya = 0, yb = 0, yg = 0;                   // degrees in y of A, B and Gamma
    int nb = 1;                                   // a bound on the degree of H in y, plus one
    std::vector<std::vector<std::size_t>> order;  // host layout order of the terms of A, B, Gamma
    std::vector<std::vector<int>> fine;           // their counts per (degree in x, degree in y)
    std::vector<int> others;                      // the variables other than x and y
    std::vector<u64> radix;   // per other variable: a bound on its degree in H, plus one
    std::vector<u64> weight;  // Kronecker weights
    u64 span = 1;             // product of the radices
    std::vector<std::vector<UINT64>> packed;  // packed monomials of A, B, Gamma
    int attempt = 0;                 // tries so far (a lower degree found, or a failed check)
    std::unique_ptr<HostSet> hosts;  // A, B, Gamma as host objects
  };

 private:
  // H's coefficients in x: for each degree j in x, the exponents (over all n variables, x's 0)
  // and the coefficients.
  struct Coeff {
    std::vector<std::uint32_t> exps;
    std::vector<mpz_class> coefs;
    std::vector<u64> residues;  // at the current prime
    int t = 0;
  };

  enum class Outcome { kOk, kSkip, kLower };

  // The gcd built from an interpolated H and checked, or nothing when the check fails.
  static bool settled(const std::vector<Coeff>& H, const mpz_class& M);
  using Certify = std::function<std::optional<MPoly>(const MPoly& H)>;
  std::optional<MPoly> interpolate(Problem& P, int depth, const Certify& certify);
  int estimate_degree(const Problem& P, const HostSet& hs, u64 p, int var, int da, int db);
  // Evaluations number first..first+K-1 of the images; vals[k][j] = coefficient j of the scaled
  // gcd when outcome[k] is kOk (degree dG), degs[k] the degree found.
  void evaluate(std::vector<Image>& im, int K, int dG, int nb, u64 p,
                std::vector<std::vector<long>>& vals, std::vector<Outcome>& outcome,
                std::vector<int>& degs, int depth);
  bool first_prime(Problem& P, int& dG, std::vector<Coeff>& H, int depth, bool& lower);
  // After the first evaluations: the bound on the degree in y cut to the degree they show.
  void tighten_y(Problem& P, int dG, std::vector<std::vector<long>>& vals,
                 const std::vector<Outcome>& outcome, std::vector<std::vector<long>>& seq,
                 std::vector<std::vector<long>>& Lam, std::vector<int>& tdeg,
                 std::vector<char>& done);
  enum class Later { kSame, kChanged, kFailed };
  Later next_prime(Problem& P, int dG, std::vector<Coeff>& H, mpz_class& M, int depth);
  // fn(0..count-1) on the pool when the work (in rough units of one product) is worth it.
  void run(std::size_t count, std::size_t work, const std::function<void(std::size_t)>& fn) {
    if (work < kParallelWork) {
      for (std::size_t i = 0; i < count; ++i) fn(i);
    } else {
      pool_.run(count, fn);
    }
  }
  static std::size_t work_terms(const std::vector<Image>& im) {
    std::size_t w = 0;
    for (const Image& I : im) w += I.X.size();
    return w;
  }
  static std::size_t total_terms(const std::vector<Coeff>& H) {
    std::size_t w = 0;
    for (const Coeff& C : H) w += static_cast<std::size_t>(C.t);
    return w;
  }
  void progress(const char* stage, double f, int depth) {
    if (depth == 0) progress_.show(stage, f);
  }

  Pool& pool_;
  GcdOptions opt_;
  GcdStats& st_;
  SplitMix rng_;
  u64 omega_;
  kron::DiscreteLog dlog_;
  kron::Roots roots_;
  std::mutex roots_mutex_;  // polroots64s shares the process-wide generator
  Progress progress_{opt_.progress};
  std::vector<u64> used_primes_;
};

// The univariate image at alpha (every variable but x), by evaldeg64s on each part, summed.
int image_at(const std::vector<HostSet::Part>& parts, std::vector<long>& out, int dx,
             const std::vector<UINT64>& alpha, int n, int var, u64 p, Pool& pool) {
  std::fill(out.begin(), out.end(), 0);
  std::vector<std::vector<long>> part(parts.size(), std::vector<long>(out.size()));
  pool.run(parts.size(), [&](std::size_t c) {
    evaldeg64s(stub::ptr(parts[c].obj), static_cast<int>(parts[c].hi - parts[c].lo), part[c].data(),
               dx, alpha.data(), n, var + 1, p);
  });
  for (const auto& pc : part)
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = add64s(out[i], pc[i], static_cast<long>(p));
  int d = dx;
  while (d >= 0 && out[static_cast<std::size_t>(d)] == 0) --d;
  return d;
}

int Engine::estimate_degree(const Problem& P, const HostSet& hs, u64 p, int var, int da, int db) {
  // The degree in var of the gcd of the images at a random point where the leading coefficients
  // in var survive: an upper bound on the degree of G in var (when it is too high for x, an
  // evaluation that finds a lower one starts the first prime again).
  int best = std::min(da, db);
  std::vector<long> a(static_cast<std::size_t>(da) + 1), b(static_cast<std::size_t>(db) + 1);
  std::vector<UINT64> alpha(static_cast<std::size_t>(P.n));
  for (int tries = 0; tries < 20; ++tries) {
    for (UINT64& v : alpha) v = 1 + rng_.below(p - 1);
    const int ea = image_at(hs.parts(0), a, da, alpha, P.n, var, p, pool_);
    const int eb = image_at(hs.parts(1), b, db, alpha, P.n, var, p, pool_);
    if (ea != da || eb != db) continue;
    best = std::min(best, polgcd64s(a.data(), b.data(), ea, eb, static_cast<long>(p)));
    break;
  }
  return best;
}

void Engine::evaluate(std::vector<Image>& im, int K, int dG, int nb, u64 p,
                      std::vector<std::vector<long>>& vals, std::vector<Outcome>& outcome,
                      std::vector<int>& degs, int depth) {
  // Partial sums per chunk, then the sums, then one univariate gcd per evaluation.
  struct Task {
    std::size_t image, chunk;
  };
  std::vector<Task> tasks;
  for (std::size_t i = 0; i < im.size(); ++i)
    for (std::size_t c = 0; c < im[i].chunks.size(); ++c) tasks.push_back({i, c});
  // partial[ti]: the sums of task ti for each power, over the groups gfirst[ti] ..
  // gfirst[ti] + gwidth[ti] - 1 that its terms fall in (only those: the buffers stay small).
  std::vector<std::vector<long>> partial(tasks.size());
  std::vector<std::size_t> gfirst(tasks.size(), 0), gwidth(tasks.size(), 0);
  {
    Timer t(*this, kStageProbes, depth);
    run(tasks.size(), work_terms(im) * static_cast<std::size_t>(K), [&](std::size_t ti) {
      Image& I = im[tasks[ti].image];
      const Image::Chunk& ch = I.chunks[tasks[ti].chunk];
      const std::size_t w = I.cnt.size();
      // Blocks of terms small enough to stay in cache run all K powers before the next block;
      // each block's sums cover only the groups it meets.
      std::vector<std::size_t> gstart(w + 1, ch.lo);
      for (std::size_t g = 0; g < w; ++g)
        gstart[g + 1] = gstart[g] + static_cast<std::size_t>(ch.cnt[g]);
      std::size_t gf = 0, gl = 0;
      while (gf + 1 < w && gstart[gf + 1] <= ch.lo) ++gf;
      for (gl = gf; gl + 1 < w && gstart[gl + 1] < ch.hi; ++gl) {
      }
      const std::size_t width = ch.hi > ch.lo ? gl - gf + 1 : 0;
      gfirst[ti] = gf;
      gwidth[ti] = width;
      std::vector<long>& out = partial[ti];
      out.assign(width * static_cast<std::size_t>(K), 0);
      std::vector<int> sub(w);
      std::vector<long> tmp(w);
      std::size_t g0 = 0;
      for (std::size_t b0 = ch.lo; b0 < ch.hi; b0 += kBlock) {
        const std::size_t b1 = std::min(ch.hi, b0 + kBlock);
        while (gstart[g0 + 1] <= b0) ++g0;  // first group meeting the block
        std::size_t g1 = g0;
        while (g1 + 1 < w && gstart[g1 + 1] < b1) ++g1;  // last group meeting it
        for (std::size_t g = g0; g <= g1; ++g)
          sub[g - g0] = static_cast<int>(std::min(b1, gstart[g + 1]) - std::max(b0, gstart[g]));
        const int ng = static_cast<int>(g1 - g0);
        for (int k = 0; k < K; ++k) {
          evaladd64s(I.X.data() + b0, 0, sub.data(), ng, tmp.data(), p);
          long* o = out.data() + width * static_cast<std::size_t>(k) + (g0 - gf);
          for (int g = 0; g <= ng; ++g)
            o[g] = static_cast<long>(modp::add(
                static_cast<u64>(o[g]), static_cast<u64>(tmp[static_cast<std::size_t>(g)]), p));
          evalnext64s(I.X.data() + b0, I.Y.data() + b0, static_cast<int>(b1 - b0), p);
        }
      }
    });
  }
  Timer t(*this, kStageUnivariate, depth);
  vals.assign(static_cast<std::size_t>(K), {});
  std::vector<long> skipped(static_cast<std::size_t>(K), 0);
  outcome.assign(static_cast<std::size_t>(K), Outcome::kSkip);
  degs.assign(static_cast<std::size_t>(K), -1);
  const int da = im[0].dx, db = im[1].dx, ya = im[0].dy, yb = im[1].dy, yg = im[2].dy;
  const int max_gamma = 2 * nb + 16;  // values of y tried before the evaluation is skipped
  // The products by the values of y and by the inverses of their differences, prepared once.
  std::vector<modp::Fixed> by(static_cast<std::size_t>(max_gamma) + 1), inv(by.size());
  for (int d = 1; d <= max_gamma; ++d) {
    by[static_cast<std::size_t>(d)] = modp::Fixed(static_cast<u64>(d), p);
    inv[static_cast<std::size_t>(d)] =
        modp::Fixed(static_cast<u64>(modinv64s(d, static_cast<long>(p))), p);
  }
  const long lp = static_cast<long>(p);
  run(static_cast<std::size_t>(K),
      static_cast<std::size_t>(K) * static_cast<std::size_t>(nb) *
          static_cast<std::size_t>((da + 1) * (ya + 1) + (db + 1) * (yb + 1) +
                                   (da + db) * (da + db)),
      [&](std::size_t k) {
        std::vector<std::vector<u64>> img(im.size());
        for (std::size_t i = 0; i < im.size(); ++i) img[i].assign(im[i].cnt.size(), 0);
        for (std::size_t ti = 0; ti < tasks.size(); ++ti) {
          u64* dst = img[tasks[ti].image].data() + gfirst[ti];
          const long* src = partial[ti].data() + gwidth[ti] * k;
          for (std::size_t j = 0; j < gwidth[ti]; ++j)
            dst[j] = modp::add(dst[j], static_cast<u64>(src[j]), p);
        }
        // Univariate images at y = gamma: Horner in y for every power of x.
        std::vector<long> ua(static_cast<std::size_t>(da) + 1),
            ub(static_cast<std::size_t>(db) + 1);
        auto at = [&](const std::vector<u64>& f, int dx, int dy, int g, long* u) {
          const modp::Fixed& m = by[static_cast<std::size_t>(g)];
          for (int i = 0; i <= dx; ++i) {
            const u64* c =
                f.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(dy + 1);
            u64 v = c[dy];
            for (int l = dy - 1; l >= 0; --l) v = modp::add(m.mul(v, p), c[l], p);
            u[i] = static_cast<long>(v);
          }
        };
        std::vector<int> gam;  // the values of y used
        std::vector<u64> hv;   // the scaled gcd's coefficients there
        long gv = 0;
        for (int g = 1; g <= max_gamma && static_cast<int>(gam.size()) < nb; ++g) {
          at(img[0], da, ya, g, ua.data());
          at(img[1], db, yb, g, ub.data());
          if (ua[static_cast<std::size_t>(da)] == 0 || ub[static_cast<std::size_t>(db)] == 0)
            continue;
          const int d = polgcd64s(ua.data(), ub.data(), da, db, lp);
          if (d > dG) {  // unlucky: this value of y is skipped
            ++skipped[k];
            continue;
          }
          if (d < dG) {
            degs[k] = d;
            outcome[k] = Outcome::kLower;
            return;
          }
          at(img[2], 0, yg, g, &gv);
          gam.push_back(g);
          const modp::Fixed s(static_cast<u64>(gv), p);
          for (int j = 0; j <= dG; ++j)
            hv.push_back(s.mul(static_cast<u64>(ua[static_cast<std::size_t>(j)]), p));
        }
        if (static_cast<int>(gam.size()) < nb) return;  // skipped
        degs[k] = dG;
        // Newton interpolation in y of each coefficient in x, then its monomial form.
        std::vector<long>& v = vals[k];
        v.assign(static_cast<std::size_t>(dG + 1) * static_cast<std::size_t>(nb), 0);
        std::vector<u64> c(static_cast<std::size_t>(nb)), P(static_cast<std::size_t>(nb));
        const std::size_t stride = static_cast<std::size_t>(dG) + 1;
        for (int j = 0; j <= dG; ++j) {
          for (int i = 0; i < nb; ++i)
            c[static_cast<std::size_t>(i)] =
                hv[static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(j)];
          for (int r = 1; r < nb; ++r)
            for (int i = nb - 1; i >= r; --i)
              c[static_cast<std::size_t>(i)] =
                  inv[static_cast<std::size_t>(gam[static_cast<std::size_t>(i)] -
                                               gam[static_cast<std::size_t>(i - r)])]
                      .mul(modp::sub(c[static_cast<std::size_t>(i)],
                                     c[static_cast<std::size_t>(i - 1)], p),
                           p);
          // P = c[nb-1]; P = P * (y - gam[i]) + c[i] for i = nb-2 .. 0.
          std::fill(P.begin(), P.end(), 0);
          P[0] = c[static_cast<std::size_t>(nb - 1)];
          for (int i = nb - 2, deg = 0; i >= 0; --i, ++deg) {
            const modp::Fixed& gi = by[static_cast<std::size_t>(gam[static_cast<std::size_t>(i)])];
            for (int l = deg + 1; l >= 1; --l)
              P[static_cast<std::size_t>(l)] = modp::sub(
                  P[static_cast<std::size_t>(l - 1)], gi.mul(P[static_cast<std::size_t>(l)], p), p);
            P[0] = modp::add(modp::neg(gi.mul(P[0], p), p), c[static_cast<std::size_t>(i)], p);
          }
          for (int l = 0; l < nb; ++l)
            v[static_cast<std::size_t>(j) * static_cast<std::size_t>(nb) +
              static_cast<std::size_t>(l)] = static_cast<long>(P[static_cast<std::size_t>(l)]);
        }
        outcome[k] = Outcome::kOk;
      });
  if (depth == 0)
    for (long c : skipped) st_.unlucky += c;
}

// Lambda (degree t, monic) annihilates all N values.
bool annihilates(const std::vector<long>& L, int t, const std::vector<long>& a, u64 p) {
  const int N = static_cast<int>(a.size());
  std::vector<modp::Fixed> l(static_cast<std::size_t>(t) + 1);
  for (int j = 0; j <= t; ++j)
    l[static_cast<std::size_t>(j)] =
        modp::Fixed(static_cast<u64>(L[static_cast<std::size_t>(j)]), p);
  for (int k = 0; k + t < N; ++k) {
    u64 s = 0;
    for (int j = 0; j <= t; ++j)
      s = modp::add(s,
                    l[static_cast<std::size_t>(j)].mul(
                        static_cast<u64>(a[static_cast<std::size_t>(k + j)]), p),
                    p);
    if (s != 0) return false;
  }
  return true;
}

void Engine::tighten_y(Problem& P, int dG, std::vector<std::vector<long>>& vals,
                       const std::vector<Outcome>& outcome, std::vector<std::vector<long>>& seq,
                       std::vector<std::vector<long>>& Lam, std::vector<int>& tdeg,
                       std::vector<char>& done) {
  // The bound on the degree of H in y adds those of Gamma and of G; the first images show the
  // degree itself (a coefficient vanishing at all of them is all but impossible, and a bound too
  // low fails the exact check, after which the next try keeps the full bound).
  const std::size_t nb = static_cast<std::size_t>(P.nb), rows = static_cast<std::size_t>(dG) + 1;
  int top = -1;
  for (std::size_t k = 0; k < vals.size(); ++k) {
    if (outcome[k] != Outcome::kOk) continue;
    for (std::size_t j = 0; j < rows; ++j)
      for (std::size_t l = nb; l-- > static_cast<std::size_t>(top + 1);)
        if (vals[k][j * nb + l] != 0) {
          top = static_cast<int>(l);
          break;
        }
  }
  if (top < 0 || top + 1 >= P.nb) return;
  const std::size_t nb2 = static_cast<std::size_t>(top) + 1;
  for (std::size_t k = 0; k < vals.size(); ++k) {
    if (outcome[k] != Outcome::kOk) continue;
    std::vector<long> w(rows * nb2);
    for (std::size_t j = 0; j < rows; ++j)
      std::copy(vals[k].begin() + static_cast<long>(j * nb),
                vals[k].begin() + static_cast<long>(j * nb + nb2),
                w.begin() + static_cast<long>(j * nb2));
    vals[k] = std::move(w);
  }
  P.nb = top + 1;
  seq.assign(rows * nb2, {});
  Lam.assign(seq.size(), {});
  tdeg.assign(seq.size(), -1);
  done.assign(seq.size(), 0);
}

bool Engine::first_prime(Problem& P, int& dG, std::vector<Coeff>& H, int depth, bool& lower) {
  const u64 p = kP0;
  lower = false;
  HostSet* hs = P.hosts.get();
  {
    Timer t(*this, kStageLayout, depth);
    hs->reduce(p, pool_);
  }
  const int est = estimate_degree(P, *hs, p, P.x, P.da, P.db);
  if (est < dG) dG = est;
  if (dG == 0) return true;
  // deg_y H <= deg_y Gamma + deg_y G: the images are dense in y up to that bound. The first
  // try cuts it to the degree its first images show (tighten_y); later ones estimate deg_y G.
  if (P.y >= 0)
    P.nb = P.yg +
           (P.attempt == 0 ? std::min(P.ya, P.yb) : estimate_degree(P, *hs, p, P.y, P.ya, P.yb)) +
           1;

  // The point: x_v -> omega^(weight_v); evaluations start at power s.
  // The first try starts at the point itself (one reading of each object gives both the first
  // values and the ratios); later tries at a random power.
  u64 s = P.attempt == 0 ? 1 : 2 + rng_.below(u64{1} << 40);
  if (opt_.shift >= 0 && depth == 0 && P.attempt == 0) s = static_cast<u64>(opt_.shift);
  std::vector<Image> im(3);
  {
    Timer t(*this, kStageProbes, depth);
    std::vector<UINT64> ratio(static_cast<std::size_t>(P.n), 1),
        first(static_cast<std::size_t>(P.n), 1);
    for (std::size_t i = 0; i < P.others.size(); ++i) {
      const std::size_t v = static_cast<std::size_t>(P.others[i]);
      ratio[v] = powmod(omega_, P.weight[i], p);
      first[v] = powmod(ratio[v], s, p);
    }
    const int dxs[3] = {P.da, P.db, 0}, dys[3] = {P.ya, P.yb, P.yg};
    for (std::size_t q = 0; q < 3; ++q)
      im[q].init(hs->parts(q), P.n, P.x, dxs[q], dys[q], P.fine[q], first.data(), ratio.data(),
                 s == 1, p, pool_);
  }

  // Sequence j * nb + l: the coefficient of x^j y^l of H.
  std::vector<std::vector<long>> seq(static_cast<std::size_t>(dG + 1) *
                                     static_cast<std::size_t>(P.nb));
  // At most span terms can occur; the sequences together stay within kMaxSequenceWords.
  const long max_probes =
      static_cast<long>(std::min<u128>({2 * static_cast<u128>(P.span) + 2 * kStable + 2, kMaxProbes,
                                        kMaxSequenceWords / seq.size()}));
  std::vector<std::vector<long>> Lam(seq.size());
  std::vector<int> tdeg(seq.size(), -1);
  std::vector<char> done(seq.size(), 0);
  std::vector<long> due(seq.size(), 0);  // values a sequence waits for before its next test
  u64 seq_start = s;                     // power of the point of seq[.][0]
  u64 next_power = s;                    // power of the next evaluation
  int restarts = 0;
  long N = 0, next_check = kStable + 2;
  std::vector<std::vector<long>> vals;
  std::vector<Outcome> outcome;
  std::vector<int> degs;
  int K = 16;
  for (bool first_batch = true;; first_batch = false) {
    evaluate(im, K, dG, P.nb, p, vals, outcome, degs, depth);
    if (depth == 0) st_.probes += K;
    if (first_batch && P.y >= 0 && P.attempt == 0)
      tighten_y(P, dG, vals, outcome, seq, Lam, tdeg, done);
    for (int k = 0; k < K; ++k, ++next_power) {
      const Outcome o = outcome[static_cast<std::size_t>(k)];
      if (o == Outcome::kLower) {
        lower = true;
        dG = degs[static_cast<std::size_t>(k)];
        return false;
      }
      if (o == Outcome::kSkip) {
        if (depth == 0) ++st_.unlucky;
        if (++restarts > kMaxRestarts) return false;
        for (auto& q : seq) q.clear();
        std::fill(done.begin(), done.end(), 0);
        due.assign(seq.size(), 0);
        seq_start = next_power + 1;
        N = 0;
        next_check = kStable + 2;
        continue;
      }
      for (std::size_t j = 0; j < seq.size(); ++j)
        seq[j].push_back(vals[static_cast<std::size_t>(k)][j]);
      ++N;
    }
    if (N >= next_check) {
      Timer t(*this, kStageBM, depth);
      // While many sequences are open, each is tested again only once it has grown by an
      // eighth and can be accepted; the last few open ones, which decide when the probes end,
      // at every check.
      std::size_t open = 0;
      for (char c : done) open += c == 0;
      const bool every = open * 16 <= seq.size();
      due.resize(seq.size(), 0);
      run(seq.size(), seq.size() * static_cast<std::size_t>(N) * static_cast<std::size_t>(N),
          [&](std::size_t j) {
            if (done[j] || (!every && N < due[j])) return;
            const std::vector<long>& a = seq[j];
            const int Nn = static_cast<int>(a.size());
            std::vector<long> L(static_cast<std::size_t>(Nn / 2) + 1),
                work(6 * static_cast<std::size_t>(Nn / 2) + 3);
            const int tt = BerlekampMassey64s(a.data(), Nn, L.data(), work.data(), p);
            if (tt >= 0 && 2 * tt + kStable <= Nn && annihilates(L, tt, a, p)) {
              L.resize(static_cast<std::size_t>(tt) + 1);
              Lam[j] = std::move(L);
              tdeg[j] = tt;
              done[j] = 1;
            } else {
              due[j] = std::max<long>(2 * static_cast<long>(tt) + kStable,
                                      Nn + std::max<long>(kStable, Nn / 8));
            }
          });
      if (std::all_of(done.begin(), done.end(), [](char c) { return c != 0; })) break;
      if (N >= max_probes)
        throw GcdError("no stable Berlekamp-Massey result after " + std::to_string(N) +
                       " evaluations: a coefficient of the gcd has more terms than this run can "
                       "afford to interpolate");
      next_check = std::min(N + std::max<long>(N / 16, kStable), max_probes);
      open = 0;
      for (char c : done) open += c == 0;
      progress("first prime: probes",
               static_cast<double>(seq.size() - open) / static_cast<double>(seq.size()), depth);
    }
    K = static_cast<int>(std::max<long>(kStable, std::min<long>(next_check - N, 4096)));
  }

  // Roots (by the splitting on the bits of their logarithms, reentrant), logarithms, Vander.
  H.assign(seq.size(), {});
  std::vector<char> ok(seq.size(), 1);
  double ms_roots = 0, ms_logs = 0, ms_vander = 0;
  std::mutex ms_mutex;
  const int span_bits = P.span > 1 ? 64 - __builtin_clzll(P.span - 1) : 0;  // e < 2^span_bits
  // Largest first, so that the threads finish together.
  std::vector<std::size_t> by_size(seq.size());
  std::iota(by_size.begin(), by_size.end(), std::size_t{0});
  std::stable_sort(by_size.begin(), by_size.end(),
                   [&](std::size_t a, std::size_t b) { return tdeg[a] > tdeg[b]; });
  run(seq.size(), seq.size() * static_cast<std::size_t>(N) * static_cast<std::size_t>(N) * 64,
      [&](std::size_t jj) {
        const std::size_t j = by_size[jj];
        const int t = tdeg[j];
        Coeff& C = H[j];
        C.t = t;
        if (t == 0) return;
        auto t0 = Clock::now();
        // polroots64s (the tangent Graeffe transform from degree 64) is the faster call for long
        // factors, but it shares the generator: a thread takes it when no other holds it, and
        // splits by the bits of the logarithms otherwise. Either way the same set of roots.
        std::vector<u64> found, low;
        std::vector<int> bits;
        bool split = false, shared = false;
        if (t >= kGraeffeDegree && roots_mutex_.try_lock()) {
          std::lock_guard<std::mutex> lock(roots_mutex_, std::adopt_lock);
          std::vector<long> f(Lam[j]), r(static_cast<std::size_t>(t)),
              work(3 * static_cast<std::size_t>(t));
          split = polroots64s(f.data(), t, r.data(), work.data(), p) == t && r[0] != 0;
          found.assign(r.begin(), r.end());
          shared = true;
        }
        if (!shared) split = roots_(Lam[j].data(), t, found, &low, &bits);
        auto t1 = Clock::now();
        if (!split) {
          ok[j] = 0;
          return;
        }
        std::vector<long> m(found.begin(), found.end());
        C.exps.assign(static_cast<std::size_t>(t) * static_cast<std::size_t>(P.n), 0);
        for (int i = 0; i < t; ++i) {
          const u64 mi = static_cast<u64>(m[static_cast<std::size_t>(i)]);
          if (mi == 0) {
            ok[j] = 0;
            return;
          }
          u64 e =
              span_bits <= static_cast<int>(kron::kTwoPower)
                  ? dlog_.below(mi, span_bits, shared ? 0 : low[static_cast<std::size_t>(i)],
                                shared ? 0 : std::min(bits[static_cast<std::size_t>(i)], span_bits))
                  : dlog_(mi);
          if (e >= P.span) {
            ok[j] = 0;
            return;
          }
          std::uint32_t* ex =
              C.exps.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(P.n);
          for (std::size_t v = P.others.size(); v-- > 0;) {
            ex[P.others[v]] = static_cast<std::uint32_t>(e / P.weight[v]);
            e %= P.weight[v];
          }
          ex[P.x] = static_cast<std::uint32_t>(j / static_cast<std::size_t>(P.nb));
          if (P.y >= 0) ex[P.y] = static_cast<std::uint32_t>(j % static_cast<std::size_t>(P.nb));
        }
        auto t2 = Clock::now();
        std::vector<long> c(static_cast<std::size_t>(t) + 1), L(static_cast<std::size_t>(t) + 1),
            Q(static_cast<std::size_t>(t) + 1), D(2);
        Vander(c.data(), seq[j].data(), m.data(), L.data(), Q.data(), D.data(), t, p,
               static_cast<long>(seq_start));
        C.coefs.resize(static_cast<std::size_t>(t));
        C.residues.resize(static_cast<std::size_t>(t));
        for (int i = 0; i < t; ++i) {
          const u64 ci = static_cast<u64>(c[static_cast<std::size_t>(i)]);
          if (ci == 0) ok[j] = 0;
          C.residues[static_cast<std::size_t>(i)] = ci;
          C.coefs[static_cast<std::size_t>(i)] =
              ci > (p - 1) / 2 ? -mpz_class(static_cast<unsigned long>(p - ci))
                               : mpz_class(static_cast<unsigned long>(ci));
        }
        auto t3 = Clock::now();
        std::lock_guard<std::mutex> lock(ms_mutex);
        ms_roots += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ms_logs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ms_vander += std::chrono::duration<double, std::milli>(t3 - t2).count();
      });
  if (depth == 0) {
    // Busy time summed over the threads, scaled to the wall time of this step.
    st_.ms[kStageRoots] += ms_roots / pool_.threads();
    st_.ms[kStageLogs] += ms_logs / pool_.threads();
    st_.ms[kStageVander] += ms_vander / pool_.threads();
    long tmax = 0;
    for (int t : tdeg) tmax = std::max<long>(tmax, t);
    st_.terms_max = std::max(st_.terms_max, tmax);
  }
  return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

bool is_probable_prime(u64 p) {
  return mpz_probab_prime_p(mpz_class(static_cast<unsigned long>(p)).get_mpz_t(), 30) != 0;
}

Engine::Later Engine::next_prime(Problem& P, int dG, std::vector<Coeff>& H, mpz_class& M,
                                 int depth) {
  // A prime in [2^62, 2^63) not used before.
  u64 p;
  do {
    p = (u64{1} << 62) + rng_.below(u64{1} << 62);
    p |= 1;
    while (!is_probable_prime(p)) p += 2;
  } while (p >= (u64{1} << 63) || p == kP0 ||
           std::find(used_primes_.begin(), used_primes_.end(), p) != used_primes_.end());
  used_primes_.push_back(p);
  HostSet* hs = P.hosts.get();
  {
    Timer t(*this, kStageLayout, depth);
    hs->reduce(p, pool_);
  }
  const recip_t R = recip1(p);
  int T = 0;
  for (const Coeff& C : H) T = std::max(T, C.t);
  std::vector<std::vector<long>> mono(H.size());
  for (int attempt = 0;; ++attempt) {
    if (attempt > kMaxRestarts) return Later::kFailed;
    // A random point whose monomial values are distinct within each coefficient.
    std::vector<UINT64> beta(static_cast<std::size_t>(P.n), 1);
    for (int v : P.others) beta[static_cast<std::size_t>(v)] = 1 + rng_.below(p - 1);
    std::vector<char> distinct(H.size(), 1);
    {
      Timer t(*this, kStageVander, depth);
      run(H.size(), total_terms(H) * 64, [&](std::size_t j) {
        const Coeff& C = H[j];
        mono[j].assign(static_cast<std::size_t>(C.t), 1);
        for (int i = 0; i < C.t; ++i) {
          u64 v = 1;
          const std::uint32_t* ex =
              C.exps.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(P.n);
          for (int o : P.others)
            if (ex[o])
              v = mulrec64(
                  v,
                  static_cast<u64>(powmodP64s(static_cast<long>(beta[static_cast<std::size_t>(o)]),
                                              ex[o], static_cast<long>(p), R)),
                  R);
          mono[j][static_cast<std::size_t>(i)] = static_cast<long>(v);
        }
        std::vector<long> sorted(mono[j]);
        std::sort(sorted.begin(), sorted.end());
        distinct[j] = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
      });
    }
    if (!std::all_of(distinct.begin(), distinct.end(), [](char c) { return c != 0; })) continue;
    std::vector<Image> im(3);
    {
      Timer t(*this, kStageProbes, depth);
      const int dxs[3] = {P.da, P.db, 0}, dys[3] = {P.ya, P.yb, P.yg};
      for (std::size_t q = 0; q < 3; ++q)
        im[q].init(hs->parts(q), P.n, P.x, dxs[q], dys[q], P.fine[q], beta.data(), beta.data(),
                   true, p, pool_);
    }
    // Values at the powers 1..T.
    std::vector<std::vector<long>> seq(H.size());
    bool skip = false;
    for (int done = 0; done < T && !skip;) {
      const int K = std::min(T - done, 4096);
      std::vector<std::vector<long>> vals;
      std::vector<Outcome> outcome;
      std::vector<int> degs;
      evaluate(im, K, dG, P.nb, p, vals, outcome, degs, depth);
      if (depth == 0) st_.probes += K;
      for (int k = 0; k < K; ++k) {
        const Outcome o = outcome[static_cast<std::size_t>(k)];
        if (o == Outcome::kLower) return Later::kFailed;
        if (o == Outcome::kSkip) {
          if (depth == 0) ++st_.unlucky;
          skip = true;
          break;
        }
        for (std::size_t j = 0; j < H.size(); ++j)
          seq[j].push_back(vals[static_cast<std::size_t>(k)][j]);
      }
      done += K;
      progress("further prime: probes", static_cast<double>(done) / T, depth);
    }
    if (skip) continue;
    {
      Timer t(*this, kStageVander, depth);
      run(H.size(), total_terms(H) * static_cast<std::size_t>(T), [&](std::size_t j) {
        Coeff& C = H[j];
        if (C.t == 0) return;
        const std::size_t t = static_cast<std::size_t>(C.t);
        std::vector<long> c(t + 1), L(t + 1), Q(t + 1), D(2);
        Vander(c.data(), seq[j].data(), mono[j].data(), L.data(), Q.data(), D.data(), C.t, p, 1);
        for (std::size_t i = 0; i < t; ++i) C.residues[i] = static_cast<u64>(c[i]);
      });
    }
    break;
  }
  // CRT: y = a + M * ((c - a) / M mod p), then into the symmetric range of M * p.
  Timer t(*this, kStageCRT, depth);
  const u64 Minv =
      static_cast<u64>(modinv64s(static_cast<long>(residue(M, p)), static_cast<long>(p)));
  mpz_class Mp = M * mpz_class(static_cast<unsigned long>(p)), half = Mp / 2, y;
  bool changed = false;
  for (Coeff& C : H) {
    for (int i = 0; i < C.t; ++i) {
      mpz_class& a = C.coefs[static_cast<std::size_t>(i)];
      const u64 ap = residue(a, p);
      const u64 c = C.residues[static_cast<std::size_t>(i)];
      const u64 d = c >= ap ? c - ap : c + p - ap;
      const u64 k = mulmod(d, Minv, p);
      if (k == 0) continue;
      changed = true;
      y = a + M * mpz_class(static_cast<unsigned long>(k));
      if (y > half) y -= Mp;
      a = y;
    }
  }
  M = Mp;
  return changed ? Later::kChanged : Later::kSame;
}

// Whether every coefficient of H lies well inside the symmetric range of M (2^20 below its
// edge): past that, one more prime is most likely to change nothing, and the exact check is
// tried at once.
bool Engine::settled(const std::vector<Coeff>& H, const mpz_class& M) {
  const std::size_t room = mpz_sizeinbase(M.get_mpz_t(), 2);
  if (room <= 21) return false;
  for (const Coeff& C : H)
    for (const mpz_class& c : C.coefs)
      if (mpz_sizeinbase(c.get_mpz_t(), 2) + 21 > room) return false;
  return true;
}

std::optional<MPoly> Engine::interpolate(Problem& P, int depth, const Certify& certify) {
  int dG = std::min(P.da, P.db);
  std::vector<Coeff> H;
  for (int tries = 0;; ++tries) {
    bool lower = false;
    P.attempt += tries > 0;
    if (first_prime(P, dG, H, depth, lower)) break;
    if (!lower || tries > kMaxRestarts) return std::nullopt;
  }
  if (depth == 0) st_.primes = 1;
  MPoly h;
  h.vars = P.A->vars;
  if (dG == 0) return certify(constant(h.vars, 1));
  auto candidate = [&] {
    // H's terms are distinct: one sort by a mixed-radix key of the exponents (the first
    // variable most significant) puts them in the polynomial's order.
    std::vector<u64> radix(static_cast<std::size_t>(P.n), 1);
    for (const Coeff& C : H)
      for (std::size_t k = 0; k < C.exps.size(); ++k) {
        u64& r = radix[k % static_cast<std::size_t>(P.n)];
        r = std::max<u64>(r, u64{C.exps[k]} + 1);
      }
    struct Term {
      u128 key;
      const Coeff* C;
      int i;
    };
    std::vector<Term> ts;
    ts.reserve(total_terms(H));
    for (const Coeff& C : H)
      for (int i = 0; i < C.t; ++i) {
        const std::uint32_t* e =
            C.exps.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(P.n);
        u128 key = 0;
        for (int v = 0; v < P.n; ++v) key = key * radix[static_cast<std::size_t>(v)] + e[v];
        ts.push_back({key, &C, i});
      }
    std::sort(ts.begin(), ts.end(), [](const Term& a, const Term& b) { return a.key > b.key; });
    MPoly c;
    c.vars = P.A->vars;
    c.exps.reserve(ts.size() * static_cast<std::size_t>(P.n));
    c.coefs.reserve(ts.size());
    for (const Term& t : ts)
      c.push(t.C->exps.data() + static_cast<std::size_t>(t.i) * static_cast<std::size_t>(P.n),
             t.C->coefs[static_cast<std::size_t>(t.i)]);
    return c;
  };
  // The exact check is the certificate: it is tried as soon as the coefficients look settled,
  // and always once a prime changes nothing.
  mpz_class M = mpz_class(static_cast<unsigned long>(kP0));
  if (settled(H, M))
    if (std::optional<MPoly> G = certify(candidate())) return G;
  for (int k = 0;; ++k) {
    const Later r = next_prime(P, dG, H, M, depth);
    if (depth == 0) ++st_.primes;
    if (r == Later::kFailed || k > 100000) return std::nullopt;
    if (r == Later::kSame) return certify(candidate());
    if (settled(H, M))
      if (std::optional<MPoly> G = certify(candidate())) return G;
  }
}

// The smallest exponent of each variable over the terms of f (f nonzero).
std::vector<std::uint32_t> monomial_content(const MPoly& f) {
  std::vector<std::uint32_t> m(f.exp(0), f.exp(0) + f.vars.size());
  for (std::size_t k = 1; k < f.size(); ++k)
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = std::min(m[i], f.exp(k)[i]);
  return m;
}

// sum_j r_j f_j with random multipliers r_j in [1, 2^20]: its gcd with one more polynomial is
// the gcd of them all, unless the draw is unlucky (then the caller's exact division fails).
MPoly combination(const std::vector<MPoly>& fs, SplitMix& rng) {
  MPoly s;
  s.vars = fs.at(0).vars;
  for (const MPoly& f : fs) {
    const mpz_class r = static_cast<unsigned long>(1 + rng.below(1u << 20));
    for (std::size_t k = 0; k < f.size(); ++k) s.push(f.exp(k), f.coefs[k] * r);
  }
  normalise(s);
  return s;
}

MPoly Engine::strip(const MPoly& f, const mpz_class& c, const std::vector<std::uint32_t>& m) {
  // f / (c * x^m), exact, built slice by slice on the pool (a copy of a large f costs an
  // allocation per coefficient).
  MPoly g;
  g.vars = f.vars;
  const std::size_t t = f.size(), n = m.size(), slice = 16384;
  g.exps.resize(f.exps.size());
  g.coefs.resize(t);
  run((t + slice - 1) / slice, t * 8, [&](std::size_t s) {
    for (std::size_t k = s * slice; k < std::min(t, (s + 1) * slice); ++k) {
      for (std::size_t i = 0; i < n; ++i) g.exp(k)[i] = f.exp(k)[i] - m[i];
      if (c == 1)
        g.coefs[k] = f.coefs[k];
      else
        mpz_divexact(g.coefs[k].get_mpz_t(), f.coefs[k].get_mpz_t(), c.get_mpz_t());
    }
  });
  return g;
}

bool Engine::coprime(const MPoly& a, const MPoly& b) {
  // D = gcd(a, b) divides a, so at a point where lc_v(a) does not vanish the image of D in v
  // keeps its degree and divides the images of a and b: images coprime in v mean deg_v D = 0.
  // Coprime images in every variable that both depend on leave D a constant. Any doubt (a
  // common factor of the images, or no good point in three draws) answers false.
  const u64 p = kP0;
  const recip_t R = recip1(p);
  const std::size_t n = a.vars.size();
  const auto da = degrees(a), db = degrees(b);
  std::vector<std::vector<u64>> pw(n);
  std::vector<long> ia, ib;
  auto image = [&](const MPoly& f, std::size_t v, std::vector<long>& out, std::uint32_t d) {
    out.assign(static_cast<std::size_t>(d) + 1, 0);
    for (std::size_t k = 0; k < f.size(); ++k) {
      u64 m = residue(f.coefs[k], p);
      const std::uint32_t* e = f.exp(k);
      for (std::size_t u = 0; u < n; ++u)
        if (u != v && e[u]) m = mulrec64(m, pw[u][e[u]], R);
      long& o = out[e[v]];
      o = static_cast<long>(modp::add(static_cast<u64>(o), m, p));
    }
    int top = static_cast<int>(d);
    while (top >= 0 && out[static_cast<std::size_t>(top)] == 0) --top;
    return top;
  };
  for (std::size_t v = 0; v < n; ++v) {
    if (da[v] == 0 || db[v] == 0) continue;
    bool shown = false;
    for (int tries = 0; tries < 3 && !shown; ++tries) {
      for (std::size_t u = 0; u < n; ++u) {
        const u64 z = 1 + rng_.below(p - 1);
        pw[u].assign(static_cast<std::size_t>(std::max(da[u], db[u])) + 1, 1);
        for (std::size_t e = 1; e < pw[u].size(); ++e) pw[u][e] = mulrec64(pw[u][e - 1], z, R);
      }
      const int ea = image(a, v, ia, da[v]), eb = image(b, v, ib, db[v]);
      if (ea != static_cast<int>(da[v]) || eb < 0) continue;
      if (polgcd64s(ia.data(), ib.data(), ea, eb, static_cast<long>(p)) > 0) return false;
      shown = true;
    }
    if (!shown) return false;
  }
  return true;
}

MPoly Engine::gcd(const MPoly& A, const MPoly& B, int depth) {
  const std::vector<std::string>& vars = A.vars;
  if (depth > 0) ++st_.nested;
  if (A.is_zero() || B.is_zero()) {
    MPoly g = A.is_zero() ? B : A;
    make_leading_positive(g);
    return g;
  }
  // Integer content and monomial content come off first; a single term is then a constant.
  const mpz_class ca = integer_content(A), cb = integer_content(B);
  mpz_class g;
  mpz_gcd(g.get_mpz_t(), ca.get_mpz_t(), cb.get_mpz_t());
  const auto ma = monomial_content(A), mb = monomial_content(B);
  std::vector<std::uint32_t> mg(ma.size());
  for (std::size_t i = 0; i < mg.size(); ++i) mg[i] = std::min(ma[i], mb[i]);
  MPoly mono;
  mono.vars = vars;
  mono.push(mg.data(), g);
  if (A.size() == 1 || B.size() == 1) return mono;
  auto plain = [](const mpz_class& c, const std::vector<std::uint32_t>& m) {
    return c == 1 && std::all_of(m.begin(), m.end(), [](std::uint32_t e) { return e == 0; });
  };
  // At the top, with no integer content, the monomial content may stay in (a copy of A and B
  // costs more than it saves): the images share it, the content in the main variable takes
  // it out, and the gcd found holds it. When the larger degrees do not fit, it comes off.
  if (depth == 0 && ca == 1 && cb == 1 && !(plain(ca, ma) && plain(cb, mb))) {
    try {
      return gcd_contents_off(A, B, mono, depth, true);
    } catch (const GcdError&) {
    }
  }
  const bool pa = plain(ca, ma), pb = plain(cb, mb);
  MPoly A1, B1;
  if (!pa) A1 = strip(A, ca, ma);
  if (!pb) B1 = strip(B, cb, mb);
  return gcd_contents_off(pa ? A : A1, pb ? B : B1, mono, depth, false);
}

MPoly Engine::gcd_contents_off(const MPoly& a, const MPoly& b, const MPoly& mono, int depth,
                               bool carried) {
  // a and b: the inputs without their contents (or with the monomial content carried); mono
  // the gcd of the contents.
  const bool one = is_constant(mono) && mono.coefs[0] == 1;
  auto times_mono = [&](MPoly G) { return carried || one ? G : mul(mono, G); };
  // Coprime (a nested gcd, most often): said by the images in each variable.
  if (depth > 0 && coprime(a, b)) return mono;
  // Equal once the contents are off (up to sign): the gcd is that polynomial. In a nested gcd,
  // also when the smaller divides the other.
  {
    if (depth > 0) {
      const MPoly& s = a.size() <= b.size() ? a : b;
      const MPoly& l = a.size() <= b.size() ? b : a;
      MPoly q;
      if (divide_exact(l, s, q)) {
        MPoly G = s;
        make_leading_positive(G);
        return times_mono(std::move(G));
      }
    }
    if (a.size() == b.size() && a.exps == b.exps) {
      const int sign = a.coefs[0] == b.coefs[0] ? 1 : (a.coefs[0] == -b.coefs[0] ? -1 : 0);
      bool same = sign != 0;
      for (std::size_t k = 1; same && k < a.size(); ++k)
        same = sign > 0 ? a.coefs[k] == b.coefs[k] : a.coefs[k] == -b.coefs[k];
      if (same) {
        MPoly G = a;
        make_leading_positive(G);
        return times_mono(std::move(G));
      }
    }
  }
  return times_mono(gcd_primitive(a, b, depth));
}

MPoly Engine::content(const std::vector<CoeffsOf>& from, const MPoly& first, int depth) {
  // gcd(first, the coefficients in x below the top of each polynomial in `from`): the smallest
  // coefficient first (most often that leaves a constant), then one gcd with a random
  // combination of the others, checked by exact division, and if that fails the gcds one at a
  // time.
  MPoly c = first;
  if (is_constant(c)) return c;
  struct Ref {
    const MPoly* f;
    int x;
    std::uint32_t d;
    std::size_t size;
  };
  std::vector<Ref> refs;
  for (const CoeffsOf& cf : from) {
    std::vector<std::size_t> count(cf.top + 1, 0);
    for (std::size_t k = 0; k < cf.f->size(); ++k) ++count[cf.f->exp(k)[cf.x]];
    for (std::uint32_t d = 0; d < cf.top; ++d)
      if (count[d] > 0) refs.push_back({cf.f, cf.x, d, count[d]});
  }
  if (refs.empty()) return c;
  std::sort(refs.begin(), refs.end(), [](const Ref& a, const Ref& b) { return a.size < b.size; });
  c = gcd(c, coefficient(*refs[0].f, refs[0].x, refs[0].d), depth + 1);
  if (is_constant(c) || refs.size() == 1) return c;
  if (c.size() == 1) {
    // A monomial: its gcd with the rest is the smallest exponents and the integer gcd, in one
    // pass over their terms.
    std::vector<std::uint32_t> e(c.exp(0), c.exp(0) + c.vars.size());
    mpz_class k = abs(c.coefs[0]);
    for (const CoeffsOf& cf : from)
      for (std::size_t t = 0; t < cf.f->size(); ++t) {
        if (cf.f->exp(t)[cf.x] >= cf.top) continue;
        for (std::size_t i = 0; i < e.size(); ++i)
          if (static_cast<int>(i) != cf.x) e[i] = std::min(e[i], cf.f->exp(t)[i]);
        if (k != 1) mpz_gcd(k.get_mpz_t(), k.get_mpz_t(), cf.f->coefs[t].get_mpz_t());
      }
    MPoly m;
    m.vars = c.vars;
    m.push(e.data(), k);
    return m;
  }
  std::vector<MPoly> fs;
  for (std::size_t i = 1; i < refs.size(); ++i)
    fs.push_back(coefficient(*refs[i].f, refs[i].x, refs[i].d));
  MPoly q;
  {
    MPoly trial = gcd(c, fs.size() == 1 ? fs[0] : combination(fs, rng_), depth + 1);
    bool divides = true;
    for (const MPoly& f : fs)
      if (!(divides = divide_exact(f, trial, q))) break;
    if (divides) return trial;
  }
  for (const MPoly& f : fs) {
    if (is_constant(c)) break;
    c = gcd(c, f, depth + 1);
  }
  return c;
}

MPoly Engine::gcd_primitive(const MPoly& A, const MPoly& B, int depth) {
  // A and B: no integer content, two terms or more; no monomial content but at the top.
  const std::vector<std::string>& vars = A.vars;
  const int n = A.n();
  const auto dA = degrees(A), dB = degrees(B);
  int x = -1;
  std::uint32_t best = 0;
  for (int v = 0; v < n; ++v) {
    const std::uint32_t m =
        std::min(dA[static_cast<std::size_t>(v)], dB[static_cast<std::size_t>(v)]);
    if (m > best) {
      best = m;
      x = v;
    }
  }
  if (x < 0) return constant(vars, 1);  // no variable common to both
  if (depth == 0) st_.main_var = x;
  // The images are dense in x (and y): their size and the univariate gcds grow with the degrees.
  {
    const std::uint32_t dmax =
        std::max(dA[static_cast<std::size_t>(x)], dB[static_cast<std::size_t>(x)]);
    if (dmax > static_cast<std::uint32_t>(kMaxMainDegree))
      throw GcdError("degree " + std::to_string(dmax) + " in the main variable " +
                     vars[static_cast<std::size_t>(x)] +
                     " is more than the dense univariate "
                     "images take (at most " +
                     std::to_string(kMaxMainDegree) + ")");
  }

  // Gamma and the content in x: the gcd of all coefficients of A and B in x.
  MPoly Gamma, C, A2, B2, Gamma2;
  {
    Timer t(*this, kStageLeading, depth);
    const std::uint32_t da = dA[static_cast<std::size_t>(x)], db = dB[static_cast<std::size_t>(x)];
    Gamma = gcd(coefficient(A, x, da), coefficient(B, x, db), depth + 1);
    C = Gamma;
    if (!is_constant(Gamma)) {
      C = content({{&A, x, da}, {&B, x, db}}, Gamma, depth);
    }
    if (is_constant(C)) {
      C = constant(vars, 1);
    } else if (C.size() == 1) {
      // A monomial (the monomial content carried from the top): A, B and Gamma stay whole; the
      // gcd of the images holds it, and the primitive part of H in x leaves it out.
    } else if (!divide_exact(A, C, A2) || !divide_exact(B, C, B2) ||
               !divide_exact(Gamma, C, Gamma2)) {
      throw GcdError("internal: the content does not divide");
    }
  }

  Problem P;
  const bool whole = C.size() == 1;
  P.A = whole ? &A : &A2;
  P.B = whole ? &B : &B2;
  P.Gamma = whole ? &Gamma : &Gamma2;
  P.x = x;
  P.n = n;
  P.da = static_cast<int>(dA[static_cast<std::size_t>(x)]);
  P.db = static_cast<int>(dB[static_cast<std::size_t>(x)]);
  {
    const auto d2a = whole ? dA : degrees(*P.A), d2b = whole ? dB : degrees(*P.B),
               dg = degrees(*P.Gamma);
    // y: the other variable of largest degree in both, kept in the images as a second main
    // variable (dense in y): each sparse coefficient then has fewer terms, and fewer
    // evaluations of A and B are needed.
    P.y = -1;
    std::uint32_t ybest = 0;
    for (int v = 0; v < n; ++v) {
      const std::size_t vi = static_cast<std::size_t>(v);
      if (v != x && std::min(d2a[vi], d2b[vi]) > ybest) {
        ybest = std::min(d2a[vi], d2b[vi]);
        P.y = v;
      }
    }
    if (P.y >= 0) {
      const std::size_t yi = static_cast<std::size_t>(P.y);
      P.ya = static_cast<int>(d2a[yi]);
      P.yb = static_cast<int>(d2b[yi]);
      P.yg = static_cast<int>(dg[yi]);
      P.nb = static_cast<int>(std::min(d2a[yi], d2b[yi]) + dg[yi]) + 1;
    }
    if (depth == 0) st_.second_var = P.y;
    if (static_cast<std::size_t>(std::max(P.da, P.db) + 1) *
            static_cast<std::size_t>(std::max(P.ya, P.yb) + 1) >
        kMaxDenseImage)
      throw GcdError("degrees " + std::to_string(std::max(P.da, P.db)) + " and " +
                     std::to_string(std::max(P.ya, P.yb)) +
                     " in the main variables make dense "
                     "images of more than " +
                     std::to_string(kMaxDenseImage) + " coefficients");
    u128 span = 1, w = 1;
    for (int v = 0; v < n; ++v) {
      if (v == x || v == P.y) continue;
      const std::size_t vi = static_cast<std::size_t>(v);
      const u64 r = u64{std::min(d2a[vi], d2b[vi])} + dg[vi] + 1;
      P.others.push_back(v);
      P.radix.push_back(r);
      P.weight.push_back(static_cast<u64>(w));
      span *= r;
      w = span;
      if (span > kP0 - 1) {
        char msg[400];
        std::snprintf(
            msg, sizeof msg,
            "the degree bounds do not fit one Kronecker substitution: with %s as the main "
            "variable, the product of (bound + 1) over the other variables exceeds "
            "p - 1 = 29*2^57",
            vars[static_cast<std::size_t>(x)].c_str());
        throw GcdError(msg);
      }
    }
    P.span = static_cast<u64>(span);
  }
  {
    Timer t(*this, kStageLayout, depth);
    // Each host object holds its terms in ascending order of (degree in x, degree in y).
    const int dys[3] = {P.ya, P.yb, P.yg};
    int q = 0;
    for (const MPoly* f : {P.A, P.B, P.Gamma}) {
      const std::size_t ny = static_cast<std::size_t>(dys[q]) + 1;
      auto group = [&](std::size_t k) {
        return static_cast<std::size_t>(f->exp(k)[x]) * ny + (P.y >= 0 ? f->exp(k)[P.y] : 0);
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
      std::vector<UINT64> words(t);
      run(slices, t * static_cast<std::size_t>(n), [&](std::size_t c) {
        std::vector<long> ev(static_cast<std::size_t>(n));
        std::vector<std::size_t>& next = at[c];
        for (std::size_t k = lo(c); k < lo(c + 1); ++k) {
          const std::size_t pos = next[group(k)]++;
          for (int v = 0; v < n; ++v) ev[static_cast<std::size_t>(v)] = f->exp(k)[v];
          order[pos] = k;
          words[pos] = stub::pack(ev);
        }
      });
      P.packed.push_back(std::move(words));
      P.order.push_back(std::move(order));
      P.fine.push_back(std::move(fine));
      ++q;
    }
    P.hosts = std::make_unique<HostSet>(std::vector<const MPoly*>{P.A, P.B, P.Gamma}, P.packed,
                                        P.order, pool_);
  }

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0 && depth == 0) ++st_.retries;
    P.attempt += attempt > 0;
    std::optional<MPoly> G = interpolate(P, depth, [&](const MPoly& H) -> std::optional<MPoly> {
      Timer t(*this, kStageCheck, depth);
      // G2 = the primitive part of H in x: divide by the gcd of its coefficients.
      const auto dh = degrees(H);
      const std::uint32_t top = dh[static_cast<std::size_t>(x)];
      MPoly c = coefficient(H, x, top);
      if (!is_constant(c)) c = content({{&H, x, top}}, c, depth);
      MPoly G2;
      if (is_constant(c)) {
        G2 = divide_coefficients(H, integer_content(H));
      } else if (!divide_exact(H, c, G2)) {
        return std::nullopt;
      }
      MPoly g = C.size() == 1 && is_constant(C) && C.coefs[0] == 1 ? std::move(G2) : mul(C, G2);
      make_leading_positive(g);
      MPoly qa, qb;
      bool okA = false, okB = false;
      run(2, A.size() + B.size(), [&](std::size_t i) {
        if (i == 0)
          okA = divide_exact(A, g, qa);
        else
          okB = divide_exact(B, g, qb);
      });
      if (okA && okB) return g;
      return std::nullopt;
    });
    if (G) return *G;
  }
  throw GcdError("no certified gcd after " + std::to_string(kAttempts) +
                 " interpolations (every one failed its exact check)");
}

}  // namespace

const char* stage_name(int s) { return kStageNames[s]; }

void check_fits_host(const MPoly& a, const MPoly& b) {
  const int n = a.n();
  if (n > kMaxVars)
    throw GcdError("too many variables: " + std::to_string(n) + " (the readers take at most " +
                   std::to_string(kMaxVars) + ")");
  if (n == 0) return;
  const int w = stub::pack_width(n);
  const u64 field_max = (u64{1} << w) - 1;
  const int top_bits = 64 - n * w;  // the readers used here never read the total
  for (const MPoly* f : {&a, &b}) {
    for (std::size_t k = 0; k < f->size(); ++k) {
      u64 total = 0;
      for (int v = 0; v < n; ++v) {
        const u64 e = f->exp(k)[v];
        if (e > field_max)
          throw GcdError("exponent " + std::to_string(e) + " of " +
                         f->vars[static_cast<std::size_t>(v)] +
                         " does not fit the host's packed monomial: with " + std::to_string(n) +
                         " variables an exponent has " + std::to_string(w) + " bits (at most " +
                         std::to_string(field_max) + ")");
        total += e;
      }
      if (top_bits < 64 && (total >> top_bits) != 0)
        throw GcdError("total degree " + std::to_string(total) +
                       " does not fit the host's packed monomial (" + std::to_string(top_bits) +
                       " bits are left for it)");
    }
  }
  // Coefficients of a DAG_POLY are immediate integers: every prime's layout reduces them.
  // Term counts are ints in the readers.
  if (a.size() > static_cast<std::size_t>(INT32_MAX / 2) ||
      b.size() > static_cast<std::size_t>(INT32_MAX / 2))
    throw GcdError("too many terms for the readers (at most 2^30)");
}

MPoly gcd(const MPoly& a, const MPoly& b, Pool& pool, const GcdOptions& opt, GcdStats& stats) {
  Engine e(pool, opt, stats);
  return e.gcd(a, b, 0);
}

}  // namespace gcd6::app
