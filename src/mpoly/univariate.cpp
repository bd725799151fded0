// The gcd over Z in one variable, for inputs of high degree that the dense method leaves to the
// sparse one (few terms over a long range): the images are the problem itself, so no
// interpolation is needed, only primes.
//
// At a word prime p that divides neither leading coefficient, G = gcd(A, B) keeps its degree
// modulo p and divides both images, so deg gcd(A_p, B_p) >= deg G, with equality but for the
// finitely many primes that divide a subresultant. Degree 0 at one such prime proves G = 1 (A
// and B reach this method without integer content). Otherwise Gamma = gcd(lc A, lc B) is a
// multiple of lc G, and Gamma * (the monic gcd modulo p) is the image of H = (Gamma / lc G) G
// at every prime of the least degree seen; Chinese remaindering over those primes gives H once
// a prime changes nothing (or the values sit well inside the range), and G is its primitive
// part, made positive.
//
// The proof is the exact division of A and B by G, shown modulo primes: at a prime q that does
// not divide lc G, A_q = G_q Q_q + R_q with R_q = 0 if G divides A; a nonzero R_q proves it does
// not. With Q the Chinese remainder of the Q_q over primes of product M, G Q = A mod M, and
// each coefficient of G Q is a sum of at most t = min(#G, #Q) products, so
//   |G Q - A|_inf <= |A|_inf + t |G|_inf |Q|_inf =: bound,
// and M > bound makes G Q - A, a multiple of M, zero. Once a prime leaves Q unchanged, a later
// prime q shows G Q = A mod q by one transform product instead of a division (where the product
// differs, the division decides). One prime suffices whenever the quotient's coefficients are
// small beside it (x^n - 1 over x - 1: all ones). When the quotients ask for
// more primes than kCheckPrimes, the method gives up and the caller's general method answers.
//
// The modular gcd runs the Euclidean steps itself while each one's remainder falls below half
// its divisor's degree: the next quotient is then long, and one division (classical for a
// short divisor, by the reversed inverse otherwise) costs less than the half-GCD's recursion
// spends on it (x^1000000 - 1 and x^999999 - 1: two divisions, no half-GCD). The first step is
// always taken: when it drops one degree, as for random inputs, it costs one pass.
#include "mpoly/univariate.hpp"

#include <gcd6.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <mutex>
#include <utility>

#include "mpoly/modp.hpp"
#include "mpoly/modular.hpp"

