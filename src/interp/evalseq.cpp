// Evaluation sequences: powers of one base per term, advanced one step per
// call, summed by degree; and powers from a table of the first 64 powers.
//
// Defaults: p a prime below 2^63; values in [0, p).
#include "field/scalar.hpp"
#include "poly/trim.hpp"

namespace gcd6::interp {
namespace {

// a^n from the table T[k] = a^k, k < 64, as powmodPnew. Pre: n >= 0.
u64 pow_table(u64 a, long n, const u64* T, const recip_t& R) {
  if (n <= 63) return T[n];
  const u64 h = pow_table(a, n >> 1, T, R);
  u64 r = field::mul(h, h, R);
  if (n & 1) r = field::mul(a, r, R);
  return r;
}

}  // namespace
}  // namespace gcd6::interp

using namespace gcd6;

extern "C" {

void evalinit64s(long* X, int n, long alpha, UINT64 p) {
  const field::Mod M = field::mod_prepare(p);
  for (int i = 0; i < n; ++i) X[i] = field::pow_signed(alpha, X[i], M);
}

void evalnext64s(long* X, const long* Y, int n, UINT64 p) {
  if (n <= 0) return;
  const field::Mod M = field::mod_prepare(p);
  u64* x = as_u64(X);
  const u64* y = as_u64(Y);
  for (int i = 0; i < n; ++i) x[i] = field::mul(x[i], y[i], M);
}

int evaladd64s(const long* X, long /*unused*/, const int* cnt, int d, long* out, UINT64 p) {
  if (d < 0) return d;
  const u64* x = as_u64(X);
  long k = 0;
  for (int j = 0; j <= d; ++j) {
    u64 s = 0;
    for (int t = 0; t < cnt[j]; ++t) s = field::add(s, x[k + t], p);
    if (cnt[j] > 0) k += cnt[j];
    out[j] = static_cast<long>(s);
  }
  return poly::trim(out, d);
}

// T[n] for n <= 63, otherwise by squaring the power of n >> 1.
UINT64 powmodPnew(UINT64 a, long n, const UINT64* T, recip_t R) {
  if (n < 0) fatal("powmod -ve");
  return interp::pow_table(a, n, T, R);
}

}  // extern "C"
