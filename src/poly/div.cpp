// Division with remainder in place: by one delayed-reduction dot product per
// coefficient (long division written as a convolution and solved from the
// top), or, from the crossovers of poly/tuning.hpp on, by the inverse of the
// reversed divisor and two low products. Both give the same words.
//
// Defaults: coefficients in [0, p), p prime < 2^63; degrees >= -1 and normalised.
#include <cstdlib>

#include "field/field.hpp"
#include "poly/dot.hpp"
#include "poly/premod.hpp"
#include "poly/product.hpp"
#include "poly/steps.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

namespace {

// Long division from the top: coefficient i of a, less the dot product of b
// with the quotient coefficients already found above it (a[i + db - j] holds
// q[i - j]), scaled by the inverse of b's leading coefficient where it is a
// quotient coefficient.
int divrem_classical(long* a, int da, const Modulus& M) {
  const int db = M.dm;
  const long* b = M.m;
  const int dq = da - db;
  for (int i = da; i >= 0; --i) {
    const int e = i - dq;
    const int lo = e > 0 ? e : 0;
    const int hi = db - 1 < i ? db - 1 : i;
    const u64 s = dot_rev(b + lo, a + (i + db - lo), hi - lo + 1, M.p, M.R);
    const u64 t = field::subu(static_cast<u64>(a[i]), s, M.p);
    a[i] = static_cast<long>(i >= db && M.inv != 1 ? fixed_mul(t, M.inv_fixed) : t);
  }
  return trim(a, db - 1);
}

// The quotient in blocks of c = min(k, db) coefficients from the top, k =
// da - db + 1: for the top db + c' coefficients of what is left, rev(q) =
// rev(a) rev(b)^-1 mod x^c' (the inverse found once, to c terms), then the
// db coefficients below them less q b by a low product. Each block leaves the
// layout of the whole: its quotient above, what is left below. One heap block
// holds the inverse and the products' operands; false, with a untouched, when
// it cannot be had.
bool divrem_newton(long* a, int da, const Modulus& M) {
  const long db = M.dm, k = da - db + 1, c = k < db ? k : db;
  u64* inv = static_cast<u64*>(
      std::malloc(static_cast<size_t>(c + (2 * c > db ? 2 * c : db)) * sizeof(u64)));
  if (inv == nullptr) return false;
  u64* s = inv + c;
  const field::Mod F = field::mod_of_record(M.R);
  inverse_rev(inv, c, M, s);
  u64* w = reinterpret_cast<u64*>(a);
  for (long e = da; e >= db;) {  // a[0 .. e] is left to divide
    const long cq = e - db + 1 < c ? e - db + 1 : c, lo = e - db - cq + 1;
    u64* top = s;  // a[e], a[e - 1], ..., a[e - cq + 1]
    u64* rq = s + cq;
    for (long i = 0; i < cq; ++i) top[i] = w[e - i];
    mullow(rq, top, cq, inv, cq, cq, F);
    u64* q = w + (e - cq + 1);
    for (long j = 0; j < cq; ++j) q[j] = rq[cq - 1 - j];
    u64* qb = s;
    mullow(qb, q, cq, reinterpret_cast<const u64*>(M.m), db, db, F);
    for (long i = 0; i < db; ++i) w[lo + i] = field::sub(w[lo + i], qb[i], M.p);
    e -= cq;
  }
  std::free(inv);
  return true;
}

}  // namespace

int divrem_inplace(long* a, int da, const Modulus& M) {
  const int db = M.dm;
  if (da < db) return da;
  if (db >= kDivNewtonMinDivisor && da - db + 1 >= kDivNewtonMinQuotient && divrem_newton(a, da, M))
    return trim(a, db - 1);
  return divrem_classical(a, da, M);
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

// a = b * q + r, in place in a.
// Pre:     b[db] invertible mod p; b and a do not overlap.
// Room:    a holds da + 1 words; on return, when da >= db, a[0..db-1] is the
//          remainder (zero above its degree) and a[db..da] the quotient, its
//          coefficient of x^k at a[db + k]. When da < db, a is unchanged.
// Scratch: from the crossovers of poly/tuning.hpp on, one heap block of about
//          3 (da - db + 1) + db words; without it, the classical division.
// Returns: the degree of the remainder (da when da < db; -1 when db == 0).
// Fatal:   "division by zero" when db < 0, before anything is written.
int poldiv64s(long* a, const long* b, int da, int db, long p) {
  if (db < 0) fatal("division by zero");
  if (da < db) return da;
  const u64 pu = static_cast<u64>(p);
  const recip_t R = poly::recip_prepare(pu);
  const u64 inv = static_cast<u64>(modinv64s(b[db], p));
  return poly::divrem_inplace(
      a, da, poly::Modulus{b, db, pu, R, inv, poly::fixed_prepare_recip(inv, pu, R)});
}

}  // extern "C"
