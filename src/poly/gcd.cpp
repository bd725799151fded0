// GCD of dense polynomials over Z/p. The Euclidean remainder sequence runs in
// place in the caller's two arrays by the scaled steps of poly/euclid.hpp; the
// gcd is made monic once at the end, so the result equals the one of the plain
// sequence of monic quotients. Steps with a larger degree gap divide
// (poly/div.hpp). A divisor whose leading coefficient is zero (outside the
// contract) takes the plain step with its inverse, which reports the failure
// lines.
#include "poly/gcd.hpp"

#include <cstdio>

#include "poly/basic.hpp"
#include "poly/div.hpp"
#include "poly/euclid.hpp"
#include "poly/hgcd.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

int gcd_classical(u64* A, u64* B, int dA, int dB, field::Mod M) {
  u64 *U = A, *V = B;
  int dU = dA, dV = dB;
  if (dB > dA) {
    U = B;
    V = A;
    dU = dB;
    dV = dA;
  }
  for (;;) {
    int r;
    // A nonzero constant divides everything: the gcd is 1, with no division.
    if (dV == 0 && V[0] != 0) {
      A[0] = 1;
      return 0;
    }
    if (dV > 0 && dU == dV && V[dV] != 0) {
      r = scaled_step0(U, V, dV, V[dV], field::neg(U[dU], M), M);
    } else if (dV > 0 && dU - dV == 1 && V[dV] != 0) {
      u64 c2, n1, n0;
      scaled_quotient(U, V, dV, M, c2, n1, n0);
      r = scaled_step(U, V, dV, c2, n1, n0, M);
    } else if (dV > 0 && dU - dV == 1) {
      u64 q1, q0;
      linear_quotient(U, V, dV, field::inv(V[dV], M), M, q1, q0);
      r = submul(U, V, q1, q0, dU, dV, M);
      if (r >= dV) {
        // Only for inputs outside the contract (a zero leading coefficient, or a
        // modulus that is not prime). A general division of what is left brings
        // the remainder below dV, so the degrees keep falling and the loop ends.
        if (r == dU) std::printf("polsubmul failure: dAin=%d dAout=%d\n", dU, r);
        std::puts("failure");
        r = divrem_inplace(U, r, polymod_prepare(V, dV, M));
      }
    } else {
      // A zero A against a nonzero B leaves V of degree -1 here: the division
      // by zero stops, as poldiv64s does.
      if (dV < 0) fatal("division by zero");
      r = divrem_inplace(U, dU, polymod_prepare(V, dV, M));
    }
    if (r < 0) break;
    u64* t = U;
    U = V;
    dU = dV;
    V = t;
    dV = r;
  }
  copy(V, dV, A);
  const u64 c = A[dV];
  if (c != 1) {
    scale_inplace(A, dV - 1, field::inv(c, M), M);
    A[dV] = 1;
  }
  return dV;
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

int polgcd64s(long* A, long* B, int dA, int dB, long p) {
  if (dB < 0) fatal("division by zero");
  // The scaled passes use Montgomery's form from kFixedMin coefficients on.
  const bool redc = (dA > dB ? dA : dB) >= poly::kFixedMin;
  return poly::gcd(as_u64(A), as_u64(B), dA, dB,
                   field::redc_prepare(field::mod_prepare(static_cast<u64>(p)), redc));
}

}  // extern "C"
