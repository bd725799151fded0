// Dense-polynomial steps of the interpolation toolkit: squaring, reduction by a
// monic modulus, the linear-quotient Euclid step, the monic gcd and exact
// division. Every coefficient is one delayed-reduction dot product closed by a
// reciprocal reduction, so the loops carry no hardware division.
#include "interp/kernels.hpp"

namespace gcd6::interp {

namespace {

// Sum over t = 0..n-1 of x[t] * y[-t], accumulated into A (high word < 2p on
// return).
inline void conv(Acc& A, const u64* x, const u64* y, int n, u64 p) {
  int t = 0;
  for (; t + 1 < n; t += 2) {
    A.add(x[t], y[-t]);
    A.add(x[t + 1], y[-t - 1]);
    A.fold(p);
  }
  if (t < n) A.add(x[t], y[-t]);
}

// Quotient of w (degree dw) by b (degree db <= dw, leading coefficient with
// inverse hinv; hinv = 1 for a monic b), written top-down into w[db..dw].
inline void quotient(u64* w, int dw, const u64* b, int db, u64 hinv, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  const int dq = dw - db;
  u64* q = w + db;
  const u64 hs = M.shoup(hinv);
  for (int j = dq; j >= 0; --j) {
    const int len = dq - j < db ? dq - j : db;
    Acc A;
    conv(A, q + j + 1, b + db - 1, len, M.p);
    u64 t = M.sub(q[j], M.reduce(A.v()));
    if (hinv != 1) t = mul_shoup(t, hinv, hs, M.p);
    q[j] = t;
  }
}

// Remainder of w by b after quotient(): w[i] for i < db, given q at w + db.
inline int remainder(u64* w, int dw, const u64* b, int db, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  const int dq = dw - db;
  const u64* q = w + db;
  for (int i = 0; i < db; ++i) {
    const int hi = i < dq ? i : dq;
    Acc A;
    conv(A, q, b + i, hi + 1, M.p);
    w[i] = M.sub(w[i], M.reduce(A.v()));
  }
  return trim(w, db - 1);
}

}  // namespace

int divrem(u64* w, int dw, const u64* b, int db, u64 hinv, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  if (dw < db) return dw;
  quotient(w, dw, b, db, hinv, M);
  return remainder(w, dw, b, db, M);
}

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
    conv(A, q + lo, T1 + (j - lo), hi - lo + 1, M.p);
    T0[j] = M.sub(T0[j], M.reduce(A.v()));
  }
  return trim(T0, top);
}

void sqr(const u64* a, int d, u64* w, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  const u64 p = M.p;
  for (int k = 2 * d; k >= 0; --k) {
    int i = k > d ? k - d : 0;
    int j = k - i;
    Acc A;
    while (j - i > 2) {
      A.add(a[i], a[j]);
      A.add(a[i + 1], a[j - 1]);
      A.fold(p);
      i += 2;
      j -= 2;
    }
    if (i < j) {
      A.add(a[i], a[j]);
      ++i;
      --j;
    }
    A.fold(p);
    A.dbl();
    A.fold(p);
    if (i == j) A.add(a[i], a[i]);
    w[k] = M.reduce(A.v());
  }
}

int rem_monic(u64* w, int dw, const u64* f, int df, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  if (dw < df) return trim(w, dw);
  quotient(w, dw, f, df, 1, M);
  return remainder(w, dw, f, df, M);
}

int submul_step(u64* A, const u64* B, int dB, u64 q1, u64 q0, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  if (dB <= 0) return -1;
  A[0] = M.sub(A[0], M.mul(q0, B[0]));
  for (int i = 1; i < dB; ++i) {
    u128 s = static_cast<u128>(q1) * B[i - 1] + static_cast<u128>(q0) * B[i];
    A[i] = M.sub(A[i], M.reduce(s));
  }
  return trim(A, dB - 1);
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

int gcd(u64* A, int dA, u64* B, int dB, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  u64 *U = A, *V = B;
  int dU = dA, dV = dB;
  if (dB > dA) {
    U = B;
    V = A;
    dU = dB;
    dV = dA;
  }
  for (;;) {
    if (dV == 0) {
      A[0] = 1;
      return 0;
    }
    int r;
    const u64 h = inv(V[dV], M.p);
    if (dU - dV == 1) {
      const u64 q1 = M.mul(U[dU], h);
      const u64 q0 = M.mul(h, M.sub(U[dU - 1], M.mul(q1, V[dV - 1])));
      r = submul_step(U, V, dV, q1, q0, M);
    } else {
      quotient(U, dU, V, dV, h, M);
      r = remainder(U, dU, V, dV, M);
    }
    if (r < 0) break;
    u64* t = U;
    U = V;
    dU = dV;
    V = t;
    dV = r;
  }
  const u64 h = inv(V[dV], M.p);
  if (V != A) {
    for (int i = 0; i < dV; ++i) A[i] = M.mul(V[i], h);
  } else if (h != 1) {
    const u64 hs = M.shoup(h);
    for (int i = 0; i < dV; ++i) A[i] = mul_shoup(A[i], h, hs, M.p);
  }
  A[dV] = 1;
  return dV;
}

void divexact_monic(u64* a, int da, const u64* b, int db, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  quotient(a, da, b, db, 1, M);
}

}  // namespace gcd6::interp
