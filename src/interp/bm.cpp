// Berlekamp-Massey by the extended Euclidean algorithm on x^n and the reversed
// sequence, stopped at the first remainder of degree below n/2.
//
// Defaults: p a prime below 2^63; a[i] in [0, p); a, L and work disjoint.
#include "interp/kernels.hpp"

using namespace gcd6;
using namespace gcd6::interp;

extern "C" {

// Lambda, the minimal polynomial of a[0..N'-1] with its roots the m_i of
// a_j = sum c_i m_i^j, into L[0..t], monic.
// Pre:     N >= 0; a[0..N-1] in [0, p); p prime.
// Room:    L holds floor(N/2) + 1 words; written only when the result is >= 0.
// Scratch: work holds 6m + 3 words, m = floor(N'/2) with N' the length after
//          dropping trailing zeros (6 floor(N/2) + 3 always suffice).
// Returns: t = deg Lambda, 0 <= t <= m; -1 when a[0..2m-1] are all zero.
int BerlekampMassey64s(const long* a, int N, long* L, long* work, UINT64 p) {
  int np = N;
  if (N > 0 && a[N - 1] == 0) {
    np = N - 1;
    while (np > 0 && a[np - 1] == 0) --np;
  }
  const int m = np / 2;
  const int n = 2 * m;
  u64* out = reinterpret_cast<u64*>(L);
  if (n == 0) {
    out[0] = 1;
    return 0;
  }
  const Mod M(p);
  u64* w = reinterpret_cast<u64*>(work);
  u64* R0 = w;
  u64* R1 = w + n + 1;
  u64* T0 = w + 2 * n + 1;
  u64* T1 = w + 2 * n + m + 2;
  for (int i = 0; i < n; ++i) R0[i] = 0;
  R0[n] = 1;
  for (int i = 0; i < n; ++i) R1[i] = static_cast<u64>(a[n - 1 - i]);
  T1[0] = 1;
  const int ds = trim(R1, n - 1);
  if (ds < 0) return -1;
  if (ds < m) {
    out[0] = 1;
    return 0;
  }
  int d0 = n, d1 = ds, e0 = -1, e1 = 0;
  for (;;) {
    const u64 h = inv(R1[d1], M.p);
    int r, e;
    if (d0 - d1 == 1) {
      const u64 q1 = M.mul(R0[d0], h);
      const u64 q0 = M.mul(h, M.sub(R0[d0 - 1], M.mul(q1, R1[d1 - 1])));
      r = submul_step(R0, R1, d1, q1, q0, M);
      e = submul_ext(T0, e0, T1, e1, q1, q0, M);
    } else {
      r = divrem(R0, d0, R1, d1, h, M);
      e = submul_poly(T0, e0, R0 + d1, d0 - d1, T1, e1, M);
    }
    u64* t = R0;
    R0 = R1;
    R1 = t;
    t = T0;
    T0 = T1;
    T1 = t;
    d0 = d1;
    d1 = r;
    e0 = e1;
    e1 = e;
    if (r < m) break;
  }
  const u64 h = inv(T1[e1], M.p);
  for (int i = 0; i < e1; ++i) out[i] = M.mul(T1[i], h);
  out[e1] = 1;
  return e1;
}

}  // extern "C"
