// Sparse modular gcd in several variables over Z: the recursion on contents and leading
// coefficients, and the choice of the main variables. The stages it runs are in the files
// engine.hpp lists.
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
// A second main variable y stays dense in the images too, so each sparse coefficient of H is
// one in x and y. In many variables of low degree most terms hold neither, and one coefficient
// holds most of H; some substituted variables are then graded with y: their values are
// multiplied by y's, so the images' second index is a term's total degree in y and them, and
// each coefficient splits into its parts of each such degree (its homogeneous components in
// them), with fewer terms each: fewer evaluations, since Berlekamp-Massey needs twice the
// largest. The exponent of y comes back as that degree less the others' (Engine::ungrade).
//
// The host objects (DAG_POLYs) hold immediate integers, so each prime gets its own layout of
// A, B and Gamma with the coefficients reduced into the symmetric range of that prime. They are
// read through read_support (the term values at a point, grouped by degree in x: what
// getsupport64s gives, without its line on standard output), then advanced one power per
// evaluation by evalnext64s and summed by evaladd64s; evaldeg64s gives the images at the random
// points that estimate the degree of G.
#include "mpoly/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "mpoly/choose.hpp"
#include "mpoly/deflate.hpp"
#include "mpoly/dense.hpp"
#include "mpoly/early.hpp"
#include "mpoly/modcheck.hpp"
#include "mpoly/tuning.hpp"
#include "mpoly/univariate.hpp"

