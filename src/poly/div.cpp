// Division with remainder in place: by one delayed-reduction dot product per
// coefficient (long division written as a convolution and solved from the
// top), or, from the crossovers of poly/tuning.hpp on, by the inverse of the
// reversed divisor and two low products. Both give the same words; see div.hpp.
//
// Defaults: coefficients in [0, p), p prime < 2^63; degrees >= -1 and normalised.
#include "poly/div.hpp"

#include "base/scratch.hpp"
#include "field/scalar.hpp"
#include "ntt/ntt.hpp"
#include "poly/dot.hpp"
#include "poly/product.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

// Long division from the top: coefficient i of a, less the dot product of b
// with the quotient coefficients already found above it (a[i + db - j] holds
// q[i - j]), scaled by the inverse of b's leading coefficient where it is a
// quotient coefficient. Offsets are longs: i + db reaches da + db.
int divrem_classical(u64* a, int da, PolyMod P) {
  const long db = P.dm;
  const u64* b = P.m;
  const field::Mod M = P.M;
  const long dq = da - db;
  for (long i = da; i >= 0; --i) {
    const long e = i - dq;
    const long lo = e > 0 ? e : 0;
    const long hi = db - 1 < i ? db - 1 : i;
    const u64 s = dot_rev(b + lo, a + (i + db - lo), hi - lo + 1, M);
    const u64 t = field::sub(a[i], s, M);
    a[i] = i >= db && P.inv != 1 ? field::mul_shoup(t, P.inv_shoup, M) : t;
  }
  return trim(a, db - 1);
}

// The quotient in blocks of c = min(k, db) coefficients from the top, k =
// da - db + 1: for the top db + c' coefficients of what is left, rev(q) =
// rev(a) rev(b)^-1 mod x^c' (the inverse found once, to c terms), then the
// db coefficients below them less q b by a low product. Each block leaves the
// layout of the whole: its quotient above, what is left below. One block
// holds the inverse and the products' operands; false, with a untouched, when
// it cannot be had.
bool divrem_newton(u64* w, int da, PolyMod P) {
  const long db = P.dm, k = da - db + 1, c = k < db ? k : db;
  Scratch mem(3 * c + db, std::nothrow);
  u64* inv = mem.data();
  if (inv == nullptr) return false;
  u64* top = inv + c;  // a[e], a[e - 1], ..., a[e - cq + 1]
  u64* rq = top + c;
  u64* qb = rq + c;
  inverse_rev(inv, c, P, top);  // top and rq: its 2c words of scratch
  // q b below db by a cyclic product of length N > db, b transformed once: the
  // coefficients of q b that wrap onto 0 .. db - 1 lie at db and above, where
  // q b equals the dividend, whose top is kept in top.
  ntt::Transformed Tb;
  const bool cyc = db + 1 >= ntt::mul_min() && Tb.prepare(P.m, db + 1, db + 1, P.M);
  const long N = cyc ? Tb.length() : 0;
  for (long e = da; e >= db;) {  // a[0 .. e] is left to divide
    const long cq = e - db + 1 < c ? e - db + 1 : c, lo = e - db - cq + 1;
    for (long i = 0; i < cq; ++i) top[i] = w[e - i];
    mullow(rq, top, cq, inv, cq, cq, P.M);
    u64* q = w + (e - cq + 1);
    for (long j = 0; j < cq; ++j) q[j] = rq[cq - 1 - j];
    if (cyc && Tb.mul(qb, db, q, cq)) {
      for (long i = 0; i < db && i + N <= db + cq - 1; ++i)
        qb[i] = field::sub(qb[i], top[db + cq - 1 - i - N], P.M);
    } else {
      mullow(qb, q, cq, P.m, db, db, P.M);
    }
    for (long i = 0; i < db; ++i) w[lo + i] = field::sub(w[lo + i], qb[i], P.M);
    e -= cq;
  }
  return true;
}

}  // namespace

int divrem_inplace(u64* a, int da, PolyMod P) {
  const long db = P.dm;
  if (da < db) return da;
  if (db >= div_newton_min_divisor() && da - db + 1 >= div_newton_min_quotient() &&
      divrem_newton(a, da, P))
    return trim(a, db - 1);
  return divrem_classical(a, da, P);
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

int poldiv64s(long* a, const long* b, int da, int db, long p) {
  if (db < 0) fatal("division by zero");
  if (da < db) return da;
  const field::Mod M = field::mod_prepare(static_cast<u64>(p));
  const u64 inv = b[db] == 1 ? 1 : field::inv(static_cast<u64>(b[db]), M);
  return poly::divrem_inplace(as_u64(a), da,
                              poly::PolyMod{as_u64(b), db, M, inv, field::shoup_prepare(inv, M)});
}

}  // extern "C"
