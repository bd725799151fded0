// The sparse gcd's engine: one object per top-level gcd, holding the pool, the options, the
// statistics and the generator of the method's choices, with one member function per stage.
// Each stage lives in its own file, in the order the data flows:
//   engine.cpp        contents, leading coefficients and the recursion on them; the method
//   layout.cpp        host objects per prime, and the readers over them
//   probes.cpp        evaluations of A and B at the powers of a point, univariate gcds
//   first_prime.cpp   p0: Berlekamp-Massey, roots, logarithms, Vandermonde (the support)
//   later_primes.cpp  further primes with the support known, and the Chinese remaindering
//   certify.cpp       the candidate's primitive part and the exact division of A and B
//   report.cpp        stage times and progress, from the outside of the loops
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "mpoly/engine_base.hpp"
#include "mpoly/kronecker.hpp"
#include "mpoly/kroots.hpp"
#include "mpoly/layout.hpp"
#include "mpoly/mgcd.hpp"
#include "mpoly/random.hpp"
#include "mpoly/recover.hpp"
#include "mpoly/report.hpp"

namespace gcd6::mpoly::detail {

struct Lift;  // later_primes.cpp

class Engine {
 public:
  Engine(Pool& pool, const GcdOptions& opt, GcdStats& st)
      : pool_(pool),
        opt_(opt),
        st_(st),
        rng_{opt.seed * 0x2545f4914f6cdd1dULL + 7},
        omega_(kron::primitive_root()),
        recovery_(omega_) {}

  MPoly gcd(const MPoly& A, const MPoly& B, int depth);
  // After gcd(A, B, 0) when asked for before it: A / G and B / G, from the certificate.
  void want_cofactors() { want_ = true; }
  MPoly& cofactor_a() { return top_a_; }
  MPoly& cofactor_b() { return top_b_; }

 public:
  struct Problem;

 private:
  MPoly gcd_primitive(const MPoly& A, const MPoly& B, int depth);
  // The host objects of P (layout.cpp): the terms of A, B and Gamma in the layout order, packed.
  void lay_out(Problem& P, int depth);
  // The certificate (certify.cpp): G = C * (the primitive part of H in x), made positive, when it
  // divides A and B exactly over Z; the quotients are kept as the cofactors at the top.
  std::optional<MPoly> certify(const MPoly& H, const MPoly& C, const MPoly& A, const MPoly& B,
                               int x, int depth);
  MPoly gcd_contents_off(const MPoly& a, const MPoly& b, const MPoly& mono, int depth,
                         bool carried);
  MPoly strip(const MPoly& f, const mpz_class& c, const std::vector<Exp>& m);
  // degrees(f), coefficient(f, x, d) and the terms of f of each degree in x up to top, in
  // slices of terms on the pool.
  std::vector<Exp> degrees_of(const MPoly& f);
  MPoly coefficient_of(const MPoly& f, int x, Exp d);
  std::vector<std::size_t> degree_counts(const MPoly& f, int x, Exp top);
  // True when a and b, without content, are shown coprime by their images.
  bool coprime(const MPoly& a, const MPoly& b);
  // The easy questions at the top (early.hpp): A = +-B, A | B or B | A, gcd 1 or an integer or
  // a monomial; G, or nothing when the tests say nothing. g x^mg: the gcd of the contents.
  std::optional<MPoly> early_answer(const MPoly& A, const MPoly& B, const mpz_class& g,
                                    const std::vector<Exp>& ma, const std::vector<Exp>& mb,
                                    const std::vector<Exp>& mg, const MPoly& mono);
  // The coefficients of f in x of degrees 0 .. top - 1.
  struct CoeffsOf {
    const MPoly* f;
    int x;
    Exp top;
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
    // Of the others, those graded with y (none when y is -1): a term's second index in the
    // images is its degree in y plus its degrees in these, whose values y's value scales too.
    // Each coefficient of H in x and y then splits into its parts of each such degree.
    std::vector<int> graded;
    std::uint64_t second(const Exp* e) const {
      if (y < 0) return 0;
      std::uint64_t s = e[y];
      for (int v : graded) s += e[v];
      return s;
    }
    std::vector<u64> radix;   // per other variable: a bound on its degree in H, plus one
    std::vector<u64> weight;  // Kronecker weights
    u64 span = 1;             // product of the radices (one substitution), or 0 when staged
    // A staged substitution (staged.cpp), when the radices do not fit one: the point takes
    // random weights `mix` to separate the terms, and each group of variables is read back by
    // one more sequence whose point carries the group's Kronecker weights (`weight`).
    std::vector<int> group;       // per other variable: its group
    std::vector<u64> group_span;  // per group: the product of its radices
    std::vector<u64> mix;         // per other variable: its random weight, drawn per try
    std::vector<std::vector<UINT64>> packed;  // packed monomials of A, B, Gamma
    int attempt = 0;                 // tries so far (a lower degree found, or a failed check)
    std::unique_ptr<HostSet> hosts;  // A, B, Gamma as host objects
    std::shared_ptr<Lift> lift;      // the later primes once few terms still change
    long coef_bits = 0;              // a bound on the bits of H's coefficients, once computed
    long evals = 0;                  // evaluations of A and B since the first prime began
  };