namespace gcd6::mpoly {

namespace detail {

// The part of f of degree d in variable x, with x's exponent set to 0.
MPoly coefficient(const MPoly& f, int x, Exp d) {
  MPoly c;
  c.vars = f.vars;
  std::vector<Exp> e(f.vars.size());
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
    std::vector<Exp> e(vars.size(), 0);
    f.push(e.data(), c);
  }
  return f;
}

MPoly divide_coefficients(MPoly f, const mpz_class& c) {
  if (c != 1)
    for (mpz_class& a : f.coefs) mpz_divexact(a.get_mpz_t(), a.get_mpz_t(), c.get_mpz_t());
  return f;
}

namespace {

// The other variables to grade with y (Problem::graded), by a cost model on a sample of the
// terms of A and B. Candidates are the variables both hold, those in the most sampled terms
// first; grading the first k of them splits the sample's largest group of one degree in x and
// one second index from c_0 terms to c_k. The evaluations of A and B that the interpolation
// needs follow the largest group of H's terms, which shrinks less than the sample's (it has
// fewer terms to spread): they are taken as c_k^kGradeShare. Each evaluation reads every term
// of A, B and Gamma once, and runs a univariate gcd and the images' Horner steps at each value
// of y, of which there are about half the second index's degree in A. The k of least cost
// wins when it saves kGradeGain or more; none otherwise (the counts taken with their noise). force
// >= 0 takes the first force candidates. words: the second indices an image may have.
std::vector<int> graded_variables(const MPoly& A, const MPoly& B, int x, int y, int da, int db,
                                  std::size_t gamma_terms, std::uint64_t words, int force) {
  const std::size_t n = A.vars.size(), total = A.size() + B.size();
  // The sample reads each of its terms' n exponents a few times: at most kGradeWork in all.
  const std::size_t stride = std::max<std::size_t>(
      1, total / std::max<std::size_t>(64, std::min(tuning::kGradeSample, tuning::kGradeWork / n)));
  std::vector<const Exp*> sample;
  for (std::size_t k = 0; k < total; k += stride)
    sample.push_back(k < A.size() ? A.exp(k) : B.exp(k - A.size()));
  const auto dA = degrees(A), dB = degrees(B);
  std::vector<std::size_t> hold(n, 0);
  for (const Exp* e : sample)
    for (std::size_t v = 0; v < n; ++v) hold[v] += e[v] != 0;
  std::vector<int> cands;
  for (std::size_t v = 0; v < n; ++v)
    if (static_cast<int>(v) != x && static_cast<int>(v) != y && std::min(dA[v], dB[v]) > 0 &&
        std::max(dA[v], dB[v]) < words && hold[v] > 0)
      cands.push_back(static_cast<int>(v));
  std::stable_sort(cands.begin(), cands.end(), [&](int a, int b) {
    return hold[static_cast<std::size_t>(a)] > hold[static_cast<std::size_t>(b)];
  });
  if (force >= 0) {
    cands.resize(std::min(cands.size(), static_cast<std::size_t>(force)));
    return cands;
  }
  if (cands.size() > tuning::kGradeCandidates) cands.resize(tuning::kGradeCandidates);
  const std::size_t xs = static_cast<std::size_t>(std::max(da, db)) + 1;
  std::vector<std::uint64_t> m(sample.size());
  for (std::size_t i = 0; i < sample.size(); ++i) m[i] = sample[i][y];
  std::vector<int> cnt;
  std::size_t best_k = 0;
  double best = 0, none = 0;
  const double lo = std::min(da, db) + 1.0, gcd = tuning::kGradeGcdStep * lo * (da + db + 2.0);
  for (std::size_t k = 0; k <= cands.size(); ++k) {
    if (k > 0)
      for (std::size_t i = 0; i < sample.size(); ++i) m[i] += sample[i][cands[k - 1]];
    const std::uint64_t top = *std::max_element(m.begin(), m.end());
    if (top + 1 > words) break;
    const std::size_t w = static_cast<std::size_t>(top) + 1;
    cnt.assign(xs * w, 0);
    int most = 0;
    for (std::size_t i = 0; i < sample.size(); ++i)
      most = std::max(
          most, ++cnt[static_cast<std::size_t>(sample[i][x]) * w + static_cast<std::size_t>(m[i])]);
    const double values = static_cast<double>(top) / 2 + 1;
    // The sample's counts carry a noise of about their square root: each k is taken at its
    // worst and no grading at its best, so that noise alone never grades.
    const double sure = most + (k == 0 ? -2 : 2) * std::sqrt(static_cast<double>(most));
    const double cost =
        std::pow(std::max(1.0, sure), tuning::kGradeShare) *
        (static_cast<double>(total + gamma_terms) +
         values * (gcd + static_cast<double>(da + db + 2) * static_cast<double>(w)));
    if (k == 0) none = best = cost;
    if (cost < best) {
      best = cost;
      best_k = k;
    }
  }
  if (best > tuning::kGradeGain * none) best_k = 0;
  cands.resize(best_k);
  return cands;
}

// f * c * x^(m - s), exactly (m >= s in every variable, c nonzero).
MPoly times_term(const MPoly& f, const mpz_class& c, const std::vector<Exp>& m,
                 const std::vector<Exp>& s) {
  MPoly g = f;
  for (std::size_t k = 0; k < g.size(); ++k)
    for (std::size_t i = 0; i < m.size(); ++i) g.exp(k)[i] += m[i] - s[i];
  if (c != 1)
    for (mpz_class& a : g.coefs) a *= c;
  return g;
}

}  // namespace

// The smallest exponent of each variable over the terms of f (f nonzero).
std::vector<Exp> monomial_content(const MPoly& f) {
  std::vector<Exp> m(f.exp(0), f.exp(0) + f.vars.size());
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

std::vector<Exp> Engine::degrees_of(const MPoly& f) {
  const std::size_t n = f.vars.size(), t = f.size(), slices = std::max<std::size_t>(1, t / 65536);
  if (slices == 1 || pool_.threads() == 1) return degrees(f);
  std::vector<std::vector<Exp>> part(slices, std::vector<Exp>(n, 0));
  run(slices, t * n, [&](std::size_t s) {
    std::vector<Exp>& d = part[s];
    for (std::size_t k = t * s / slices; k < t * (s + 1) / slices; ++k)
      for (std::size_t i = 0; i < n; ++i) d[i] = std::max(d[i], f.exp(k)[i]);
  });
  for (std::size_t s = 1; s < slices; ++s)
    for (std::size_t i = 0; i < n; ++i) part[0][i] = std::max(part[0][i], part[s][i]);
  return part[0];
}

MPoly Engine::coefficient_of(const MPoly& f, int x, Exp d) {
  const std::size_t n = f.vars.size(), t = f.size(), slices = std::max<std::size_t>(1, t / 65536);
  if (slices == 1 || pool_.threads() == 1) return coefficient(f, x, d);
  // Each slice counts its terms of degree d, then copies them after those of the slices before.
  std::vector<std::size_t> at(slices + 1, 0);
  auto lo = [&](std::size_t s) { return t * s / slices; };
  run(slices, t, [&](std::size_t s) {
    for (std::size_t k = lo(s); k < lo(s + 1); ++k) at[s + 1] += f.exp(k)[x] == d;
  });
  for (std::size_t s = 0; s < slices; ++s) at[s + 1] += at[s];
  MPoly c;
  c.vars = f.vars;
  c.exps.resize(at[slices] * n);
  c.coefs.resize(at[slices]);
  run(slices, t * n, [&](std::size_t s) {
    std::size_t j = at[s];
    for (std::size_t k = lo(s); k < lo(s + 1); ++k) {
      if (f.exp(k)[x] != d) continue;
      Exp* e = c.exps.data() + j * n;
      std::copy(f.exp(k), f.exp(k) + n, e);
      e[x] = 0;
      c.coefs[j++] = f.coefs[k];
    }
  });
  return c;  // still in order: the terms kept agree in x
}

std::vector<std::size_t> Engine::degree_counts(const MPoly& f, int x, Exp top) {
  const std::size_t t = f.size(), w = static_cast<std::size_t>(top) + 1;
  const std::size_t slices =
      std::max<std::size_t>(1, std::min({t / 65536, static_cast<std::size_t>(pool_.threads()) * 2,
                                         (std::size_t{1} << 22) / w}));
  std::vector<std::vector<std::size_t>> part(slices, std::vector<std::size_t>(w, 0));
  run(slices, t, [&](std::size_t s) {
    for (std::size_t k = t * s / slices; k < t * (s + 1) / slices; ++k) {
      const Exp e = f.exp(k)[x];
      if (e <= top) ++part[s][static_cast<std::size_t>(e)];
    }
  });
  for (std::size_t s = 1; s < slices; ++s)
    for (std::size_t i = 0; i < w; ++i) part[0][i] += part[s][i];
  return part[0];
}

bool Engine::ungrade(const Problem& P, std::vector<Coeff>& H) {
  if (P.graded.empty()) return true;
  const std::size_t n = static_cast<std::size_t>(P.n);
  for (Coeff& C : H)
    for (std::size_t i = 0; i < static_cast<std::size_t>(C.t); ++i) {
      Exp* e = C.exps.data() + i * n;
      Exp s = 0;
      for (int v : P.graded) s += e[v];
      if (s > e[P.y]) return false;
      e[P.y] -= s;
    }
  return true;
}

MPoly Engine::strip(const MPoly& f, const mpz_class& c, const std::vector<Exp>& m) {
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
  auto image = [&](const MPoly& f, std::size_t v, std::vector<long>& out, Exp d) {
    out.assign(static_cast<std::size_t>(d) + 1, 0);
    for (std::size_t k = 0; k < f.size(); ++k) {
      u64 m = residue(f.coefs[k], p);
      const Exp* e = f.exp(k);
      for (std::size_t u = 0; u < n; ++u)
        if (u != v && e[u]) m = mulrec64(m, pw[u][e[u]], R);
      long& o = out[e[v]];
      o = static_cast<long>(modp::add(static_cast<u64>(o), m, p));
    }
    int top = static_cast<int>(d);
    while (top >= 0 && out[static_cast<std::size_t>(top)] == 0) --top;
    return top;
  };
  // Power tables per variable and dense images in v: only for moderate degrees and a moderate
  // count of common variables (otherwise the interpolation decides).
  {
    std::size_t common = 0;
    for (std::size_t v = 0; v < n; ++v) {
      if (std::max(da[v], db[v]) > static_cast<Exp>(kDenseDegree) * 64) return false;
      common += da[v] != 0 && db[v] != 0;
    }
    if (common > 16) return false;
  }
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

std::optional<MPoly> Engine::early_answer(const MPoly& A, const MPoly& B, const mpz_class& g,
                                          const std::vector<Exp>& ma, const std::vector<Exp>& mb,
                                          const std::vector<Exp>& mg, const MPoly& mono) {
  Timer t(*this, kStageLeading, 0);
  const std::vector<std::string>& vars = A.vars;
  if (const int s = early::same_up_to_sign(A, B)) {
    MPoly G = A;
    make_leading_positive(G);
    st_.choice = s > 0 ? "early: A = B" : "early: A = -B";
    if (want_) {
      const int a = G.coefs[0] == A.coefs[0] ? 1 : -1;
      top_a_ = constant(vars, a);
      top_b_ = constant(vars, a * s);
    }
    return G;
  }
  // The dense method answers the questions below as fast as the tests would (its first image
  // is the test): they are for the sparse method's inputs.
  const auto dA = degrees_of(A), dB = degrees_of(B);
  if (opt_.force == GcdOptions::Force::kDense ||
      (opt_.force == GcdOptions::Force::kChosen && choose(A, B, dA, dB).method == Method::kDense))
    return std::nullopt;
  // The main variable: the largest degree in both.
  int x = -1;
  Exp best = 0;
  for (std::size_t v = 0; v < dA.size(); ++v)
    if (std::min(dA[v], dB[v]) > best) {
      best = std::min(dA[v], dB[v]);
      x = static_cast<int>(v);
    }
  if (x < 0) return std::nullopt;
  // In one variable the image is the problem itself, and past kEarlyDegree the images cost more
  // than reading A and B: the methods answer those.
  {
    int active = 0;
    for (std::size_t v = 0; v < dA.size(); ++v) active += std::max(dA[v], dB[v]) > 0;
    const std::uint64_t top =
        std::max(dA[static_cast<std::size_t>(x)], dB[static_cast<std::size_t>(x)]);
    if (active <= 1 || top > early::kEarlyDegree + 16 * (A.size() + B.size())) return std::nullopt;
  }
  // One trial division each way.
  for (int side = 0; side < 2; ++side) {
    const MPoly& s = side ? B : A;
    const MPoly& l = side ? A : B;
    if (!early::may_divide(l, side ? dA : dB, s, side ? dB : dA, x, rng_, pool_)) continue;
    MPoly G = s, ql, qs;
    make_leading_positive(G);
    const modcheck::Result r = modcheck::cofactors(l, s, G, ql, qs, &pool_);
    const bool ok = r == modcheck::Result::kDivides ||
                    (r == modcheck::Result::kUnfit && divide_exact(l, G, ql));
    if (!ok) continue;
    st_.choice = side ? "early: B divides A (one trial division)"
                      : "early: A divides B (one trial division)";
    if (want_) {
      MPoly& cs = side ? top_b_ : top_a_;
      MPoly& cl = side ? top_a_ : top_b_;
      cs = constant(vars, G.coefs[0] == s.coefs[0] ? 1 : -1);
      cl = std::move(ql);
    }
    return G;
  }
  // Coprime images in x, and coprime leading coefficients in x: the gcd of the contents.
  if (!early::coprime_in(A, ma, dA, B, mb, dB, x, rng_, pool_)) return std::nullopt;
  auto lead = [&](const MPoly& f, const std::vector<Exp>& d, const std::vector<Exp>& m) {
    MPoly c = coefficient_of(f, x, d[static_cast<std::size_t>(x)]);
    std::vector<Exp> mx = m;
    mx[static_cast<std::size_t>(x)] = 0;
    return strip(c, 1, mx);
  };
  const MPoly L = gcd(lead(A, dA, ma), lead(B, dB, mb), 1);
  // D divides L, so D is in L's variables: coprime images in each of them (or a degree 0 in A'
  // or B') leave D of degree 0 in all, an integer.
  const auto dL = degrees(L);
  for (std::size_t v = 0; v < dL.size(); ++v) {
    if (dL[v] == 0 || dA[v] == ma[v] || dB[v] == mb[v]) continue;
    if (!early::coprime_in(A, ma, dA, B, mb, dB, static_cast<int>(v), rng_, pool_))
      return std::nullopt;
  }
  const bool no_mono = std::all_of(mg.begin(), mg.end(), [](Exp e) { return e == 0; });
  st_.choice = !no_mono ? "early: a monomial gcd (coprime images at one prime)"
               : g == 1 ? "early: gcd 1 (coprime images at one prime)"
                        : "early: an integer gcd, the contents' (coprime images at one prime)";
  if (want_) {
    top_a_ = strip(A, g, mg);
    top_b_ = strip(B, g, mg);
  }
  return mono;
}

MPoly Engine::gcd(const MPoly& A, const MPoly& B, int depth) {
  const std::vector<std::string>& vars = A.vars;
  if (depth > 0) ++st_.nested;
  if (A.is_zero() || B.is_zero()) {
    MPoly g = A.is_zero() ? B : A;
    make_leading_positive(g);
    if (depth == 0 && want_) {
      // G = +-(the nonzero one): its cofactor is that sign, the zero one's is 0.
      const bool neg = !g.is_zero() && g.coefs[0] != (A.is_zero() ? B : A).coefs[0];
      top_a_ = A.is_zero() ? constant(vars, 0) : constant(vars, neg ? -1 : 1);
      top_b_ = B.is_zero() ? constant(vars, 0) : constant(vars, neg ? -1 : 1);
    }
    return g;
  }
  // Integer content and monomial content come off first; a single term is then a constant.
  const mpz_class ca = integer_content(A), cb = integer_content(B);
  mpz_class g;
  mpz_gcd(g.get_mpz_t(), ca.get_mpz_t(), cb.get_mpz_t());
  const auto ma = monomial_content(A), mb = monomial_content(B);
  std::vector<Exp> mg(ma.size());
  for (std::size_t i = 0; i < mg.size(); ++i) mg[i] = std::min(ma[i], mb[i]);
  MPoly mono;
  mono.vars = vars;
  mono.push(mg.data(), g);
  if (A.size() == 1 || B.size() == 1) {
    if (depth == 0 && want_) {
      top_a_ = strip(A, g, mg);
      top_b_ = strip(B, g, mg);
    }
    return mono;
  }
  if (depth == 0 && opt_.early)
    if (std::optional<MPoly> G = early_answer(A, B, g, ma, mb, mg, mono)) return std::move(*G);
  auto plain = [](const mpz_class& c, const std::vector<Exp>& m) {
    return c == 1 && std::all_of(m.begin(), m.end(), [](Exp e) { return e == 0; });
  };
  // At the top, with no integer content, the monomial content may stay in (a copy of A and B
  // costs more than it saves): the images share it, the content in the main variable takes
  // it out, and the gcd found holds it. When the larger degrees do not fit, it comes off.
  std::vector<Exp> unused;
  if (depth == 0 && ca == 1 && cb == 1 && !(plain(ca, ma) && plain(cb, mb)) &&
      !strides(A, B, unused)) {
    try {
      return gcd_contents_off(A, B, mono, depth, true);  // cofactors of A and B themselves
    } catch (const GcdError&) {
    }
  }
  const bool pa = plain(ca, ma), pb = plain(cb, mb);
  MPoly A1, B1;
  if (!pa) A1 = strip(A, ca, ma);
  if (!pb) B1 = strip(B, cb, mb);
  MPoly G = gcd_contents_off(pa ? A : A1, pb ? B : B1, mono, depth, false);
  if (depth == 0 && want_) {
    // A = (ca x^ma) A1 and G = (g x^mg) G1, so A / G = (ca / g) x^(ma - mg) (A1 / G1).
    top_a_ = times_term(top_a_, ca / g, ma, mg);
    top_b_ = times_term(top_b_, cb / g, mb, mg);
  }
  return G;
}

MPoly Engine::gcd_contents_off(const MPoly& a, const MPoly& b, const MPoly& mono, int depth,
                               bool carried) {
  // a and b: the inputs without their contents (or with the monomial content carried); mono
  // the gcd of the contents.
  const bool one = is_constant(mono) && mono.coefs[0] == 1;
  auto times_mono = [&](MPoly G) { return carried || one ? G : mul(mono, G); };
  // Exponents that are all multiples of a stride come down by it first (deflate.hpp).
  if (std::vector<Exp> s; !carried && strides(a, b, s)) {
    MPoly G = inflate(
        gcd_contents_off(deflate(a, s), deflate(b, s), constant(a.vars, 1), depth, false), s);
    if (depth == 0 && want_) {
      top_a_ = inflate(top_a_, s);
      top_b_ = inflate(top_b_, s);
    }
    return times_mono(std::move(G));
  }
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
        if (depth == 0 && want_) {
          const int sa = G.coefs[0] == a.coefs[0] ? 1 : -1;
          top_a_ = constant(a.vars, sa);
          top_b_ = constant(a.vars, sa * sign);
        }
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
    Exp d;
    std::size_t size;
  };
  std::vector<Ref> refs;
  for (const CoeffsOf& cf : from) {
    const std::vector<std::size_t> count = degree_counts(*cf.f, cf.x, cf.top);
    for (Exp d = 0; d < cf.top; ++d)
      if (count[d] > 0) refs.push_back({cf.f, cf.x, d, count[d]});
  }
  if (refs.empty()) return c;
  std::sort(refs.begin(), refs.end(), [](const Ref& a, const Ref& b) { return a.size < b.size; });
  c = gcd(c, coefficient_of(*refs[0].f, refs[0].x, refs[0].d), depth + 1);
  if (is_constant(c) || refs.size() == 1) return c;
  if (c.size() == 1) {
    // A monomial: its gcd with the rest is the smallest exponents and the integer gcd, in one
    // pass over their terms.
    std::vector<Exp> e(c.exp(0), c.exp(0) + c.vars.size());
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
    fs.push_back(coefficient_of(*refs[i].f, refs[i].x, refs[i].d));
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
  const auto dA = degrees_of(A), dB = degrees_of(B);
  // x: the common variable of largest degree among those that can stay dense (degree at most
  // kDenseDegree, or the terms of A and B when more); when none can, the one of least degree.
  const long dense = std::max<long>(kDenseDegree, static_cast<long>(A.size() + B.size()));
  auto dense_ok = [&](std::uint64_t d) { return d <= static_cast<std::uint64_t>(dense); };
  // With variables too wide to stay dense, the leading coefficients in x are best free of them:
  // their gcd and the content in x are then nested gcds that can keep a variable dense.
  std::vector<char> wide(dA.size());
  for (std::size_t v = 0; v < dA.size(); ++v) wide[v] = !dense_ok(std::max(dA[v], dB[v]));
  const bool any_wide = std::find(wide.begin(), wide.end(), 1) != wide.end();
  auto narrow_lead = [&](const MPoly& f, std::size_t v, Exp d) {
    for (std::size_t k = 0; k < f.size(); ++k) {
      if (f.exp(k)[v] != d) continue;
      for (std::size_t u = 0; u < wide.size(); ++u)
        if (wide[u] && f.exp(k)[u] != 0) return false;
    }
    return true;
  };
  int x = -1;
  std::uint64_t best = 0;
  bool best_narrow = false;
  for (int v = 0; v < n; ++v) {
    const std::size_t vi = static_cast<std::size_t>(v);
    const std::uint64_t m = std::min(dA[vi], dB[vi]), top = std::max(dA[vi], dB[vi]);
    if (m == 0 || !dense_ok(top)) continue;
    const bool nl = any_wide && (narrow_lead(A, vi, dA[vi]) || narrow_lead(B, vi, dB[vi]));
    if (nl > best_narrow || (nl == best_narrow && m > best)) {
      best = m;
      best_narrow = nl;
      x = v;
    }
  }
  // Among the variables of that degree, the one whose leading coefficients in A and B have the
  // fewest terms: Gamma = gcd(lc_x A, lc_x B) is then small, and so is the factor
  // Gamma / lc_x G that H carries beyond G (25 variables of total degree 4: leading
  // coefficients of 4 terms made H of a binomial times G, 3029 terms in one coefficient
  // where G has 2000 in all; one of 1 term leaves H a term times G).
  if (x >= 0) {
    std::vector<int> ties;
    for (int v = 0; v < n; ++v) {
      const std::size_t vi = static_cast<std::size_t>(v);
      if (std::min(dA[vi], dB[vi]) == best && dense_ok(std::max(dA[vi], dB[vi]))) ties.push_back(v);
    }
    if (ties.size() > 1 && ties.size() * (A.size() + B.size()) <= kTieWork) {
      // Counted in slices of terms on the pool.
      const std::size_t t = A.size() + B.size(), slices = std::max<std::size_t>(1, t / 65536);
      std::vector<std::vector<std::size_t>> cnt(slices, std::vector<std::size_t>(2 * ties.size()));
      run(slices, t * ties.size(), [&](std::size_t s) {
        for (std::size_t k = t * s / slices; k < t * (s + 1) / slices; ++k) {
          const bool b = k >= A.size();
          const Exp* e = b ? B.exp(k - A.size()) : A.exp(k);
          const std::vector<Exp>& d = b ? dB : dA;
          for (std::size_t i = 0; i < ties.size(); ++i) {
            const std::size_t vi = static_cast<std::size_t>(ties[i]);
            cnt[s][2 * i + b] += e[vi] == d[vi];
          }
        }
      });
      std::vector<std::size_t> la(ties.size(), 0), lb(ties.size(), 0);
      for (const auto& c : cnt)
        for (std::size_t i = 0; i < ties.size(); ++i) {
          la[i] += c[2 * i];
          lb[i] += c[2 * i + 1];
        }
      std::size_t low = 0;
      for (std::size_t i = 1; i < ties.size(); ++i)
        if (la[i] * lb[i] < la[low] * lb[low]) low = i;
      x = ties[low];
    }
  }
  if (x < 0)
    for (int v = 0; v < n; ++v) {
      const std::size_t vi = static_cast<std::size_t>(v);
      const std::uint64_t m = std::min(dA[vi], dB[vi]), top = std::max(dA[vi], dB[vi]);
      if (m > 0 && (x < 0 || top < best)) {
        best = top;
        x = v;
      }
    }
  if (x < 0) {  // no variable common to both
    if (depth == 0 && want_) {
      top_a_ = A;
      top_b_ = B;
    }
    return constant(vars, 1);
  }
  // The method for this input: the dense modular method, or the sparse interpolation below.
  {
    Choice ch = choose(A, B, dA, dB);
    if (opt_.force == GcdOptions::Force::kSparse) {
      ch = {Method::kSparse, "sparse (forced)"};
    } else if (opt_.force == GcdOptions::Force::kDense && modcheck::fits(A, B)) {
      ch = {Method::kDense, "dense (forced)"};
    }
    if (depth == 0) st_.choice = ch.reason;
    if (opt_.force == GcdOptions::Force::kChosen && univariate::applies(A, B, x) &&
        std::max(dA[static_cast<std::size_t>(x)], dB[static_cast<std::size_t>(x)]) <=
            static_cast<Exp>(kMaxMainDegree)) {
      // One variable: its images are the problem itself (univariate.hpp).
      univariate::Stats us;
      std::optional<univariate::Result> r = univariate::gcd(A, B, x, depth == 0 && want_, us);
      if (depth == 0) {
        st_.ms[kStageUnivariate] += us.ms_gcd;
        st_.ms[kStageCheck] += us.ms_check;
        st_.primes = us.primes;
        st_.unlucky = us.unlucky;
        st_.main_var = x;
      }
      if (r) {
        if (depth == 0) {
          st_.choice = "univariate: " + vars[static_cast<std::size_t>(x)] +
                       ", the half-GCD modulo word primes, proven by the quotients";
          if (want_) {
            top_a_ = std::move(r->abar);
            top_b_ = std::move(r->bbar);
          }
        }
        return std::move(r->G);
      }
      if (depth == 0) st_.choice += "; the univariate method gave up: sparse instead";
    }
    if (ch.method == Method::kDense) {
      dense::Stats ds;
      std::optional<dense::Result> r =
          dense::gcd(A, B, opt_.seed + static_cast<u64>(depth), ds, &pool_);
      if (depth == 0) {
        st_.ms[kStageDense] += ds.ms_images;
        st_.ms[kStageCRT] += ds.ms_crt;
        st_.ms[kStageCheck] += ds.ms_check;
        st_.primes = ds.primes;
        st_.probes = ds.points;
        st_.unlucky = ds.unlucky;
      }
      if (r) {
        if (depth == 0) {
          st_.dense = true;
          if (want_) {
            top_a_ = std::move(r->abar);
            top_b_ = std::move(r->bbar);
          }
        }
        return std::move(r->G);
      }
      if (depth == 0) st_.choice += "; the dense method gave up: sparse instead";
    }
  }
  if (depth == 0) st_.main_var = x;
  // The images are dense in x (and y): their size and the univariate gcds grow with the degrees.
  {
    const std::uint64_t dmax =
        std::max(dA[static_cast<std::size_t>(x)], dB[static_cast<std::size_t>(x)]);
    if (dmax > static_cast<std::uint64_t>(kMaxMainDegree))
      throw LimitError(std::string(depth > 0 ? "in a gcd of coefficients of A and B: " : "") +
                       "degree " + std::to_string(dmax) + " in the main variable " +
                       vars[static_cast<std::size_t>(x)] +
                       " is more than the dense univariate "
                       "images take (at most " +
                       std::to_string(kMaxMainDegree) + ")");
  }

  // Gamma and the content in x: the gcd of all coefficients of A and B in x.
  MPoly Gamma, C, A2, B2, Gamma2;
  {
    Timer t(*this, kStageLeading, depth);
    const Exp da = dA[static_cast<std::size_t>(x)], db = dB[static_cast<std::size_t>(x)];
    Gamma = gcd(coefficient_of(A, x, da), coefficient_of(B, x, db), depth + 1);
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
      throw InternalError("internal: the content does not divide");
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
    const auto d2a = whole ? dA : degrees_of(*P.A), d2b = whole ? dB : degrees_of(*P.B),
               dg = degrees_of(*P.Gamma);
    // y: the other variable of largest degree in both, kept in the images as a second main
    // variable (dense in y): each sparse coefficient then has fewer terms, and fewer
    // evaluations of A and B are needed.
    // It stays dense only as long as x may and the dense images keep small (below).
    P.y = -1;
    std::uint64_t ybest = 0;
    const std::uint64_t xs = static_cast<std::uint64_t>(std::max(P.da, P.db)) + 1;
    // An image dense in x and y costs its (dx + 1)(dy + 1) words at every evaluation: worth it
    // while A and B fill a fair part of it.
    const std::uint64_t dense_words =
        std::max<std::uint64_t>(kDenseDegree * kDenseDegree, 4 * (A.size() + B.size()));
    for (int v = 0; v < n; ++v) {
      const std::size_t vi = static_cast<std::size_t>(v);
      const std::uint64_t top = std::max(d2a[vi], d2b[vi]);
      if (v != x && std::min(d2a[vi], d2b[vi]) > ybest && dense_ok(top) &&
          xs * (top + 1) <= std::min<std::uint64_t>(kMaxDenseImage, dense_words)) {
        ybest = std::min(d2a[vi], d2b[vi]);
        P.y = v;
      }
    }
    if (P.y >= 0) {
      const std::size_t yi = static_cast<std::size_t>(P.y);
      P.ya = static_cast<int>(d2a[yi]);
      P.yb = static_cast<int>(d2b[yi]);
      P.yg = static_cast<int>(dg[yi]);
      const std::uint64_t words =
          std::min<std::uint64_t>(kMaxDenseImage, dense_words) / xs;  // second indices at most
      P.graded =
          graded_variables(*P.A, *P.B, P.x, P.y, P.da, P.db, P.Gamma->size(), words, opt_.graded);
      // The second index's degrees in A, B and Gamma; a graded variable too many is dropped
      // (the sample missed a term of higher degree).
      while (!P.graded.empty()) {
        std::uint64_t top[3] = {0, 0, 0};
        const MPoly* fs[3] = {P.A, P.B, P.Gamma};
        for (int q = 0; q < 3; ++q)
          for (std::size_t k = 0; k < fs[q]->size(); ++k)
            top[q] = std::max(top[q], P.second(fs[q]->exp(k)));
        if (std::max(top[0], top[1]) < words) {
          P.ya = static_cast<int>(top[0]);
          P.yb = static_cast<int>(top[1]);
          P.yg = static_cast<int>(top[2]);
          break;
        }
        P.graded.pop_back();
      }
      P.nb = std::min(P.ya, P.yb) + P.yg + 1;
    }
    if (depth == 0) {
      st_.second_var = P.y;
      st_.graded = static_cast<int>(P.graded.size());
    }
    if (static_cast<std::size_t>(std::max(P.da, P.db) + 1) *
            static_cast<std::size_t>(std::max(P.ya, P.yb) + 1) >
        kMaxDenseImage)
      throw LimitError("degrees " + std::to_string(std::max(P.da, P.db)) + " and " +
                       std::to_string(std::max(P.ya, P.yb)) +
                       " in the main variables make dense "
                       "images of more than " +
                       std::to_string(kMaxDenseImage) + " coefficients");
    // The other variables go to the powers of one point. deg_v H <= min(deg_v A, deg_v B):
    // H = G * gcd(lc_x Abar, lc_x Bbar), whose second factor divides a coefficient of Abar and
    // one of Bbar. One Kronecker substitution takes them when the product of (bound + 1) fits
    // p0 - 1; otherwise they are staged (staged.cpp) in groups of at most 2^kGroupBits.
    u128 span = 1;
    for (int v = 0; v < n; ++v) {
      if (v == x || v == P.y) continue;
      const std::size_t vi = static_cast<std::size_t>(v);
      const u64 bound = std::min(d2a[vi], d2b[vi]);
      if (bound >= kP0 - 1)
        throw LimitError("degree " + std::to_string(bound) + " of " + vars[vi] +
                         " in both A and B: the gcd's exponents in a substituted variable are "
                         "read as logarithms modulo p0 - 1 = 29*2^57");
      P.others.push_back(v);
      P.radix.push_back(bound + 1);
      span = std::min<u128>(span * (bound + 1), u128{1} << 64);
    }
    const int gbits = std::min(kGroupBits, std::max(1, opt_.group_bits));
    if (span <= kP0 - 1 && !(opt_.stage && P.others.size() > 1)) {
      u64 w = 1;
      for (u64 r : P.radix) {
        P.weight.push_back(w);
        w *= r;
      }
      P.span = static_cast<u64>(span);
    } else {
      stage_groups(P, gbits);
    }
    if (depth == 0) st_.groups = static_cast<int>(P.group_span.size());
  }
  lay_out(P, depth);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0 && depth == 0) ++st_.retries;
    P.attempt += attempt > 0;
    std::optional<MPoly> G =
        interpolate(P, depth, [&](const MPoly& H) { return certify(H, C, A, B, x, depth); });
    if (G) return *G;
  }
  throw NoCertificateError("no certified gcd after " + std::to_string(kAttempts) +
                           " interpolations (every one failed its exact check)");
}

}  // namespace detail

MPoly gcd(const MPoly& a, const MPoly& b, Pool& pool, const GcdOptions& opt, GcdStats& stats) {
  detail::Engine e(pool, opt, stats);
  return e.gcd(a, b, 0);
}

MPoly gcd(const MPoly& a, const MPoly& b, Pool& pool, const GcdOptions& opt, GcdStats& stats,
          MPoly& abar, MPoly& bbar) {
  detail::Engine e(pool, opt, stats);
  e.want_cofactors();
  MPoly g = e.gcd(a, b, 0);
  abar = std::move(e.cofactor_a());
  bbar = std::move(e.cofactor_b());
  return g;
}

}  // namespace gcd6::mpoly
