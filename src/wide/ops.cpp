// Two- and four-word integers: sums, differences, products and fused
// multiply-add / multiply-subtract, all modulo 2^128 or 2^256.
//
// Defaults: words least significant first; carries and borrows out of the top
// word are dropped; each function writes only its first argument, which may
// be one of its operands except where it says otherwise.
#include "wide/wide.hpp"

using namespace gcd6;

namespace {

inline u128 load2(const UINT64* x) { return (static_cast<u128>(x[1]) << 64) | x[0]; }

inline void store2(UINT64* x, u128 v) {
  x[0] = static_cast<u64>(v);
  x[1] = static_cast<u64>(v >> 64);
}

// x += y over four words, y given by value so that x may be y's source.
inline void add4(UINT64* x, const u64 (&y)[4]) {
  const u128 lo = load2(x) + ((static_cast<u128>(y[1]) << 64) | y[0]);
  const u64 c = lo < load2(x) ? 1 : 0;
  const u128 hi = load2(x + 2) + ((static_cast<u128>(y[3]) << 64) | y[2]) + c;
  store2(x, lo);
  store2(x + 2, hi);
}

inline void sub4(UINT64* x, const u64 (&y)[4]) {
  const u128 a = load2(x), b = (static_cast<u128>(y[1]) << 64) | y[0];
  const u64 c = a < b ? 1 : 0;
  const u128 hi = load2(x + 2) - ((static_cast<u128>(y[3]) << 64) | y[2]) - c;
  store2(x, a - b);
  store2(x + 2, hi);
}

}  // namespace

extern "C" {

void add128(UINT64* x, const UINT64* y) { store2(x, load2(x) + load2(y)); }

void sub128(UINT64* x, const UINT64* y) { store2(x, load2(x) - load2(y)); }

void mul128(UINT64* z, UINT64 a, UINT64 b) { store2(z, static_cast<u128>(a) * b); }

void fma128(UINT64* z, UINT64 a, UINT64 b) { store2(z, load2(z) + static_cast<u128>(a) * b); }

void fms128(UINT64* z, UINT64 a, UINT64 b) { store2(z, load2(z) - static_cast<u128>(a) * b); }

void add256(UINT64* x, const UINT64* y) {
  const u64 t[4] = {y[0], y[1], y[2], y[3]};
  add4(x, t);
}

void sub256(UINT64* x, const UINT64* y) {
  const u64 t[4] = {y[0], y[1], y[2], y[3]};
  sub4(x, t);
}

void mul256(UINT64* z, const UINT64* x, const UINT64* y) {
  const wide::U256 p = wide::mul_2x2(x[0], x[1], y[0], y[1]);
  for (int i = 0; i < 4; ++i) z[i] = p.w[i];
}

void fma256(UINT64* z, const UINT64* x, const UINT64* y) {
  const wide::U256 p = wide::mul_2x2(x[0], x[1], y[0], y[1]);
  add4(z, p.w);
}

void fms256(UINT64* z, const UINT64* x, const UINT64* y) {
  const wide::U256 p = wide::mul_2x2(x[0], x[1], y[0], y[1]);
  sub4(z, p.w);
}

void mul256i(UINT64* z, UINT64 x0, UINT64 x1, UINT64 y0, UINT64 y1) {
  const wide::U256 p = wide::mul_2x2(x0, x1, y0, y1);
  for (int i = 0; i < 4; ++i) z[i] = p.w[i];
}

}  // extern "C"
