// One-word reciprocal reduction: the record of a divisor, the reciprocal
// product, the two-word division by the same record, and powers built on it.
#include "field/field.hpp"

using namespace gcd6;

namespace {

// Montgomery arithmetic for an odd modulus m < 2^63, used by the power
// function once the exponent is long enough to repay the set-up: its squaring
// has a shorter dependency chain than the reciprocal product.
struct Montgomery {
  u64 m;
  u64 minv;  // m^-1 mod 2^64

  explicit Montgomery(u64 mod) : m(mod) {
    u64 x = (3 * mod) ^ 2;  // correct to 5 bits for odd mod
    for (int i = 0; i < 4; ++i) x *= 2 - mod * x;
    minv = x;
  }

  // t * 2^-64 mod m for t < m * 2^64.
  u64 redc(u128 t) const {
    const u64 k = static_cast<u64>(t) * minv;
    const u64 h = static_cast<u64>((static_cast<u128>(k) * m) >> 64);
    const u64 th = static_cast<u64>(t >> 64);
    const u64 r = th - h;
    return th < h ? r + m : r;
  }

  u64 mul(u64 a, u64 b) const { return redc(static_cast<u128>(a) * b); }
};

// Exponents at least this large take the Montgomery route: the break-even of
// BM_pow_bits_powmodP64s in bench/field.cpp lies at 7 to 8 exponent bits.
constexpr long kMontgomeryMinExponent = 1L << 7;

u64 pow_recip(u64 a, long n, const recip_t& R) {
  u64 r = 1;
  for (;;) {
    if (n & 1) r = field::mulrec(r, a, R);
    n >>= 1;
    if (n == 0) return r;
    a = field::mulrec(a, a, R);
  }
}

u64 pow_montgomery(u64 a, long n, const recip_t& R) {
  const u64 m = R.d0 >> R.shift;
  const Montgomery mg(m);
  // a * 2^64 mod m, by the two-word division of the record.
  UINT64 x[2] = {0, a};
  rec128(x, R);
  u64 b = x[1];
  // 2^64 mod m: the Montgomery form of 1.
  UINT64 y[2] = {0, 1};
  rec128(y, R);
  u64 r = y[1];
  for (;;) {
    if (n & 1) r = mg.mul(r, b);
    n >>= 1;
    if (n == 0) break;
    b = mg.mul(b, b);
  }
  return mg.redc(r);
}

}  // namespace

extern "C" {

recip_t recip1(UINT64 d) {
  if (d == 0) {
    // No record describes a zero divisor. The exported pair stays as the
    // host knows it: the quotient path is never taken.
    fatal("division by zero");
  }
  return field::recip_of(d);
}

UINT64 mulrec64(UINT64 a, UINT64 b, recip_t R) { return field::mulrec(a, b, R); }

void rec128(UINT64* x, recip_t R) {
  const u64 s = R.shift;
  const u64 u1 = s ? (x[1] << s) | (x[0] >> (64 - s)) : x[1];
  const u64 u0 = x[0] << s;
  const u128 q = static_cast<u128>(R.v) * u1 + (static_cast<u128>(u1 + 1) << 64) + u0;
  u64 q1 = static_cast<u64>(q >> 64);
  const u64 q0 = static_cast<u64>(q);
  u64 r = u0 - q1 * R.d0;
  if (r > q0) {
    q1 -= 1;
    r += R.d0;
  }
  if (r >= R.d0) {
    q1 += 1;
    r -= R.d0;
  }
  x[0] = q1;
  x[1] = r >> s;
}

long powmodP64s(long a, long n, long p, recip_t R) {
  if (n == 0) return 1;
  if (a < 0) a += p;
  if (n == 1) return a;
  if (n < 0) return 1;
  const u64 m = R.d0 >> R.shift;
  if (n >= kMontgomeryMinExponent && (m & 1))
    return static_cast<long>(pow_montgomery(static_cast<u64>(a), n, R));
  return static_cast<long>(pow_recip(static_cast<u64>(a), n, R));
}

}  // extern "C"
