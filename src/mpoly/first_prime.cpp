// The first prime, p0 = 29 * 2^57 + 1, finds the support of H. The other variables go to the
// powers of omega^(w2, w3, ...), omega a primitive root and the w_i the weights of a Kronecker
// substitution, so that the sequence of one coefficient of H (in x and y) over the powers is a
// sum of exponentials whose bases omega^e give its monomials back: Berlekamp-Massey with a
// termination test (the result must hold for kStable more values), the roots of the minimal
// polynomial, their discrete logarithms (the exponents), and one transposed Vandermonde solve
// for the coefficients modulo p0.
//
// The roots: polroots64s is faster for long factors but uses the toolkit's process-wide
// generator, so it runs under one lock for the whole process (toolkit_generator); a thread that
// finds it taken splits by the bits of the logarithms instead (kroots.hpp, reentrant). Both give
// the same roots, so the result does not depend on the threads.
#include <algorithm>
#include <mutex>
#include <numeric>

#include "mpoly/engine.hpp"

namespace gcd6::mpoly {

std::mutex& toolkit_generator() {
  static std::mutex m;
  return m;
}

namespace detail {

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
  P.lift.reset();
  P.evals = 0;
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
           (P.attempt == 0 || !P.graded.empty() ? std::min(P.ya, P.yb)
                                                : estimate_degree(P, *hs, p, P.y, P.ya, P.yb)) +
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
    const bool staged = P.span == 0;
    if (staged) {  // fresh random weights on every try
      P.mix.resize(P.others.size());
      for (u64& m : P.mix) m = 1 + rng_.below(p - 2);
    }
    for (std::size_t i = 0; i < P.others.size(); ++i) {
      const std::size_t v = static_cast<std::size_t>(P.others[i]);
      ratio[v] = powmod(omega_, staged ? P.mix[i] : P.weight[i], p);
      first[v] = powmod(ratio[v], s, p);
    }
    init_images(im, P, first.data(), ratio.data(), s == 1, p);
  }

  // Sequence j * nb + l: the coefficient of x^j y^l of H.
  std::vector<std::vector<long>> seq(static_cast<std::size_t>(dG + 1) *
                                     static_cast<std::size_t>(P.nb));
  // At most span terms can occur; the sequences together stay within kMaxSequenceWords.
  const long max_probes = static_cast<long>(std::min<u128>(
      {P.span == 0 ? u128{kMaxProbes} : 2 * static_cast<u128>(P.span) + 2 * kStable + 2, kMaxProbes,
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
  // No other variable: every coefficient of H in x and y is a constant, which one evaluation
  // gives (no sequence to interpolate).
  if (P.others.empty()) {
    for (int tries = 0; tries <= kMaxRestarts; ++tries) {
      evaluate(im, 1, dG, P.nb, p, vals, outcome, degs, depth);
      if (depth == 0) ++st_.probes;
      if (outcome[0] == Outcome::kLower) {
        lower = true;
        dG = degs[0];
        return false;
      }
      if (outcome[0] == Outcome::kSkip) continue;  // the y values were unlucky: others are drawn
      if (P.y >= 0 && P.attempt == 0) tighten_y(P, dG, vals, outcome, seq, Lam, tdeg, done);
      H.assign(vals[0].size(), {});
      for (std::size_t j = 0; j < H.size(); ++j) {
        const u64 c = static_cast<u64>(vals[0][j]);
        Coeff& C = H[j];
        C.t = c != 0;
        if (c == 0) continue;
        C.exps.assign(static_cast<std::size_t>(P.n), 0);
        C.exps[static_cast<std::size_t>(P.x)] =
            static_cast<Exp>(j / static_cast<std::size_t>(P.nb));
        if (P.y >= 0)
          C.exps[static_cast<std::size_t>(P.y)] =
              static_cast<Exp>(j % static_cast<std::size_t>(P.nb));
        C.residues = {c};
        C.coefs = {c > (p - 1) / 2 ? -mpz_class(static_cast<unsigned long>(p - c))
                                   : mpz_class(static_cast<unsigned long>(c))};
      }
      if (depth == 0) st_.terms_max = std::max<long>(st_.terms_max, 1);
      return true;
    }
    return false;
  }
  for (bool first_batch = true;; first_batch = false) {
    evaluate(im, K, dG, P.nb, p, vals, outcome, degs, depth);
    if (depth == 0) st_.probes += K;
    P.evals += K;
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
            std::vector<long> L;
            long due_j = 0;
            const int tt = stable_lambda(seq[j], L, p, &due_j);
            if (tt >= 0) {
              Lam[j] = std::move(L);
              tdeg[j] = tt;
              done[j] = 1;
            } else {
              due[j] = due_j;
            }
          });
      if (std::all_of(done.begin(), done.end(), [](char c) { return c != 0; })) break;
      if (N >= max_probes)
        throw LimitError("no stable Berlekamp-Massey result after " + std::to_string(N) +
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
  const bool staged = P.span == 0;  // the roots, not their logarithms, then read_groups
  std::vector<std::vector<long>> roots(staged ? seq.size() : 0);
  double ms_roots = 0, ms_logs = 0, ms_vander = 0;
  std::mutex ms_mutex;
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
        RecoverTimes times;
        std::vector<u64> logs, coefs;
        const bool good =
            recovery_(Lam[j].data(), t, seq[j].data(), seq_start, P.span, logs, coefs, &times);
        {
          std::lock_guard<std::mutex> lock(ms_mutex);
          ms_roots += times.roots;
          ms_logs += times.logs;
          ms_vander += times.vander;
        }
        if (!good) {
          ok[j] = 0;
          return;
        }
        // Exponents: the logarithm's digits in the Kronecker weights, and x's and y's from j.
        C.exps.assign(static_cast<std::size_t>(t) * static_cast<std::size_t>(P.n), 0);
        C.coefs.resize(static_cast<std::size_t>(t));
        C.residues.resize(static_cast<std::size_t>(t));
        if (staged) roots[j].assign(logs.begin(), logs.end());
        for (std::size_t i = 0; i < static_cast<std::size_t>(t); ++i) {
          u64 e = staged ? 0 : logs[i];
          Exp* ex = C.exps.data() + i * static_cast<std::size_t>(P.n);
          for (std::size_t v = staged ? 0 : P.others.size(); v-- > 0;) {
            ex[P.others[v]] = static_cast<Exp>(e / P.weight[v]);
            e %= P.weight[v];
          }
          ex[P.x] = static_cast<Exp>(j / static_cast<std::size_t>(P.nb));
          if (P.y >= 0) ex[P.y] = static_cast<Exp>(j % static_cast<std::size_t>(P.nb));
          const u64 ci = coefs[i];
          C.residues[i] = ci;
          C.coefs[i] = ci > (p - 1) / 2 ? -mpz_class(static_cast<unsigned long>(p - ci))
                                        : mpz_class(static_cast<unsigned long>(ci));
        }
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
  if (!std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; })) return false;
  return (!staged || read_groups(P, dG, H, roots, seq_start, depth)) && ungrade(P, H);
}

}  // namespace detail

}  // namespace gcd6::mpoly
