// Evaluation at one point and at many, the formal derivative, and the Taylor
// shift f(x + s). Every product is a reciprocal product by the record of p
// built once per call; no loop divides.
//
// Defaults: coefficients and points in [0, p), p < 2^63; degrees >= -1.
#include "field/mod.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

// x reduced mod p once, for the points and shifts taken at or above p.
inline u64 reduced(long x, field::Mod M) {
  const u64 u = static_cast<u64>(x);
  return __builtin_expect(u >= M.p, 0) ? u % M.p : u;
}

// f(x) mod p by Horner's rule from the top, d >= 1, x in [0, p). Long
// polynomials run two Horner chains in x^2 (even and odd coefficients) side
// by side, which halves the dependent latency; the value is the same.
u64 eval(const u64* a, int d, u64 x, field::Mod M) {
  const field::Shoup X = field::shoup_prepare(x, M);
  u64 r = a[d];
  if (d < kEvalTwoChainMinDegree) {
    for (int i = d - 1; i >= 0; --i) r = field::add(a[i], field::mul_shoup(r, X, M), M);
    return r;
  }
  // f = E(x^2) + x * O(x^2); the chain holding a[d] starts at it.
  const field::Shoup Y = field::shoup_prepare(field::mul_shoup(x, X, M), M);
  int i = d;
  u64 hi = a[i], lo = a[i - 1];
  for (i -= 2; i >= 1; i -= 2) {
    hi = field::add(a[i], field::mul_shoup(hi, Y, M), M);
    lo = field::add(a[i - 1], field::mul_shoup(lo, Y, M), M);
  }
  // Here i is 0 or -1. With i == 0 the constant term has the parity of d and
  // still enters the upper chain, and f = hi + x * lo; otherwise the lower
  // chain ends at a[0] and f = lo + x * hi.
  if (i == 0) {
    hi = field::add(a[0], field::mul_shoup(hi, Y, M), M);
    return field::add(hi, field::mul_shoup(lo, X, M), M);
  }
  return field::add(lo, field::mul_shoup(hi, X, M), M);
}

}  // namespace
}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

// f(x) mod p; 0 for the zero polynomial.
// Returns: a value in [0, p) (a[0] itself when d == 0).
// SLACK: a point at or above p is reduced first.
long poleval64s(const long* a, int d, long x, long p) {
  if (d < 0) return 0;
  if (d == 0) return a[0];
  const field::Mod M = field::mod_prepare(static_cast<u64>(p));
  return static_cast<long>(poly::eval(as_u64(a), d, poly::reduced(x, M), M));
}

// Y[i] = f(X[i]) for i < n, each point by its own Horner pass.
// Room:  Y holds n words (none when n <= 0).
// Alias: Y may be X.
void polmultieval64s(const long* a, int d, const long* X, long* Y, int n, long p) {
  if (n <= 0) return;
  if (d <= 0) {
    for (int i = 0; i < n; ++i) Y[i] = d < 0 ? 0 : a[0];
    return;
  }
  const field::Mod M = field::mod_prepare(static_cast<u64>(p));
  for (int i = 0; i < n; ++i)
    Y[i] = static_cast<long>(poly::eval(as_u64(a), d, poly::reduced(X[i], M), M));
}

// c = f', the formal derivative.
// Pre:     d < p.
// Room:    c holds d words (none when d <= 0).
// Alias:   c may be a.
// Returns: the trimmed degree of c, -1 when d <= 0 (c untouched then).
int poldiff64s(const long* a, int d, long* c, long p) {
  if (d <= 0) return -1;
  const field::Mod M = field::mod_prepare(static_cast<u64>(p));
  for (int i = 1; i <= d; ++i)
    c[i - 1] = static_cast<long>(field::mul(static_cast<u64>(a[i]), static_cast<u64>(i), M));
  return poly::trim(c, d - 1);
}

// c = f(x + s), of degree d, by the triangular scheme that feeds in one
// coefficient of f per step from the top.
// Pre:   d >= 0; s in [0, p).
// Room:  c holds d + 1 words.
// Alias: c and a must not overlap.
void poltranslate64s(const long* a, int d, long s, long* c, long p) {
  c[0] = a[d];
  if (d == 0) return;
  const field::Mod M = field::mod_prepare(static_cast<u64>(p));
  const field::Shoup S = field::shoup_prepare(poly::reduced(s, M), M);
  u64* cu = as_u64(c);
  const u64* au = as_u64(a);
  cu[1] = au[d];
  for (int j = 0; j < d; ++j) {
    cu[0] = field::add(field::mul_shoup(cu[0], S, M), au[d - 1 - j], M);
    if (j == d - 1) break;
    cu[j + 2] = cu[j + 1];
    for (int q = j + 1; q >= 1; --q)
      cu[q] = field::add(field::mul_shoup(cu[q], S, M), cu[q - 1], M);
  }
}

}  // extern "C"
