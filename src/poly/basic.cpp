// Dense polynomials and vectors: filling, copying, random monic polynomials,
// comparing, printing, sums, differences, scaling and making monic.
//
// Defaults: coefficients in [0, p), p < 2^63; degrees >= -1 and normalised
// (a[d] != 0) unless a function says otherwise; arrays identical or disjoint.
#include "poly/basic.hpp"

#include <cstdio>

#include "field/scalar.hpp"
#include "poly/trim.hpp"

using namespace gcd6;

namespace gcd6::poly {
namespace {

// c = a op b coefficientwise over the common degrees; above them c takes a's
// coefficients, or top(b[i]) for b's. Alias: c may be a, b, or both (each c[i]
// is written after a[i] and b[i] are read). Returns max(da, db), trimmed only
// when da == db.
template <class Op, class Top>
inline int sum_or_difference(const u64* a, const u64* b, u64* c, int da, int db, Op op, Top top) {
  const int m = da < db ? da : db;
  for (int i = 0; i <= m; ++i) c[i] = op(a[i], b[i]);
  if (da > db) {
    for (int i = db + 1; i <= da; ++i) c[i] = a[i];
    return da;
  }
  if (da < db) {
    for (int i = da + 1; i <= db; ++i) c[i] = top(b[i]);
    return db;
  }
  return trim(c, da);
}

}  // namespace

void copy(const u64* a, int d, u64* b) {
  if (a == b) return;
  for (int i = 0; i <= d; ++i) b[i] = a[i];
}

int add(const u64* a, const u64* b, u64* c, int da, int db, u64 p) {
  return sum_or_difference(
      a, b, c, da, db, [p](u64 x, u64 y) { return field::add(x, y, p); }, [](u64 y) { return y; });
}

int sub(const u64* a, const u64* b, u64* c, int da, int db, u64 p) {
  return sum_or_difference(
      a, b, c, da, db, [p](u64 x, u64 y) { return field::sub(x, y, p); },
      [p](u64 y) { return field::neg(y, p); });
}

}  // namespace gcd6::poly

extern "C" {

void vecfill64s(long x, long* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = x;
}

void polcopy64s(const long* a, int d, long* b) { poly::copy(as_u64(a), d, as_u64(b)); }

void polrand64s(long* a, int d, long p) {
  for (int i = 0; i < d; ++i) a[i] = field::rand(p);
  a[d] = 1;
}

void vecprint64s(const long* v, int n) {
  std::putchar('[');
  for (int i = 0; i < n; ++i) std::printf(i ? ", %lld" : "%lld", static_cast<long long>(v[i]));
  std::puts("];");
}

int vecequal64s(const long* u, const long* v, int n) {
  for (int i = 0; i < n; ++i)
    if (u[i] != v[i]) return 0;
  return 1;
}

void polprint64s(const long* a, int d) {
  if (d < 0) {
    std::puts("0;");
    return;
  }
  for (int i = d; i >= 1; --i)
    if (a[i] != 0) std::printf("%lld*x^%d+", static_cast<long long>(a[i]), i);
  std::printf("%lld;\n", static_cast<long long>(a[0]));
}

int polequal64s(const long* a, const long* b, int d) {
  for (int i = 0; i <= d; ++i)
    if (a[i] != b[i]) return 0;
  return 1;
}

int poladd64s(const long* a, const long* b, long* c, int da, int db, long p) {
  return poly::add(as_u64(a), as_u64(b), as_u64(c), da, db, static_cast<u64>(p));
}

int polsub64s(const long* a, const long* b, long* c, int da, int db, long p) {
  return poly::sub(as_u64(a), as_u64(b), as_u64(c), da, db, static_cast<u64>(p));
}

void polscamul64s(long s, long* a, int d, long p) {
  if (s == 1 || d < 0) return;
  if (s == -1) {
    for (int i = 0; i <= d; ++i) a[i] = a[i] == 0 ? 0 : p - a[i];
    return;
  }
  u64 su = static_cast<u64>(s);
  const u64 pu = static_cast<u64>(p);
  // SLACK: a scalar at or above p is reduced once, so the products stay exact.
  if (su >= pu) su %= pu;
  poly::scale_inplace(as_u64(a), d, su, field::mod_prepare(pu));
}

void monic64s(long* a, int d, long p) {
  if (d < 0 || a[d] == 1) return;
  const u64 inv = static_cast<u64>(field::inv_any(a[d], p));
  poly::scale_inplace(as_u64(a), d - 1, inv, field::mod_prepare(static_cast<u64>(p)));
  a[d] = 1;
}

}  // extern "C"