 private:
  // H's coefficients in x: for each degree j in x, the exponents (over all n variables, x's 0)
  // and the coefficients.
  struct Coeff {
    std::vector<Exp> exps;
    std::vector<mpz_class> coefs;
    std::vector<u64> residues;      // at the current prime
    std::vector<mpz_class> scaled;  // the coefficients as found, while unscale's are tried
    int t = 0;
  };
  // After the first prime, when H's values are too large to settle: H divided by the integer
  // content of Gamma modulo p0, when that settles (the old values kept in `scaled`).
  static bool unscale(std::vector<Coeff>& H, const MPoly& Gamma);

  enum class Outcome { kOk, kSkip, kLower };

  // The gcd built from an interpolated H and checked, or nothing when the check fails.
  static bool settled(const std::vector<Coeff>& H, const mpz_class& M);
  using Certify = std::function<std::optional<MPoly>(const MPoly& H)>;
  std::optional<MPoly> interpolate(Problem& P, int depth, const Certify& certify);
  int estimate_degree(const Problem& P, const HostSet& hs, u64 p, int var, int da, int db);
  // The images of A, B and Gamma (q = 0, 1, 2) laid out for P, their evaluations starting at
  // `first` and stepping by `ratio` (same: the first point is the ratio, read once for both).
  void init_images(std::vector<Image>& im, const Problem& P, const u64* first, const u64* ratio,
                   bool same, u64 p) {
    const int dxs[3] = {P.da, P.db, 0}, dys[3] = {P.ya, P.yb, P.yg};
    for (std::size_t q = 0; q < 3; ++q)
      im[q].init(*P.hosts, q, P.n, P.x, dxs[q], dys[q], P.fine[q], first, ratio, same, p, pool_);
  }
  // The values of y the images are taken at (1, 2, ...), their products and the inverses of
  // their differences, prepared once per prime.
  struct YValues {
    int nb, most;
    std::vector<modp::Fixed> by, inv;
    YValues(int nb_, u64 p);
  };
  // One evaluation: from the images of A, B and Gamma dense in x and y at one point (img[q],
  // x-major, degrees dx[q] and dy[q]), the univariate gcds at nb values of y scaled by Gamma's
  // value, and their Newton interpolation in y into v (coefficient j * nb + l of x^j y^l).
  // kSkip when too few values of y were lucky (skipped counts the others), kLower with the
  // degree found when it is below dG.
  static Outcome scaled_gcd(const std::vector<std::vector<u64>>& img, const int dx[3],
                            const int dy[3], int dG, const YValues& ys, u64 p, std::vector<long>& v,
                            int& deg, long& skipped);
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
  // Staged substitution (staged.cpp): the groups of P's other variables, each of span at most
  // 2^bits (a lone variable of more gets a group of its own, read by the full logarithm); and,
  // after the first prime found the terms of H (roots[j] for coefficient j, the sequences
  // starting at power s), their exponents in the other variables, one sequence per group.
  void stage_groups(Problem& P, int bits);
  bool read_groups(Problem& P, int dG, std::vector<Coeff>& H,
                   const std::vector<std::vector<long>>& roots, u64 s, int depth);
  // After the first prime: y's exponent of each term of H, from the second index (held in it)
  // less the term's degrees in the graded variables; false when one comes out negative (the
  // try failed).
  static bool ungrade(const Problem& P, std::vector<Coeff>& H);
  enum class Later { kSame, kChanged, kFailed };
  Later next_prime(Problem& P, int dG, std::vector<Coeff>& H, mpz_class& M, int depth);
  // A prime in [2^62, 2^63) not used before.
  u64 fresh_prime();
  // Once few terms of each coefficient of H still change (changed[j][i]: term i of coefficient
  // j did at the last prime), the others are fixed and the rest solved at a few points whose
  // images are taken once over Z; each later prime then reduces those images (later_primes.cpp).
  // That starts once the primes so far have cost as many evaluations of A and B as the images
  // over Z will (lift_cost): it then at most doubles the work, and saves almost all of it at
  // every prime after.
  void start_lift(Problem& P, const std::vector<Coeff>& H,
                  const std::vector<std::vector<char>>& changed, int depth);
  // One prime so; nothing when the images are unlucky there (the full prime serves it).
  std::optional<Later> lift_prime(Problem& P, int dG, std::vector<Coeff>& H, mpz_class& M,
                                  int depth);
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
  Recovery recovery_;  // roots, logarithms and Vandermonde of one sequence
  Progress progress_{opt_.progress};
  std::vector<u64> used_primes_;
  bool want_ = false;    // the cofactors of the top-level gcd are wanted
  MPoly top_a_, top_b_;  // they, once found: of the a and b of the top gcd_contents_off
};

// The cost of the images over Z at u points, in evaluations of A and B at one prime (top: the
// degrees of A, B and Gamma per variable; others: the variables the points set).
long lift_cost(int u, const std::vector<Exp>& top, const std::vector<int>& others);
// sum_j r_j f_j with random multipliers r_j in [1, 2^20]: its gcd with one more polynomial is
// the gcd of them all, unless the draw is unlucky (then the caller's exact division fails).
MPoly combination(const std::vector<MPoly>& fs, SplitMix& rng);
// The smallest exponent of each variable over the terms of f (f nonzero).
std::vector<Exp> monomial_content(const MPoly& f);

}  // namespace gcd6::mpoly::detail
