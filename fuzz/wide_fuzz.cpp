// Fuzz target: the two- and four-word divisions and modular products against
// GMP. Operands are built from the input with a bias towards the edges (0, 1,
// all ones, powers of two and their neighbours, a divisor of one or two words
// with or without its top bit) and brought inside each function's
// precondition (a quotient that fits); every result must equal GMP's.
#include <fuzzer/FuzzedDataProvider.h>
#include <gmp.h>

#include <cstdint>

#include "gcd6.h"

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

u64 word(FuzzedDataProvider& in) {
  const u64 r = in.ConsumeIntegral<u64>();
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return r & 7;
    case 1:
      return ~u64{0} - (r & 3);
    case 2:
      return (u64{1} << (r & 63)) + ((r >> 6) & 3) - 1;  // 2^k - 1 .. 2^k + 2
    case 3:
      return u64{1} << 63 | (r & 1);
    default:
      return r;
  }
}

// A nonzero divisor of two words (or, sometimes, of one).
void divisor(FuzzedDataProvider& in, u64* D) {
  D[0] = word(in);
  D[1] = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? 0 : word(in);
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) D[1] >>= in.ConsumeIntegralInRange<int>(0, 63);
  if (D[0] == 0 && D[1] == 0) D[0] = 1;
}

// GMP's quotient (n limbs) and remainder of X (n limbs) by D (2 limbs, nonzero).
void ref_divrem(const u64* X, int n, const u64* D, u64* Q, u64* R) {
  const int dn = D[1] != 0 ? 2 : 1;
  mp_limb_t x[4], d[2] = {D[0], D[1]}, q[4] = {0, 0, 0, 0}, r[2] = {0, 0};
  for (int i = 0; i < n; ++i) x[i] = X[i];
  int xn = n;
  while (xn > 0 && x[xn - 1] == 0) --xn;
  if (xn >= dn) {
    mpn_tdiv_qr(q, r, 0, x, xn, d, dn);
  } else {
    for (int i = 0; i < xn; ++i) r[i] = x[i];
  }
  for (int i = 0; i < 4; ++i) Q[i] = q[i];
  R[0] = r[0];
  R[1] = dn == 2 ? r[1] : 0;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Keeps x (four words) below D * 2^128: its top half reduced mod D.
void fit(u64* x, const u64* D) {
  u64 Q[4], R[2];
  ref_divrem(x + 2, 2, D, Q, R);
  x[2] = R[0];
  x[3] = R[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  while (in.remaining_bytes() > 0) {
    u64 D[2];
    divisor(in, D);
    u64 x[4] = {word(in), word(in), word(in), word(in)};
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {  // div128 and mulmod64: one-word divisor, high word below it
        const u64 d = D[0] != 0 ? D[0] : 1;
        u64 y[2] = {x[0], x[1] % d};
        u64 Q[4], R[2];
        const u64 X[4] = {y[0], y[1], 0, 0}, Dd[2] = {d, 0};
        ref_divrem(X, 2, Dd, Q, R);
        div128(y, d);
        check(y[0] == Q[0] && y[1] == R[0]);
        const u64 a = x[2], b = in.ConsumeBool() ? x[3] % d : x[3];
        const u64 aa = b < d ? a : a % d;
        const u128 pr = static_cast<u128>(aa) * b;
        check(mulmod64(aa, b, d) == static_cast<u64>(pr % d));
        break;
      }
      case 1: {  // div256 in place
        fit(x, D);
        u64 Q[4], R[2];
        ref_divrem(x, 4, D, Q, R);
        div256(x, D);
        check(x[0] == Q[0] && x[1] == Q[1] && x[2] == R[0] && x[3] == R[1]);
        break;
      }
      case 2: {  // div256i
        fit(x, D);
        u64 Q[4], R[2], q[2], r[2];
        ref_divrem(x, 4, D, Q, R);
        div256i(x, D[0], D[1], q, r);
        check(q[0] == Q[0] && q[1] == Q[1] && r[0] == R[0] && r[1] == R[1]);
        break;
      }
      case 3: {  // mulmod128 (out separate, or the same array as a) and mulmod128i
        u64 a[2] = {x[0], x[1]}, b[2] = {x[2], x[3]};
        u64 Q[4], R[2], t[4];
        if (in.ConsumeBool()) {  // a < D
          ref_divrem(a, 2, D, Q, R);
          a[0] = R[0];
          a[1] = R[1];
        } else {
          ref_divrem(b, 2, D, Q, R);
          b[0] = R[0];
          b[1] = R[1];
        }
        mpn_mul_n(reinterpret_cast<mp_limb_t*>(t), reinterpret_cast<const mp_limb_t*>(a),
                  reinterpret_cast<const mp_limb_t*>(b), 2);
        ref_divrem(t, 4, D, Q, R);
        const u128 ri = mulmod128i(a[0], a[1], b[0], b[1], D[0], D[1]);
        check(static_cast<u64>(ri) == R[0] && static_cast<u64>(ri >> 64) == R[1]);
        u64 out[2];
        mulmod128(out, a, b, D);
        check(out[0] == R[0] && out[1] == R[1]);
        mulmod128(a, a, b, D);
        check(a[0] == R[0] && a[1] == R[1]);
        break;
      }
      case 4: {  // rec256 with the record of a two-word divisor
        if (D[1] == 0) D[1] = 1;
        const recip_t Rd = recip2(D);
        fit(x, D);
        u64 Q[4], R[2];
        ref_divrem(x, 4, D, Q, R);
        rec256(x, Rd);
        check(x[0] == Q[0] && x[1] == Q[1] && x[2] == R[0] && x[3] == R[1]);
        break;
      }
      default: {  // mulrec128 and mulrec128i: residues below a two-word divisor
        if (D[1] == 0) D[1] = 1;
        const recip_t Rd = recip2(D);
        u64 Q[4], a[2], b[2], t[4], R[2];
        ref_divrem(x, 2, D, Q, a);
        ref_divrem(x + 2, 2, D, Q, b);
        mpn_mul_n(reinterpret_cast<mp_limb_t*>(t), reinterpret_cast<const mp_limb_t*>(a),
                  reinterpret_cast<const mp_limb_t*>(b), 2);
        ref_divrem(t, 4, D, Q, R);
        u64 out[2];
        mulrec128(out, a, b, Rd);
        check(out[0] == R[0] && out[1] == R[1]);
        const u128 ri = mulrec128i(a[0], a[1], b[0], b[1], Rd);
        check(static_cast<u64>(ri) == R[0] && static_cast<u64>(ri >> 64) == R[1]);
        break;
      }
    }
  }
  return 0;
}
