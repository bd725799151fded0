// Evaluation at one point and at many, the formal derivative, and the Taylor
// shift f(x + s). Every product is a reciprocal product by the record of p
// built once per call; no loop divides.
//
// Defaults: coefficients and points in [0, p), p < 2^63; degrees >= -1.
#include "field/field.hpp"
#include "poly/dot.hpp"
#include "poly/fixed.hpp"
#include "poly/tuning.hpp"

using namespace gcd6;

extern "C" {

// f(x) mod p by Horner's rule from the top; 0 for the zero polynomial.
// Long polynomials run two Horner chains in x^2 (even and odd coefficients)
// side by side, which halves the dependent latency; the value is the same.
// Returns: a value in [0, p) (a[0] itself when d == 0).
long poleval64s(const long* a, int d, long x, long p) {
  if (d < 0) return 0;
  u64 r = static_cast<u64>(a[d]);
  if (d == 0) return static_cast<long>(r);
  const u64 pu = static_cast<u64>(p);
  const poly::Fixed X = poly::fixed_prepare(static_cast<u64>(x), pu);
  if (d < poly::kEvalTwoChainMinDegree) {
    for (int i = d - 1; i >= 0; --i)
      r = field::addu(static_cast<u64>(a[i]), poly::fixed_mul(r, X), pu);
    return static_cast<long>(r);
  }
  // f = E(x^2) + x * O(x^2); the chain holding a[d] starts at it.
  const poly::Fixed Y = poly::fixed_prepare(poly::fixed_mul(static_cast<u64>(x), X), pu);
  int i = d;
  u64 hi = static_cast<u64>(a[i]), lo = static_cast<u64>(a[i - 1]);
  for (i -= 2; i >= 1; i -= 2) {
    hi = field::addu(static_cast<u64>(a[i]), poly::fixed_mul(hi, Y), pu);
    lo = field::addu(static_cast<u64>(a[i - 1]), poly::fixed_mul(lo, Y), pu);
  }
  // Here i is 0 or -1. With i == 0 the constant term has the parity of d and
  // still enters the upper chain, and f = hi + x * lo; otherwise the lower
  // chain ends at a[0] and f = lo + x * hi.
  if (i == 0) {
    hi = field::addu(static_cast<u64>(a[0]), poly::fixed_mul(hi, Y), pu);
    r = field::addu(hi, poly::fixed_mul(lo, X), pu);
  } else {
    r = field::addu(lo, poly::fixed_mul(hi, X), pu);
  }
  return static_cast<long>(r);
}

// Y[i] = f(X[i]) for i < n, each point by its own Horner pass.
// Room:  Y holds n words (none when n <= 0).
// Alias: Y may be X.
void polmultieval64s(const long* a, int d, const long* X, long* Y, int n, long p) {
  for (int i = 0; i < n; ++i) Y[i] = poleval64s(a, d, X[i], p);
}

// c = f', the formal derivative.
// Pre:     d < p.
// Room:    c holds d words (none when d <= 0).
// Alias:   c may be a.
// Returns: the trimmed degree of c, -1 when d <= 0 (c untouched then).
int poldiff64s(const long* a, int d, long* c, long p) {
  if (d <= 0) return -1;
  const recip_t R = poly::recip_prepare(static_cast<u64>(p));
  for (int i = 1; i <= d; ++i)
    c[i - 1] = static_cast<long>(
        poly::mulrec_bf(static_cast<u64>(a[i]), static_cast<u64>(i) << R.shift, R));
  int k = d - 1;
  while (k >= 0 && c[k] == 0) --k;
  return k;
}

// c = f(x + s), of degree d, by the triangular scheme that feeds in one
// coefficient of f per step from the top.
// Pre:   d >= 0; s in [0, p).
// Room:  c holds d + 1 words.
// Alias: c and a must not overlap.
void poltranslate64s(const long* a, int d, long s, long* c, long p) {
  const u64 pu = static_cast<u64>(p);
  c[0] = a[d];
  if (d == 0) return;
  const poly::Fixed S = poly::fixed_prepare(static_cast<u64>(s), pu);
  c[1] = a[d];
  for (int j = 0; j < d; ++j) {
    c[0] = static_cast<long>(field::addu(poly::fixed_mul(static_cast<u64>(c[0]), S),
                                         static_cast<u64>(a[d - 1 - j]), pu));
    if (j == d - 1) break;
    c[j + 2] = c[j + 1];
    for (int q = j + 1; q >= 1; --q)
      c[q] = static_cast<long>(
          field::addu(poly::fixed_mul(static_cast<u64>(c[q]), S), static_cast<u64>(c[q - 1]), pu));
  }
}

}  // extern "C"