namespace gcd6::mpoly::univariate {

namespace {

using u64 = std::uint64_t;

using Clock = std::chrono::steady_clock;

// Primes of the gcd images (a prime of too high a degree counts too) and of one proof.
constexpr int kGcdPrimes = 64;
// A proof takes up to kCheckPrimes primes, and two more per word of A's largest coefficient:
// the quotient's coefficients are seldom much larger.
constexpr int kCheckPrimes = 8;
// The values are settled when each is this many bits inside the product of the primes.
constexpr std::size_t kSettledBits = 21;

// The i-th word prime below 2^62 in descending order (modular::Primes), found once per process:
// the search costs more than the gcd of small inputs.
u64 prime(std::size_t i) {
  static std::mutex lock;
  static std::vector<u64> table;
  static modular::Primes primes;
  const std::lock_guard<std::mutex> hold(lock);
  while (table.size() <= i) table.push_back(primes.next());
  return table[i];
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The dense image of f (degree d in x) modulo p in out[0..d].
void image(const MPoly& f, int x, u64 p, std::vector<long>& out, int d) {
  out.assign(static_cast<std::size_t>(d) + 1, 0);
  const std::size_t xi = static_cast<std::size_t>(x);
  for (std::size_t k = 0; k < f.size(); ++k)
    out[static_cast<std::size_t>(f.exp(k)[xi])] =
        static_cast<long>(modular::residue(f.coefs[k], p));
}

int degree(const MPoly& f, int x) {
  return static_cast<int>(f.exp(0)[static_cast<std::size_t>(x)]);  // terms in descending order
}

// c_0 + c_1 x + ... as a polynomial over vars (the zero coefficients left out).
template <class C>
MPoly from_dense(const std::vector<C>& c, std::size_t first, std::size_t len,
                 const std::vector<std::string>& vars, int x) {
  MPoly f;
  f.vars = vars;
  std::vector<Exp> e(vars.size(), 0);
  for (std::size_t i = len; i-- > 0;) {
    if (c[first + i] == 0) continue;
    e[static_cast<std::size_t>(x)] = static_cast<Exp>(i);
    f.push(e.data(), mpz_class(c[first + i]));
  }
  return f;
}

// a[0..d] made monic (a[d] invertible).
void monic(std::vector<long>& a, int d, u64 p) {
  const modp::Fixed inv(
      static_cast<u64>(modinv64s(a[static_cast<std::size_t>(d)], static_cast<long>(p))), p);
  for (int i = 0; i < d; ++i)
    a[static_cast<std::size_t>(i)] =
        static_cast<long>(inv.mul(static_cast<u64>(a[static_cast<std::size_t>(i)]), p));
  a[static_cast<std::size_t>(d)] = 1;
}

// A sparse image: (exponent, residue) pairs, exponents descending, residues nonzero.
using Terms = std::vector<std::pair<u64, u64>>;

Terms terms(const MPoly& f, int x, u64 p) {
  Terms t;
  t.reserve(f.size());
  for (std::size_t k = 0; k < f.size(); ++k)
    if (const u64 v = modular::residue(f.coefs[k], p))
      t.emplace_back(static_cast<u64>(f.exp(k)[static_cast<std::size_t>(x)]), v);
  return t;
}

// r = r mod s by steps on the terms, while the quotient has at most kSparseSteps terms; false
// when it needs more (r is then unspecified). Each step costs #r + #s.
constexpr int kSparseSteps = 64;
bool reduce(Terms& r, const Terms& s, u64 p) {
  const u64 ds = s[0].first;
  const modp::Fixed inv(modular::inverse(s[0].second, p), p);
  Terms out;
  for (int step = 0;; ++step) {
    if (r.empty() || r[0].first < ds) return true;
    if (step == kSparseSteps) return false;
    const u64 q = inv.mul(r[0].second, p), shift = r[0].first - ds;
    const modp::Fixed Q(q, p);
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < r.size() || j < s.size()) {
      const u64 es = j < s.size() ? s[j].first + shift : 0;
      if (j >= s.size() || (i < r.size() && r[i].first > es)) {
        out.push_back(r[i++]);
      } else {
        u64 v = modp::neg(Q.mul(s[j].second, p), p);
        if (i < r.size() && r[i].first == es) v = modp::add(v, r[i++].second, p);
        if (v) out.emplace_back(es, v);
        ++j;
      }
    }
    r.swap(out);
  }
}

// (u v) mod m, m monic of degree d >= 1, u and v of degree below d.
std::vector<u64> mulmod_short(const std::vector<u64>& u, const std::vector<u64>& v,
                              const std::vector<long>& m, u64 p) {
  const std::size_t d = m.size() - 1;
  std::vector<u64> w(2 * d - 1, 0);
  for (std::size_t i = 0; i < d; ++i)
    if (u[i])
      for (std::size_t j = 0; j < d; ++j)
        w[i + j] = modp::add(w[i + j], modular::mulmod(u[i], v[j], p), p);
  for (std::size_t k = w.size(); k-- > d;)
    if (const u64 q = w[k])
      for (std::size_t j = 0; j < d; ++j)
        w[k - d + j] = modp::sub(w[k - d + j], modular::mulmod(q, static_cast<u64>(m[j]), p), p);
  w.resize(d);
  return w;
}

// s mod m for sparse s, m of degree d >= 1 (any leading coefficient): the sum of each term's
// coefficient times x^e mod m, by binary powering.
std::vector<u64> mod_short(const Terms& s, std::vector<long> m, u64 p) {
  const std::size_t d = m.size() - 1;
  monic(m, static_cast<int>(d), p);
  std::vector<u64> sum(d, 0), xs(d, 0);
  if (d > 1)
    xs[1] = 1;
  else
    xs[0] = modp::neg(static_cast<u64>(m[0]), p);  // x mod (x + m0)
  for (const auto& [e, c] : s) {
    std::vector<u64> pw(d, 0);
    pw[0] = 1;
    for (int bit = std::bit_width(e) - 1; bit >= 0; --bit) {
      pw = mulmod_short(pw, pw, m, p);
      if ((e >> bit) & 1) pw = mulmod_short(pw, xs, m, p);
    }
    for (std::size_t i = 0; i < d; ++i) sum[i] = modp::add(sum[i], modular::mulmod(pw[i], c, p), p);
  }
  return sum;
}

// a[0..da] divided by g (degree dg >= 1, g[dg] invertible) in place, as poldiv64s leaves it;
// for a short g by fixed multipliers (one product per coefficient and term of g, and none for
// a coefficient +-1), else poldiv64s. Returns the trimmed degree of the remainder. x^999999 - 1
// over x - 1: 7.5 ms by poldiv64s's classical division, about 1 ms here. The bound 16 is not
// tuned: both are classical below it, and this one saves its products only for short divisors.
constexpr int kShortDivisor = 16;
int divide(std::vector<long>& a, int da, const std::vector<long>& g, int dg, u64 p) {
  if (dg > kShortDivisor || da < dg)
    return poldiv64s(a.data(), g.data(), da, dg, static_cast<long>(p));
  const modp::Fixed inv(
      static_cast<u64>(modinv64s(g[static_cast<std::size_t>(dg)], static_cast<long>(p))), p);
  modp::Fixed m[kShortDivisor];
  for (int j = 0; j < dg; ++j)
    m[j] = modp::Fixed(modp::neg(static_cast<u64>(g[static_cast<std::size_t>(j)]), p), p);
  u64* w = reinterpret_cast<u64*>(a.data());
  // Divisors of x^n - 1 and their kin have coefficients +-1: those products are skipped.
  const bool unit = inv.w == 1;
  bool ones[kShortDivisor];
  for (int j = 0; j < dg; ++j) ones[j] = m[j].w == 1;
  for (int k = da; k >= dg; --k) {
    const u64 q = unit ? w[k] : inv.mul(w[k], p);
    w[k] = q;
    u64* base = w + (k - dg);
    for (int j = 0; j < dg; ++j) base[j] = modp::add(base[j], ones[j] ? q : m[j].mul(q, p), p);
  }
  int r = dg - 1;
  while (r >= 0 && w[r] == 0) --r;
  return r;
}

enum class Proof { kDivides, kNot, kUnknown };

// Whether g (degree dg, integer coefficients, lc nonzero) divides F over Z, by the argument
// above; the quotient in q when asked for. a: scratch.
Proof prove(const MPoly& F, int x, const std::vector<mpz_class>& g, bool want, MPoly* q,
            std::vector<long>& a) {
  const int df = degree(F, x), dg = static_cast<int>(g.size()) - 1;
  if (df < dg) return Proof::kNot;
  mpz_class fmax = 0, gmax = 0;
  for (const mpz_class& c : F.coefs)
    if (mpz_cmpabs(c.get_mpz_t(), fmax.get_mpz_t()) > 0) fmax = abs(c);
  std::size_t tg = 0;
  for (const mpz_class& c : g) {
    if (mpz_cmpabs(c.get_mpz_t(), gmax.get_mpz_t()) > 0) gmax = abs(c);
    tg += c != 0;
  }
  const std::size_t lq = static_cast<std::size_t>(df - dg) + 1;
  std::vector<long> q1;       // the first prime's quotient (its residues), once a second is needed
  std::vector<mpz_class> qz;  // from the second prime on
  std::vector<long> gq(static_cast<std::size_t>(dg) + 1);
  mpz_class M = 1;
  u64 p1 = 0;
  // Past M > cap = 2 (|F| + tg 2^df ||F||_2) the remainders would give the true quotient. It is
  // formed only once a prime leaves the bound unmet: most proofs end at their first prime, and
  // the squares of F's coefficients cost as much as the image.
  mpz_class cap = 0;
  auto past_cap = [&] {
    if (cap == 0) {
      mpz_class norm2 = 0;
      for (const mpz_class& c : F.coefs)
        mpz_addmul(norm2.get_mpz_t(), c.get_mpz_t(), c.get_mpz_t());
      mpz_sqrt(cap.get_mpz_t(), norm2.get_mpz_t());
      cap += 1;
      cap <<= static_cast<mp_bitcnt_t>(df);
      cap = 2 * (fmax + cap * static_cast<unsigned long>(tg));
    }
    return M > cap;
  };
  // Once a prime leaves every value of Q unchanged, Q is taken as found: each later prime
  // checks G Q = F modulo p by one product, about half a division by a long divisor
  // (dense-v1-g1000c9000-b500: 0.13 ms against 0.26 ms a prime), and a prime where it fails
  // divides after all, so that "does not divide" still rests on a nonzero remainder.
  bool settled = false;
  std::vector<long> qr, prod;  // Q mod p and G Q mod p
  mpz_class qmax = 0;
  std::size_t tq = 0;
  const int budget = kCheckPrimes + 2 * static_cast<int>(mpz_sizeinbase(fmax.get_mpz_t(), 2) / 61);
  for (int k = 0, i = 0; k < budget; ++i) {
    const u64 p = prime(static_cast<std::size_t>(i));
    if (modular::residue(g.back(), p) == 0) continue;
    for (int i = 0; i <= dg; ++i)
      gq[static_cast<std::size_t>(i)] =
          static_cast<long>(modular::residue(g[static_cast<std::size_t>(i)], p));
    image(F, x, p, a, df);
    if (settled) {
      qr.resize(lq);
      prod.resize(static_cast<std::size_t>(df) + 1);
      for (std::size_t i = 0; i < lq; ++i) qr[i] = static_cast<long>(modular::residue(qz[i], p));
      polmul64s(gq.data(), qr.data(), prod.data(), dg, static_cast<int>(lq) - 1,
                static_cast<long>(p));
      if (std::equal(prod.begin(), prod.end(), a.begin())) {
        M *= static_cast<unsigned long>(p);
        ++k;
        const mpz_class bound = fmax + static_cast<unsigned long>(std::min(tg, tq)) * gmax * qmax;
        if (M > bound) {
          if (want) *q = from_dense(qz, 0, lq, F.vars, x);
          return Proof::kDivides;
        }
        if (past_cap()) return Proof::kNot;
        continue;
      }
      settled = false;
    }
    if (divide(a, df, gq, dg, p) >= 0) return Proof::kNot;
    const long* qp = a.data() + dg;
    qmax = 0;
    tq = 0;
    if (k == 0) {
      u64 m = 0;
      for (std::size_t i = 0; i < lq; ++i) {
        const u64 r = static_cast<u64>(qp[i]);
        m = std::max(m, r > p / 2 ? p - r : r);
        tq += r != 0;
      }
      qmax = static_cast<unsigned long>(m);
      M = static_cast<unsigned long>(p);
      p1 = p;
    } else {
      if (k == 1) {
        qz.resize(lq);
        for (std::size_t i = 0; i < lq; ++i)
          qz[i] = modular::symmetric(static_cast<u64>(q1[i]), p1);
      }
      const u64 minv = modular::inverse(mpz_fdiv_ui(M.get_mpz_t(), p), p);
      const mpz_class Mp = M * static_cast<unsigned long>(p), half = Mp / 2;
      bool changed = false;
      for (std::size_t i = 0; i < lq; ++i) {
        changed |= modular::crt_step(qz[i], static_cast<u64>(qp[i]), p, M, minv, Mp, half);
        if (mpz_cmpabs(qz[i].get_mpz_t(), qmax.get_mpz_t()) > 0) qmax = abs(qz[i]);
        tq += qz[i] != 0;
      }
      M = Mp;
      settled = !changed && dg > kShortDivisor;
    }
    ++k;
    const mpz_class bound = fmax + static_cast<unsigned long>(std::min(tg, tq)) * gmax * qmax;
    if (M > bound) {
      if (want && k == 1) {
        std::vector<mpz_class> c(lq);
        for (std::size_t i = 0; i < lq; ++i) c[i] = modular::symmetric(static_cast<u64>(qp[i]), p);
        *q = from_dense(c, 0, lq, F.vars, x);
      } else if (want) {
        *q = from_dense(qz, 0, lq, F.vars, x);
      }
      return Proof::kDivides;
    }
    if (past_cap()) return Proof::kNot;
    if (k == 1) {  // keep the residues; the next prime's image goes to fresh words
      q1.assign(qp, qp + lq);
    }
  }
  return Proof::kUnknown;
}

}  // namespace

bool applies(const MPoly& A, const MPoly& B, int x) {
  if (A.is_zero() || B.is_zero()) return false;
  const std::size_t n = A.vars.size(), xi = static_cast<std::size_t>(x);
  for (const MPoly* f : {&A, &B}) {
    if (f->exp(0)[xi] == 0) return false;
    for (std::size_t k = 0; k < f->size(); ++k)
      for (std::size_t i = 0; i < n; ++i)
        if (i != xi && f->exp(k)[i] != 0) return false;
  }
  return true;
}

int gcd_mod(std::vector<long>& a, int da, std::vector<long>& b, int db, long p) {
  if (da < db) {
    std::swap(a, b);
    std::swap(da, db);
  }
  const u64 up = static_cast<u64>(p);
  for (;;) {
    if (db == 0) {  // a nonzero constant
      a[0] = 1;
      return 0;
    }
    const int r = poldiv64s(a.data(), b.data(), da, db, p);  // the remainder in a[0..r]
    std::swap(a, b);
    if (r < 0) {  // b divided a: b, made monic, is the gcd
      monic(a, db, up);
      return db;
    }
    da = db;
    db = r;
    if (2 * r >= da) break;  // the next quotient is short: the half-GCD's case
  }
  return polgcd64s(a.data(), b.data(), da, db, p);
}

static int gcd_mod(const MPoly& A, const MPoly& B, int x, u64 p, std::vector<long>& a,
                   std::vector<long>& b) {
  const MPoly* F = &A;
  const MPoly* S = &B;
  if (degree(A, x) < degree(B, x)) std::swap(F, S);
  const Terms tf = terms(*F, x, p), ts = terms(*S, x, p);
  Terms r = tf;
  const u64 ds = ts[0].first;
  if (reduce(r, ts, p)) {
    if (r.empty()) {  // S divides F modulo p
      image(*S, x, p, a, static_cast<int>(ds));
      monic(a, static_cast<int>(ds), p);
      return static_cast<int>(ds);
    }
    // gcd(F, S) = gcd(S, R), R = F mod S of degree dr < deg S. When R is short, S mod R by
    // powers of x modulo R, term by term, costs less than a pass over S.
    const u64 dr = r[0].first;
    const double cost = static_cast<double>(ts.size()) * static_cast<double>(std::bit_width(ds)) *
                        static_cast<double>((dr + 1) * (dr + 1)) * 3;
    if (dr == 0) {
      a.assign(1, 1);
      return 0;
    }
    if (cost <= static_cast<double>(ds)) {
      std::vector<long> rd(static_cast<std::size_t>(dr) + 1, 0);
      for (const auto& [e, v] : r) rd[static_cast<std::size_t>(e)] = static_cast<long>(v);
      const std::vector<u64> sm = mod_short(ts, rd, p);
      int dm = static_cast<int>(dr) - 1;
      while (dm >= 0 && sm[static_cast<std::size_t>(dm)] == 0) --dm;
      a = rd;
      if (dm < 0) {
        monic(a, static_cast<int>(dr), p);
        return static_cast<int>(dr);
      }
      b.assign(sm.begin(), sm.begin() + dm + 1);
      return polgcd64s(a.data(), b.data(), static_cast<int>(dr), dm, static_cast<long>(p));
    }
    image(*S, x, p, a, static_cast<int>(ds));
    b.assign(static_cast<std::size_t>(ds) + 1, 0);
    for (const auto& [e, v] : r) b[static_cast<std::size_t>(e)] = static_cast<long>(v);
    return gcd_mod(a, static_cast<int>(ds), b, static_cast<int>(dr), static_cast<long>(p));
  }
  const int df = degree(*F, x), dsi = degree(*S, x);
  image(*F, x, p, a, df);
  image(*S, x, p, b, dsi);
  return gcd_mod(a, df, b, dsi, static_cast<long>(p));
}

std::optional<Result> gcd(const MPoly& A, const MPoly& B, int x, bool cofactors, Stats& st) {
  const int da = degree(A, x), db = degree(B, x);
  mpz_class gamma;
  mpz_gcd(gamma.get_mpz_t(), A.coefs[0].get_mpz_t(), B.coefs[0].get_mpz_t());
  const std::size_t room = static_cast<std::size_t>(std::max(da, db)) + 1;
  std::vector<long> a, b;
  a.reserve(room);
  b.reserve(room);
  int dmin = std::min(da, db) + 1;  // no image yet
  std::vector<mpz_class> H;
  mpz_class M = 1;
  int used = 0;
  for (int k = 0; k < kGcdPrimes; ++k) {
    const Clock::time_point t0 = Clock::now();
    const u64 p = prime(static_cast<std::size_t>(k));
    const u64 gp = modular::residue(gamma, p);
    if (modular::residue(A.coefs[0], p) == 0 || modular::residue(B.coefs[0], p) == 0) continue;
    const int d = gcd_mod(A, B, x, p, a, b);
    ++st.primes;
    if (d == 0) {  // coprime: G = 1
      st.ms_gcd += ms_since(t0);
      Result r;
      r.G.vars = A.vars;
      std::vector<Exp> e(A.vars.size(), 0);
      r.G.push(e.data(), 1);
      if (cofactors) {
        r.abar = A;
        r.bbar = B;
      }
      return r;
    }
    if (d > dmin) {  // unlucky
      ++st.unlucky;
      st.ms_gcd += ms_since(t0);
      continue;
    }
    bool changed = true;
    if (d < dmin) {
      dmin = d;
      used = 0;
      H.assign(static_cast<std::size_t>(d) + 1, 0);
      const modp::Fixed s(gp, p);
      for (int j = 0; j <= d; ++j)
        H[static_cast<std::size_t>(j)] =
            modular::symmetric(s.mul(static_cast<u64>(a[static_cast<std::size_t>(j)]), p), p);
      M = static_cast<unsigned long>(p);
    } else {
      const u64 minv = modular::inverse(mpz_fdiv_ui(M.get_mpz_t(), p), p);
      const mpz_class Mp = M * static_cast<unsigned long>(p), half = Mp / 2;
      const modp::Fixed s(gp, p);
      changed = false;
      for (int j = 0; j <= d; ++j)
        changed |= modular::crt_step(H[static_cast<std::size_t>(j)],
                                     s.mul(static_cast<u64>(a[static_cast<std::size_t>(j)]), p), p,
                                     M, minv, Mp, half);
      M = Mp;
    }
    ++used;
    st.ms_gcd += ms_since(t0);
    bool settled = !changed;
    if (!settled) {
      const std::size_t bits = mpz_sizeinbase(M.get_mpz_t(), 2);
      settled = true;
      for (const mpz_class& c : H)
        if (mpz_sizeinbase(c.get_mpz_t(), 2) + kSettledBits > bits) {
          settled = false;
          break;
        }
    }
    if (!settled) continue;
    // The candidate: H's primitive part, made positive.
    const Clock::time_point t1 = Clock::now();
    std::vector<mpz_class> g = H;
    mpz_class c = 0;
    for (const mpz_class& v : g) mpz_gcd(c.get_mpz_t(), c.get_mpz_t(), v.get_mpz_t());
    if (g.back() < 0) c = -c;
    for (mpz_class& v : g) mpz_divexact(v.get_mpz_t(), v.get_mpz_t(), c.get_mpz_t());
    Result r;
    const Proof pa = prove(A, x, g, cofactors, &r.abar, a);
    const Proof pb = pa == Proof::kDivides ? prove(B, x, g, cofactors, &r.bbar, a) : pa;
    st.ms_check += ms_since(t1);
    if (pa == Proof::kUnknown || pb == Proof::kUnknown) return std::nullopt;
    if (pb == Proof::kDivides) {
      r.G = from_dense(g, 0, g.size(), A.vars, x);
      return r;
    }
    // Not a divisor: every prime so far was unlucky; more primes.
  }
  return std::nullopt;
}

}  // namespace gcd6::mpoly::univariate
