// The linear Euclid step A := A - (q1 x + q0) B: the internal one on Shoup's
// products, and the two exported forms (one hardware division per
// coefficient, and the reciprocal record's with its failure line).
#include "poly/submul.hpp"

#include <cstdio>

#include "field/scalar.hpp"
#include "poly/trim.hpp"

namespace gcd6::poly {

// The factors q1, q0 are fixed for the pass: Shoup's multiplication, with their
// quotients found by the record, so no hardware division.
int submul(u64* a, const u64* b, u64 q1, u64 q0, int dA, int dB, field::Mod M) {
  if (dB < 0) return dA;
  const int d = widen(a, dA, dB);
  const field::Shoup f1 = field::shoup_prepare(q1, M), f0 = field::shoup_prepare(q0, M);
  a[0] = field::sub(a[0], field::mul_shoup(b[0], f0, M), M);
  for (int i = 1; i <= dB; ++i)
    a[i] = field::sub(field::sub(a[i], field::mul_shoup(b[i - 1], f1, M), M),
                      field::mul_shoup(b[i], f0, M), M);
  a[dB + 1] = field::sub(a[dB + 1], field::mul_shoup(b[dB], f1, M), M);
  return trim(a, d);
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

int polsubmul(long* A, const long* B, long q1, long q0, int dA, int dB, long p) {
  if (dB < 0) return dA;
  u64* a = as_u64(A);
  const u64* b = as_u64(B);
  const u64 m = static_cast<u64>(p), x1 = static_cast<u64>(q1), x0 = static_cast<u64>(q0);
  const int d = poly::widen(a, dA, dB);
  a[0] = field::sub(a[0], field::mul_any(x0, b[0], m), m);
  for (int i = 1; i <= dB; ++i) {
    const u128 u = static_cast<u128>(x1) * b[i - 1] + static_cast<u128>(x0) * b[i];
    u64 hi = static_cast<u64>(u >> 64), r;
    if (hi >= m) hi %= m;
    (void)field::div_2by1(hi, static_cast<u64>(u), m, r);
    a[i] = field::sub(a[i], r, m);
  }
  a[dB + 1] = field::sub(a[dB + 1], field::mul_any(x1, b[dB], m), m);
  return poly::trim(a, d);
}

int polsubmulP(long* A, const long* B, long q1, long q0, int dA, int dB, long p, recip_t R) {
  if (dB < 0) return dA;
  const int r = poly::submul(as_u64(A), as_u64(B), static_cast<u64>(q1), static_cast<u64>(q0), dA,
                             dB, field::mod_prepare(static_cast<u64>(p), R));
  if (r == dA) std::printf("polsubmul failure: dAin=%d dAout=%d\n", dA, r);
  return r;
}

}  // extern "C"
