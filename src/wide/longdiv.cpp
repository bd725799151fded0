// Long division of a four-word integer by a two-word divisor with 32-bit
// digits, the one-word divisions by the processor, and the modular products
// built on them. No record is needed: these serve callers that reduce against
// a divisor only a few times.
//
// Defaults: words least significant first; every input is read before any
// output is written. A zero divisor stops the process with "division by
// zero"; a quotient that does not fit keeps its low words and the remainder
// stays exact.
#include "wide/wide.hpp"

using namespace gcd6;

namespace {

using u32 = std::uint32_t;

constexpr u64 kB = u64{1} << 32;  // digit base

// Number of significant 32-bit digits among d[0..n-1].
inline int digits(const u32* d, int n) {
  while (n > 0 && d[n - 1] == 0) --n;
  return n;
}

// (hi:lo) = q * d + r with r < d; returns the low word of q and sets r.
// Pre: d != 0. hi may be d or more: its excess is reduced first.
inline u64 div_2by1(u64 hi, u64 lo, u64 d, u64* r) {
  if (__builtin_expect(hi >= d, 0)) hi %= d;
  return field::div_2by1(hi, lo, d, *r);
}

}  // namespace

namespace gcd6::wide {

void div42(const u64* X, const u64* D, u64* Q, u64* R) noexcept {
  const u64 x0 = X[0], x1 = X[1], x2 = X[2], x3 = X[3];
  const u64 e0 = D[0], e1 = D[1];
  if (e0 == 0 && e1 == 0) fatal("division by zero");

  // Small numerator: a two-word X below D is its own remainder.
  if (x3 == 0 && x2 == 0 && (x1 < e1 || (x1 == e1 && x0 < e0))) {
    Q[0] = 0;
    Q[1] = 0;
    R[0] = x0;
    R[1] = x1;
    return;
  }

  u32 u[8], v[4];
  const u64 xs[4] = {x0, x1, x2, x3};
  for (int i = 0; i < 4; ++i) {
    u[2 * i] = static_cast<u32>(xs[i]);
    u[2 * i + 1] = static_cast<u32>(xs[i] >> 32);
  }
  v[0] = static_cast<u32>(e0);
  v[1] = static_cast<u32>(e0 >> 32);
  v[2] = static_cast<u32>(e1);
  v[3] = static_cast<u32>(e1 >> 32);

  const int m = digits(u, 8);
  const int n = digits(v, 4);
  u32 q[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  u32 r[4] = {0, 0, 0, 0};

  if (n == 1) {
    // Short division by one digit. Every quotient digit is kept, so the
    // quotient's low words are right even when it does not fit.
    const u64 d = v[0];
    u64 k = 0;
    for (int j = m - 1; j >= 0; --j) {
      const u64 t = (k << 32) | u[j];
      q[j] = static_cast<u32>(t / d);
      k = t - static_cast<u64>(q[j]) * d;
    }
    r[0] = static_cast<u32>(k);
  } else {
    // Normalise so that the top divisor digit has its high bit set.
    const int s = field::clz(v[n - 1]) - 32;
    u32 vn[4] = {0, 0, 0, 0};
    u32 un[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = n - 1; i > 0; --i)
      vn[i] = static_cast<u32>((static_cast<u64>(v[i]) << s) |
                               (static_cast<u64>(v[i - 1]) >> (32 - s)));
    vn[0] = static_cast<u32>(static_cast<u64>(v[0]) << s);
    if (m > 0) {
      un[m] = static_cast<u32>(static_cast<u64>(u[m - 1]) >> (32 - s));
      for (int i = m - 1; i > 0; --i)
        un[i] = static_cast<u32>((static_cast<u64>(u[i]) << s) |
                                 (static_cast<u64>(u[i - 1]) >> (32 - s)));
      un[0] = static_cast<u32>(static_cast<u64>(u[0]) << s);
    }

    // un[m] < 2^s <= vn[n-1], so every window is below vn * 2^32 and each
    // estimate is at most 2^32 + 1: the full quotient of up to eight digits
    // comes out for any numerator.
    for (int j = m - n; j >= 0; --j) {
      const u64 top = (static_cast<u64>(un[j + n]) << 32) | un[j + n - 1];
      u64 qhat = top / vn[n - 1];
      u64 rhat = top - qhat * vn[n - 1];
      while (qhat >= kB || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
        qhat -= 1;
        rhat += vn[n - 1];
        if (rhat >= kB) break;
      }
      // Multiply and subtract with a signed borrow.
      i64 k = 0, t;
      for (int i = 0; i < n; ++i) {
        const u64 p = qhat * vn[i];
        t = static_cast<i64>(un[i + j]) - k - static_cast<i64>(p & 0xffffffffu);
        un[i + j] = static_cast<u32>(t);
        k = static_cast<i64>(p >> 32) - (t >> 32);
      }
      t = static_cast<i64>(un[j + n]) - k;
      un[j + n] = static_cast<u32>(t);
      if (t < 0) {
        // The estimate was one too large: add the divisor back.
        q[j] = static_cast<u32>(qhat - 1);
        u64 c = 0;
        for (int i = 0; i < n; ++i) {
          const u64 w = static_cast<u64>(un[i + j]) + vn[i] + c;
          un[i + j] = static_cast<u32>(w);
          c = w >> 32;
        }
        un[j + n] = static_cast<u32>(un[j + n] + c);
      } else {
        q[j] = static_cast<u32>(qhat);
      }
    }

    for (int i = 0; i < n - 1; ++i)
      r[i] = static_cast<u32>((un[i] >> s) | (static_cast<u64>(un[i + 1]) << (32 - s)));
    r[n - 1] = un[n - 1] >> s;
  }

  Q[0] = q[0] | (static_cast<u64>(q[1]) << 32);
  Q[1] = q[2] | (static_cast<u64>(q[3]) << 32);
  R[0] = r[0] | (static_cast<u64>(r[1]) << 32);
  R[1] = r[2] | (static_cast<u64>(r[3]) << 32);
}

}  // namespace gcd6::wide

extern "C" {

void div128(UINT64* x, UINT64 d) {
  if (d == 0) fatal("division by zero");
  u64 r;
  const u64 q = div_2by1(x[1], x[0], d, &r);
  x[0] = q;
  x[1] = r;
}

UINT64 mulmod64(UINT64 a, UINT64 b, UINT64 d) {
  if (d == 0) fatal("division by zero");
  const u128 t = static_cast<u128>(a) * b;
  u64 r;
  (void)div_2by1(static_cast<u64>(t >> 64), static_cast<u64>(t), d, &r);
  return r;
}

void div256(UINT64* x, const UINT64* D) {
  u64 q[2], r[2];
  wide::div42(x, D, q, r);
  x[0] = q[0];
  x[1] = q[1];
  x[2] = r[0];
  x[3] = r[1];
}

void div256i(const UINT64* x, UINT64 d0, UINT64 d1, UINT64* q, UINT64* r) {
  const u64 D[2] = {d0, d1};
  u64 Q[2], R[2];
  wide::div42(x, D, Q, R);
  q[0] = Q[0];
  q[1] = Q[1];
  r[0] = R[0];
  r[1] = R[1];
}

void mulmod128(UINT64* out, const UINT64* a, const UINT64* b, const UINT64* D) {
  const wide::U256 p = wide::mul_2x2(a[0], a[1], b[0], b[1]);
  const u64 d[2] = {D[0], D[1]};
  u64 Q[2], R[2];
  wide::div42(p.w, d, Q, R);
  out[0] = R[0];
  out[1] = R[1];
}

gcd6_uint128 mulmod128i(UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1, UINT64 d0, UINT64 d1) {
  const wide::U256 p = wide::mul_2x2(a0, a1, b0, b1);
  const u64 d[2] = {d0, d1};
  u64 Q[2], R[2];
  wide::div42(p.w, d, Q, R);
  return (static_cast<u128>(R[1]) << 64) | R[0];
}

}  // extern "C"
