// Evaluation at one point and at many, the formal derivative, and the Taylor
// shift f(x + s). Every product is a reciprocal product by the record of p
// built once per call; no loop divides.
//
// Defaults: coefficients and points in [0, p), p < 2^63; degrees >= -1.
#include "field/field.hpp"

using namespace gcd6;

extern "C" {

// f(x) mod p by Horner's rule from the top; 0 for the zero polynomial.
// Returns: a value in [0, p) (a[0] itself when d == 0).
long poleval64s(const long* a, int d, long x, long p) {
  if (d < 0) return 0;
  u64 r = static_cast<u64>(a[d]);
  if (d == 0) return static_cast<long>(r);
  const recip_t R = field::recip_of(static_cast<u64>(p));
  const u64 xs = static_cast<u64>(x) << R.shift;
  for (int i = d - 1; i >= 0; --i)
    r = field::addu(static_cast<u64>(a[i]), field::mulrec_shifted(r, xs, R), static_cast<u64>(p));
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
  const recip_t R = field::recip_of(static_cast<u64>(p));
  for (int i = 1; i <= d; ++i)
    c[i - 1] = static_cast<long>(
        field::mulrec_shifted(static_cast<u64>(a[i]), static_cast<u64>(i) << R.shift, R));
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
  const recip_t R = field::recip_of(pu);
  const u64 ss = static_cast<u64>(s) << R.shift;
  c[1] = a[d];
  for (int j = 0; j < d; ++j) {
    c[0] = static_cast<long>(field::addu(field::mulrec_shifted(static_cast<u64>(c[0]), ss, R),
                                         static_cast<u64>(a[d - 1 - j]), pu));
    if (j == d - 1) break;
    c[j + 2] = c[j + 1];
    for (int q = j + 1; q >= 1; --q)
      c[q] = static_cast<long>(field::addu(field::mulrec_shifted(static_cast<u64>(c[q]), ss, R),
                                           static_cast<u64>(c[q - 1]), pu));
  }
}

}  // extern "C"
