// The method choice. The dense method's work is about its box (every evaluation reads the whole
// box, and the images fill it), the sparse interpolation's about the terms of A and B times the
// terms of G's coefficients: the box against the terms decides, in up to three variables (the
// dense recursion pays the box once per level), and a box past kDenseMaxBox never goes dense
// (its arrays); from four variables on the sparse method takes every input.
#include "mpoly/choose.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "mpoly/dense.hpp"
#include "mpoly/tuning.hpp"

namespace gcd6::mpoly {

namespace {

// Mixed coefficient sizes in three variables: the dense method runs every prime in full, as many
// as the largest coefficient needs, while the sparse one solves the few large terms alone once
// the others have settled (later_primes.cpp). The box per term dense takes is cut by the ratio
// of the primes the largest coefficient needs to those all but a few (tuning::kMixedShare) need.
double mixed_ratio(const MPoly& A, const MPoly& B, int k) {
  if (k < 3) return 1;  // no substituted variable: each sparse prime reads A and B once anyway
  std::vector<std::size_t> bits;
  bits.reserve(A.size() + B.size());
  for (const MPoly* f : {&A, &B})
    for (const mpz_class& c : f->coefs) bits.push_back(mpz_sizeinbase(c.get_mpz_t(), 2));
  const auto most = *std::max_element(bits.begin(), bits.end());
  const auto at = bits.begin() + static_cast<long>(static_cast<double>(bits.size() - 1) *
                                                   (1 - tuning::kMixedShare));
  std::nth_element(bits.begin(), at, bits.end());
  auto primes = [](std::size_t b) { return static_cast<double>(b / 62 + 1); };
  return primes(most) / primes(*at);
}

}  // namespace

Choice choose(const MPoly& A, const MPoly& B) { return choose(A, B, degrees(A), degrees(B)); }

Choice choose(const MPoly& A, const MPoly& B, const std::vector<Exp>& dA,
              const std::vector<Exp>& dB) {
  // The dense box: the product of (max(deg A, deg B) + 1) over the k variables of A and B.
  int k = 0;
  double box = 1;
  for (std::size_t v = 0; v < dA.size(); ++v)
    if (const Exp d = std::max(dA[v], dB[v]); d > 0) {
      ++k;
      box *= static_cast<double>(d) + 1;
    }
  const double terms = static_cast<double>(A.size() + B.size());
  char buf[200];
  Choice c;
  if (k > tuning::kDenseMaxVars) {
    std::snprintf(buf, sizeof buf, "sparse: %d variables (dense takes at most %d)", k,
                  tuning::kDenseMaxVars);
  } else if (box > tuning::kDenseMaxBox) {
    std::snprintf(buf, sizeof buf, "sparse: dense box %.3g (dense takes at most %.3g)", box,
                  tuning::kDenseMaxBox);
  } else if (const double r = box > tuning::kDenseBoxPerTerm * terms ? 1 : mixed_ratio(A, B, k);
             box * r > tuning::kDenseBoxPerTerm * terms) {
    std::snprintf(buf, sizeof buf,
                  "sparse: %d variables, dense box %.3g = %.1f x the %.0f terms, x %.0f for "
                  "mixed coefficient sizes (dense up to %.0f x)",
                  k, box, box / terms, terms, r, tuning::kDenseBoxPerTerm);
    if (r == 1)
      std::snprintf(
          buf, sizeof buf,
          "sparse: %d variables, dense box %.3g = %.1f x the %.0f terms (dense up to %.0f x)", k,
          box, box / terms, terms, tuning::kDenseBoxPerTerm);
  } else {
    c.method = Method::kDense;
    std::snprintf(
        buf, sizeof buf,
        "dense: %d variable%s, dense box %.3g = %.1f x the %.0f terms (dense up to %.0f x)", k,
        k == 1 ? "" : "s", box, box / terms, terms, tuning::kDenseBoxPerTerm);
  }
  c.reason = buf;
  return c;
}

}  // namespace gcd6::mpoly
