// Two-word reciprocal reduction: the record of a two-word divisor, the
// four-by-two division and the modular product by two three-by-two steps.
//
// Defaults: D = D[1] * 2^64 + D[0] with D[1] != 0; a record R comes from
// recip2 and describes Dn = D << R.shift = (R.d1 : R.d0) with v =
// floor((2^192 - 1) / Dn) - 2^64.
#include "wide/wide.hpp"

using namespace gcd6;

namespace {

// (hi:lo) << s, high word, for 0 <= s < 64 and without a branch: the low
// word's bits are brought down in two steps so that s = 0 needs no shift by 64.
inline u64 shl_hi(u64 hi, u64 lo, unsigned s) { return (hi << s) | ((lo >> 1) >> (63 - s)); }

// Shifts the four-word value (w3:w2:w1:w0) left by s < 64 in place; the caller
// guarantees no set bit leaves w3.
inline void shl4(u64& w3, u64& w2, u64& w1, u64& w0, unsigned s) {
  w3 = shl_hi(w3, w2, s);
  w2 = shl_hi(w2, w1, s);
  w1 = shl_hi(w1, w0, s);
  w0 <<= s;
}

// r >> s for 0 <= s < 64, without a branch.
inline u128 shr2(u128 r, unsigned s) {
  const u64 r1 = static_cast<u64>(r >> 64), r0 = static_cast<u64>(r);
  return (static_cast<u128>(r1 >> s) << 64) | ((r0 >> s) | ((r1 << 1) << (63 - s)));
}

// The divisor D of a two-word record.
[[maybe_unused]] inline u128 divisor(const recip_t& R) {
  return ((static_cast<u128>(R.d1) << 64) | R.d0) >> (R.shift & 63);
}

// (x1:x0) * (y1:y0) mod D, both steps run on the normalised product: shifting
// the product once by s equals normalising each step's numerator, and the
// first remainder is then already normalised for the second step.
[[gnu::always_inline]] inline u128 mulrec_kernel(u64 x0, u64 x1, u64 y0, u64 y1, const recip_t& R) {
  wide::U256 p = wide::mul_2x2(x0, x1, y0, y1);
  const unsigned s = static_cast<unsigned>(R.shift) & 63;
  GCD6_ASSERT(((static_cast<u128>(p.w[3]) << 64) | p.w[2]) < divisor(R));
  shl4(p.w[3], p.w[2], p.w[1], p.w[0], s);
  u64 w1, w0;
  (void)wide::div32_norm(p.w[3], p.w[2], p.w[1], R.v, R.d0, R.d1, &w1, &w0);
  const u128 r = wide::mod32_norm(w1, w0, p.w[0], R.v, R.d0, R.d1);
  return shr2(r, s);
}

}  // namespace

extern "C" {

recip_t recip2(const UINT64* D) {
  if (D[1] == 0) fatal("division by zero");
  const unsigned s = static_cast<unsigned>(field::clz(D[1]));
  const u64 d1 = s ? (D[1] << s) | (D[0] >> (64 - s)) : D[1];
  const u64 d0 = D[0] << s;
  // Reciprocal of the high word alone, then corrected for d0.
  u64 v = field::recip_of(d1).v;
  u64 p = d1 * v + d0;
  if (p < d0) {
    if (p >= d1) {
      v -= 2;
      p -= 2 * d1;
    } else {
      v -= 1;
      p -= d1;
    }
  }
  const u128 t = static_cast<u128>(v) * d0;
  const u64 t1 = static_cast<u64>(t >> 64);
  const u64 t0 = static_cast<u64>(t);
  p += t1;
  if (p < t1) {
    v -= 1;
    if (p > d1 || (p == d1 && t0 >= d0)) v -= 1;
  }
  return recip_t{s, v, d0, d1};
}

void rec256(UINT64* x, recip_t R) {
  u64 w3 = x[3], w2 = x[2], w1 = x[1], w0 = x[0];
  const unsigned s = static_cast<unsigned>(R.shift) & 63;
  GCD6_ASSERT(((static_cast<u128>(w3) << 64) | w2) < divisor(R));
  shl4(w3, w2, w1, w0, s);
  u64 r1, r0;
  const u64 qh = wide::div32_norm(w3, w2, w1, R.v, R.d0, R.d1, &r1, &r0);
  const u64 ql = wide::div32_norm(r1, r0, w0, R.v, R.d0, R.d1, &r1, &r0);
  const u128 r = shr2((static_cast<u128>(r1) << 64) | r0, s);
  x[0] = ql;
  x[1] = qh;
  x[2] = static_cast<u64>(r);
  x[3] = static_cast<u64>(r >> 64);
}

void mulrec128(UINT64* out, const UINT64* x, const UINT64* y, recip_t R) {
  const u128 r = mulrec_kernel(x[0], x[1], y[0], y[1], R);
  out[0] = static_cast<u64>(r);
  out[1] = static_cast<u64>(r >> 64);
}

gcd6_uint128 mulrec128i(UINT64 x0, UINT64 x1, UINT64 y0, UINT64 y1, recip_t R) {
  return mulrec_kernel(x0, x1, y0, y1, R);
}

}  // extern "C"
