// Powers of a polynomial modulo another over Z/p: left-to-right square and
// multiply over the exponent's bits, each square or product reduced at once.
#include "field/field.hpp"

extern "C" {

int polpowmod64s(long* A, long n, const long* M, int dA, int dM, long* R, long* W, long p) {
  if (n == 0) {
    R[0] = 1;
    return 0;
  }
  if (dA >= dM) dA = poldiv64s(A, M, dA, dM, p);
  polcopy64s(A, dA, R);
  if (n < 0) return dA;
  int t = 63 - __builtin_clzl(static_cast<unsigned long>(n));
  int d = dA;
  for (int k = t - 1; k >= 0; --k) {
    int e = polsqr64s(R, W, d, p);
    d = poldiv64s(W, M, e, dM, p);
    polcopy64s(W, d, R);
    if ((n >> k) & 1) {
      e = polmul64s(A, R, W, dA, d, p);
      d = poldiv64s(W, M, e, dM, p);
      polcopy64s(W, d, R);
    }
  }
  return d;
}

}  // extern "C"
