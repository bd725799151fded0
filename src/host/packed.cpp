// Packed polynomial evaluation: the univariate image of a DAG_POLY in one
// variable, and its value at a point given by power tables.
#include "host/packed.hpp"

#include <cstdio>

#include "base/scratch.hpp"

namespace gcd6::host {

namespace {

// Reduction of a coefficient as the polynomial evaluator takes it: a division
// only for a value outside [-p, p).
inline u64 reduce_coeff(i64 c, u64 p) {
  const i64 P = static_cast<i64>(p);
  if (c < -P || c >= P) c %= P;
  return static_cast<u64>(c < 0 ? c + P : c);
}

template <bool kBounded>
long sum_terms(const UINT64* A, long nterms, int nv, long* const* tab, const long* bound,
               const long* vals, field::Mod M) {
  const int w = width(nv);
  const u64 mask = field_mask(w);
  u64 res = 0;
  const UINT64* t = A + 2;
  for (long i = 0; i < nterms; ++i, t += 2) {
    u64 m = t[0];
    u64 c = reduce_coeff(imm_value(t[1]), M.p);
    for (int v = nv; v >= 1; --v) {
      const u64 e = m & mask;
      if (e != 0) {
        u64 f;
        if (kBounded && static_cast<i64>(e) > bound[v])
          f = field::pow(static_cast<u64>(vals[v]), e, M);
        else
          f = static_cast<u64>(tab[v][e]);
        c = field::mul(c, f, M);
      }
      m = sar(m, w);
    }
    res = field::add(res, c, M);
  }
  return static_cast<long>(res);
}

}  // namespace

long eval_poly(const UINT64* A, const UINT64* X, long L, long** P, const long* bound,
               const long* vals, field::Mod M) {
  // An object too short to hold its variable sequence has none to offer.
  if (length_of(A) < 2) return EvalCode::kPolyRejected;
  const UINT64* V = as_object(A[1]);
  if (!is_type(V, kSequence)) return EvalCode::kPolyRejected;
  const long m = length_of(V);
  const int nv = m > 1 ? static_cast<int>(m - 1) : 0;
  // Per variable of A (1..nv): its table, bound and value, from the last equal
  // word of X, nv + 1 words each (nv < 2^31: 3 (nv + 1) fits a long).
  const long n1 = static_cast<long>(nv) + 1;
  Scratch frame(3 * n1);
  long** tab = frame.as<long*>();
  long* bnd = frame.as<long>(n1);
  long* val = frame.as<long>(2 * n1);
  for (int i = 1; i <= nv; ++i) {
    tab[i] = nullptr;
    for (long k = 1; k < L; ++k)
      if (X[k] == V[i]) {
        tab[i] = P[k];
        if (bound != nullptr) {
          bnd[i] = bound[k];
          val[i] = vals[k];
        }
      }
  }
  for (int i = 1; i <= nv; ++i)
    if (tab[i] == nullptr) {
      std::puts("poly is not fully evaluated");
      return EvalCode::kPolyRejected;
    }
  long res = 0;
  const long len = length_of(A);
  if (len > 2) {
    const long nterms = (len - 2) / 2;
    res = bound != nullptr ? sum_terms<true>(A, nterms, nv, tab, bnd, val, M)
                           : sum_terms<false>(A, nterms, nv, tab, nullptr, nullptr, M);
  }
  return res;
}

}  // namespace gcd6::host

using namespace gcd6;
using namespace gcd6::host;

extern "C" {

int evaldeg64s(const UINT64* A, int nterms, long* out, int dx, const UINT64* alpha, int n, int x,
               UINT64 p) {
  if (id_of(A) != kPoly) fatal("evaldeg64s: input must be a POLY DAG");
  const long L = length_of(reinterpret_cast<const UINT64*>(A[1]));
  if (L - 1 != n) fatalf("evaldeg64s: input has %d variables not %d", static_cast<int>(L - 1), n);
  if (L - 1 > 32) fatal("too many variables");
  if (x < 1 || x > n) fatal("x out of range");
  const int w = width(L - 1);
  const u64 mask = field_mask(w);
  long* tab[32];
  const field::Mod M = tables_for(A, nterms, alpha, n, p, tab);
  for (long d = 0; d <= dx; ++d) out[d] = 0;
  const UINT64* t = A + 2;
  for (int i = 0; i < nterms; ++i, t += 2) {
    if (!is_imm(t[1])) fatal("coefficient is not immediate");
    u64 acc = reduce(imm_value(t[1]), p);
    u64 m = t[0];
    // Fields from the lowest up: x(n) .. x(x+1), then x itself, then x(x-1) .. x(1).
    for (int v = n; v > x; --v) {
      acc = field::mul(acc, static_cast<u64>(tab[v - 1][m & mask]), M);
      m = sar(m, w);
    }
    const u64 deg = m & mask;
    m = sar(m, w);
    for (int v = x - 1; v >= 1; --v) {
      acc = field::mul(acc, static_cast<u64>(tab[v - 1][m & mask]), M);
      m = sar(m, w);
    }
    // out has room for out[0..dx] only: a higher degree (or any degree when
    // dx < 0) stops here, before anything is written for this term.
    if (dx < 0 || deg > static_cast<u64>(dx)) fatal("dx too small");
    out[deg] = static_cast<long>(field::add(static_cast<u64>(out[deg]), acc, M));
  }
  int res = dx;
  if (dx >= 0) {
    res = -1;
    for (int d = dx; d >= 0; --d)
      if (out[d] != 0) {
        res = d;
        break;
      }
  }
  free_tables(tab, n);
  return res;
}

long evalpoly64s(const UINT64* A, const UINT64* X, const long* vals, long** P, UINT64 p) {
  (void)vals;
  return eval_poly(A, X, length_of(X), P, nullptr, nullptr, field::mod_prepare(p));
}

}  // extern "C"
