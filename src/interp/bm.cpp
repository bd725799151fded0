// Berlekamp-Massey by the extended Euclidean algorithm on x^n and the reversed
// sequence S, stopped at the first remainder of degree below m = n/2.
//
// Only the cofactors T are kept as polynomials. Every remainder satisfies
// R = T S mod x^n, so the few remainder coefficients that a step needs (the
// top two in the usual step with a linear quotient) are formed on demand as
// dot products of T with the sequence: delayed-reduction sums that cost far
// less than updating each remainder in full. The quotients, cofactors and the
// result are those of the full remainder sequence. From kBmHalfMin terms on the
// half-GCD of x^n and S takes the same steps (poly/hgcd.hpp).
//
// Defaults: p a prime below 2^63; a[i] in [0, p); a, L and work disjoint.
#include "field/mod.hpp"
#include "interp/tuning.hpp"
#include "poly/dot.hpp"
#include "poly/hgcd.hpp"
#include "poly/submul.hpp"
#include "poly/trim.hpp"

namespace gcd6::interp {
namespace {

using field::Mod;
using poly::Acc;
using poly::trim;

// Coefficient j (< n) of T S mod x^n, T of degree e, where S[i] = a[n-1-i]:
// sum over k of T[k] a[n-1-j+k].
inline u64 rem_coef(const u64* T, int e, const u64* a, int n, int j, Mod M) {
  const int hi = e < j ? e : j;
  const u64* s = a + (n - 1 - j);
  Acc A;
  poly::dot_add(A, T, s, hi + 1, M.p);
  return poly::acc_mod(A, M);
}

// T0 <- T0 - q T1, q of degree dq, where only T0[0..e0] are meaningful (the
// positions above e0 are zeroed first). Returns the trimmed degree. q and T1
// must not overlap T0. The cofactor step of a quotient of degree >= 2, fused:
// each coefficient is one dot product subtracted in place, where the
// library's product and difference would form q T1 in scratch first and pass
// over it twice.
int submul_poly(u64* T0, int e0, const u64* q, int dq, const u64* T1, int e1, Mod M) {
  if (e1 < 0 || dq < 0) return e0;
  const int dt = dq + e1;
  const int top = dt > e0 ? dt : e0;
  for (int j = e0 + 1; j <= dt; ++j) T0[j] = 0;
  for (int j = 0; j <= dt; ++j) {
    const int lo = j > e1 ? j - e1 : 0;
    const int hi = j < dq ? j : dq;
    Acc A;
    poly::dot_rev_add(A, q + lo, T1 + (j - lo), hi - lo + 1, M.p);
    T0[j] = field::sub(T0[j], poly::acc_mod(A, M), M);
  }
  return trim(T0, top);
}

int berlekamp_massey(const u64* a, int N, u64* L, u64* w, u64 p) {
  int np = N;
  if (N > 0 && a[N - 1] == 0) {
    np = N - 1;
    while (np > 0 && a[np - 1] == 0) --np;
  }
  const int m = np / 2;
  const int n = 2 * m;
  if (n == 0) {
    L[0] = 1;
    return 0;
  }
  // S = a[n-1], a[n-2], ..., a[0]: its degree is that of the first nonzero a.
  int ds = -1;
  for (int i = 0; i < n; ++i)
    if (a[i] != 0) {
      ds = n - 1 - i;
      break;
    }
  if (ds < 0) return -1;
  if (ds < m) {
    L[0] = 1;
    return 0;
  }
  const Mod M = field::redc_prepare(field::mod_prepare(p));
  if (m >= kBmHalfMin) {
    // The half-GCD of x^n and S stops at the same remainder: its cofactor of S
    // is T1 up to a constant. R0 = x^n and R1 = S in their places.
    for (int i = 0; i < n; ++i) w[i] = 0;
    w[n] = 1;
    for (int i = 0; i < n; ++i) w[n + 1L + i] = a[n - 1 - i];
    int e;
    if (poly::hgcd_cofactor(w, n, w + (n + 1L), ds, L, &e, M)) {
      const u64 hl = field::inv(L[e], M);
      for (int i = 0; i < e; ++i) L[i] = field::mul(L[i], hl, M);
      L[e] = 1;
      return e;
    }
  }
  // The work array: R0's place (n + 1 words) holds the top coefficients of the
  // divisor in a long division; T0 and T1 keep their places.
  u64* top = w;
  u64* T0 = w + (2L * n + 1);
  u64* T1 = w + (2L * n + m + 2);
  T1[0] = 1;
  int d0 = n, d1 = ds, e0 = -1, e1 = 0;
  bool r0_is_xn = true;  // R0 = x^n, which is not T0 S mod x^n
  // Top coefficients R0[d0], R0[d0-1], R1[d1], R1[d1-1].
  u64 c0 = 1, c0b = 0, c1 = a[n - 1 - ds], c1b = a[n - ds];
  for (;;) {
    const u64 h = field::inv(c1, M);
    const int dq = d0 - d1;
    int e;
    if (dq == 1) {
      const u64 q1 = field::mul(c0, h, M);
      const u64 q0 = field::mul(h, field::sub(c0b, field::mul(q1, c1b, M), M), M);
      e = poly::submul(T0, T1, q1, q0, e0, e1, M);
    } else {
      // q = R0 div R1 from R0[d1..d0] and R1[d1-dq..d1], top down, into L.
      const int lo = d1 - dq;
      for (int j = lo > 0 ? lo : 0; j <= d1; ++j) top[j - lo] = rem_coef(T1, e1, a, n, j, M);
      for (int j = lo; j < 0; ++j) top[j - lo] = 0;
      const field::Shoup H = field::shoup_prepare(h, M);
      for (int j = dq; j >= 0; --j) {
        const int k = d1 + j;
        u64 v = r0_is_xn ? (k == n ? 1 : 0) : rem_coef(T0, e0, a, n, k, M);
        // sum over l = 1..dq-j of top[dq-l] L[j+l]
        Acc A;
        poly::dot_rev_add(A, L + j + 1, top + dq - 1, dq - j, M.p);
        v = field::sub(v, poly::acc_mod(A, M), M);
        L[j] = field::mul_shoup(v, H, M);
      }
      e = submul_poly(T0, e0, L, dq, T1, e1, M);
    }
    u64* t = T0;
    T0 = T1;
    T1 = t;
    e0 = e1;
    e1 = e;
    d0 = d1;
    c0 = c1;
    c0b = c1b;
    r0_is_xn = false;
    // The new remainder T1 S mod x^n has degree below d1; stop below m.
    int r = -1;
    u64 c = 0;
    for (int j = d1 - 1; j >= m; --j) {
      c = rem_coef(T1, e1, a, n, j, M);
      if (c != 0) {
        r = j;
        break;
      }
    }
    if (r < 0) break;
    d1 = r;
    c1 = c;
    c1b = rem_coef(T1, e1, a, n, r - 1, M);
  }
  const u64 hl = field::inv(T1[e1], M);
  for (int i = 0; i < e1; ++i) L[i] = field::mul(T1[i], hl, M);
  L[e1] = 1;
  return e1;
}

}  // namespace
}  // namespace gcd6::interp

using namespace gcd6;

extern "C" {

int BerlekampMassey64s(const long* a, int N, long* L, long* work, UINT64 p) {
  return interp::berlekamp_massey(as_u64(a), N, as_u64(L), as_u64(work), p);
}

}  // extern "C"
