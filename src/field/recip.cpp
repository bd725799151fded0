// One-word reciprocal reduction at the ABI: the record of a divisor, the
// reciprocal product, the two-word division by the same record, and powers.
// Shims over the field vocabulary (field/mod.hpp).
#include "field/scalar.hpp"

using namespace gcd6;

extern "C" {

recip_t recip1(UINT64 d) {
  // No record describes a zero divisor. The exported pair stays as the host
  // knows it: the quotient path is never taken.
  if (d == 0) fatal("division by zero");
  return field::recip_of(d);
}

UINT64 mulrec64(UINT64 a, UINT64 b, recip_t R) { return field::mul(a, b, R); }

void rec128(UINT64* x, recip_t R) {
  u64 r;
  x[0] = field::divrem(x[1], x[0], R, r);
  x[1] = r;
}

long powmodP64s(long a, long n, long p, recip_t R) {
  return field::pow_signed(a, n, field::mod_prepare(static_cast<u64>(p), R));
}

}  // extern "C"
