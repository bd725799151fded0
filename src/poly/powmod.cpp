// Powers of a polynomial modulo another over Z/p: left-to-right square and
// multiply over the exponent's bits, each square or product reduced at once.
#include "field/field.hpp"
#include "field/inverse.hpp"
#include "poly/dot.hpp"

namespace gcd6::poly {
namespace {

// The modulus of a powering, with what every reduction by it reuses: the
// reciprocal record of p and the inverse of its leading coefficient.
struct Modulus {
  const long* m;
  int dm;
  u64 p;
  recip_t R;
  u64 inv;   // m[dm]^-1 mod p
  u64 invs;  // inv << R.shift
};

// a := a mod M in place, with the quotient above the remainder: the values and
// layout of poldiv64s(a, M, da, dm, p), without its per-call inverse and record.
// Pre: da >= dm >= 0 or da < dm. Returns the degree of the remainder.
int reduce(long* a, int da, const Modulus& M) {
  const int db = M.dm;
  if (da < db) return da;
  const long* b = M.m;
  const int dq = da - db;
  for (int i = da; i >= 0; --i) {
    const int e = i - dq;
    const int lo = e > 0 ? e : 0;
    const int hi = db - 1 < i ? db - 1 : i;
    const u64 s = dot_rev(b + lo, a + (i + db - lo), hi - lo + 1, M.p, M.R);
    const u64 t = field::subu(static_cast<u64>(a[i]), s, M.p);
    a[i] = static_cast<long>(i >= db && M.inv != 1 ? field::mulrec_shifted(t, M.invs, M.R) : t);
  }
  int k = db - 1;
  while (k >= 0 && a[k] == 0) --k;
  return k;
}

}  // namespace
}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

int polpowmod64s(long* A, long n, const long* M, int dA, int dM, long* R, long* W, long p) {
  if (n == 0) {
    R[0] = 1;
    return 0;
  }
  if (dM < 0) fatal("division by zero");
  const u64 pu = static_cast<u64>(p);
  poly::Modulus mod{M, dM, pu, field::recip_of(pu), 0, 0};
  mod.inv = M[dM] == 1 ? 1 : field::inverse(static_cast<u64>(M[dM]), pu);
  mod.invs = mod.inv << mod.R.shift;
  if (dA >= dM) dA = poly::reduce(A, dA, mod);
  polcopy64s(A, dA, R);
  if (n < 0) return dA;
  const int t = 63 - __builtin_clzl(static_cast<unsigned long>(n));
  int d = dA;
  for (int k = t - 1; k >= 0; --k) {
    int e = polsqr64s(R, W, d, p);
    d = poly::reduce(W, e, mod);
    polcopy64s(W, d, R);
    if ((n >> k) & 1) {
      e = polmul64s(A, R, W, dA, d, p);
      d = poly::reduce(W, e, mod);
      polcopy64s(W, d, R);
    }
  }
  return d;
}

}  // extern "C"
