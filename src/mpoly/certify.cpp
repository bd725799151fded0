// The certificate. H, interpolated, is (Gamma / lc_x G) * G for the right images; its
// primitive part in x times the content C of A and B in x is then G, made positive. Division of
// A and B by it, exact over Z, proves it: a common divisor of A and B that has the degree the
// images bound is the gcd. A failed division sends the interpolation back with fresh choices.
// The quotients of that division are A / G and B / G: at the top they are kept as the
// cofactors, so that a caller who wants them divides nothing again.
//
// interpolate() runs the primes (first_prime, later_primes) and calls the certificate as soon
// as the coefficients look settled, and always once a prime changes nothing.
#include <algorithm>

#include "mpoly/engine.hpp"
#include "mpoly/exact_div.hpp"
#include "mpoly/modcheck.hpp"

namespace gcd6::mpoly::detail {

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
    // When the radices do not fit 128 bits (many variables, high exponents), the exponent
    // vectors are compared as they are.
    bool fits = true;
    {
      u128 span = 1;
      for (u64 r : radix) {
        if (r >> 62 != 0 || span > (u128{1} << 126) / r) {
          fits = false;
          break;
        }
        span *= r;
      }
    }
    struct Term {
      u128 key;
      const Coeff* C;
      int i;
      const Exp* e;
    };
    std::vector<Term> ts;
    ts.reserve(total_terms(H));
    for (const Coeff& C : H)
      for (int i = 0; i < C.t; ++i) {
        const Exp* e = C.exps.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(P.n);
        u128 key = 0;
        if (fits)
          for (int v = 0; v < P.n; ++v) key = key * radix[static_cast<std::size_t>(v)] + e[v];
        ts.push_back({key, &C, i, e});
      }
    const std::size_t n = static_cast<std::size_t>(P.n);
    if (fits)
      std::sort(ts.begin(), ts.end(), [](const Term& a, const Term& b) { return a.key > b.key; });
    else
      std::sort(ts.begin(), ts.end(), [n](const Term& a, const Term& b) {
        return std::lexicographical_compare(b.e, b.e + n, a.e, a.e + n);
      });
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
  if (settled(H, M)) {
    if (std::optional<MPoly> G = certify(candidate())) return G;
  } else if (unscale(H, *P.Gamma)) {
    if (std::optional<MPoly> G = certify(candidate())) return G;
    for (Coeff& C : H) C.coefs.swap(C.scaled);
  }
  for (int k = 0;; ++k) {
    const Later r = next_prime(P, dG, H, M, depth);
    if (depth == 0) ++st_.primes;
    if (r == Later::kFailed || k > 100000) return std::nullopt;
    if (r == Later::kSame) return certify(candidate());
    if (settled(H, M))
      if (std::optional<MPoly> G = certify(candidate())) return G;
  }
}

std::optional<MPoly> Engine::certify(const MPoly& H, const MPoly& C, const MPoly& A, const MPoly& B,
                                     int x, int depth) {
  Timer t(*this, kStageCheck, depth);
  // G2 = the primitive part of H in x: divide by the gcd of its coefficients.
  const auto dh = degrees(H);
  const Exp top = dh[static_cast<std::size_t>(x)];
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
  // The packed divisions modulo primes past a coefficient bound where they fit (modcheck.hpp),
  // else the heap division over Z.
  modcheck::Result r = modcheck::Result::kUnfit;
  // Word coefficients: the exact division in words first (exact_div.hpp).
  if (const auto w = exactdiv::cofactors(A, B, g, qa, qb, &pool_); w != exactdiv::Result::kUnfit)
    r = w == exactdiv::Result::kDivides ? modcheck::Result::kDivides : modcheck::Result::kNot;
  else
    r = modcheck::cofactors(A, B, g, qa, qb, &pool_);
  if (r == modcheck::Result::kNot) return std::nullopt;
  if (r == modcheck::Result::kUnfit) {
    bool okA = false, okB = false;
    run(2, A.size() + B.size(), [&](std::size_t i) {
      if (i == 0)
        okA = divide_exact(A, g, qa);
      else
        okB = divide_exact(B, g, qb);
    });
    if (!okA || !okB) return std::nullopt;
  }
  if (depth == 0 && want_) {
    top_a_ = std::move(qa);
    top_b_ = std::move(qb);
  }
  return g;
}

}  // namespace gcd6::mpoly::detail
