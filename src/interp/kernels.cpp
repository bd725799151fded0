// Dense-polynomial steps of the interpolation toolkit: squaring, reduction by a
// monic modulus, the linear-quotient Euclid step, the monic gcd and exact
// division. Every coefficient is one delayed-reduction dot product closed by a
// reciprocal reduction, so the loops carry no hardware division.
#include "interp/kernels.hpp"

namespace gcd6::interp {

namespace {

// Quotient of w (degree dw) by b (degree db <= dw, leading coefficient with
// inverse hinv; hinv = 1 for a monic b), written top-down into w[db..dw].
inline void quotient(u64* w, int dw, const u64* b, int db, u64 hinv, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  const int dq = dw - db;
  u64* q = w + db;
  const Fixed H = M.fixed(hinv);
  for (int j = dq; j >= 0; --j) {
    const int len = dq - j < db ? dq - j : db;
    Acc A;
    poly::dot_rev_add(A, q + j + 1, b + db - 1, len, M.p);
    u64 t = M.sub(q[j], M.reduce(A));
    if (hinv != 1) t = poly::fixed_mul(t, H);
    q[j] = t;
  }
}

}  // namespace

int submul_poly(u64* T0, int e0, const u64* q, int dq, const u64* T1, int e1, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  if (e1 < 0 || dq < 0) return e0;
  const int dt = dq + e1;
  const int top = dt > e0 ? dt : e0;
  for (int j = e0 + 1; j <= dt; ++j) T0[j] = 0;
  for (int j = 0; j <= dt; ++j) {
    const int lo = j > e1 ? j - e1 : 0;
    const int hi = j < dq ? j : dq;
    Acc A;
    poly::dot_rev_add(A, q + lo, T1 + (j - lo), hi - lo + 1, M.p);
    T0[j] = M.sub(T0[j], M.reduce(A));
  }
  return trim(T0, top);
}

int submul_ext(u64* T0, int e0, const u64* T1, int e1, u64 q1, u64 q0, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  if (e1 < 0) return e0;
  const int top = e1 + 1 > e0 ? e1 + 1 : e0;
  for (int i = e0 + 1; i <= e1 + 1; ++i) T0[i] = 0;
  T0[0] = M.sub(T0[0], M.mul(q0, T1[0]));
  for (int i = 1; i <= e1; ++i) {
    u128 s = static_cast<u128>(q1) * T1[i - 1] + static_cast<u128>(q0) * T1[i];
    T0[i] = M.sub(T0[i], M.reduce(s));
  }
  T0[e1 + 1] = M.sub(T0[e1 + 1], M.mul(q1, T1[e1]));
  return trim(T0, top);
}

void divexact_monic(u64* a, int da, const u64* b, int db, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  quotient(a, da, b, db, 1, M);
}

}  // namespace gcd6::interp
