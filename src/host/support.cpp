// Support extraction: the terms of a DAG_POLY with their coefficients and the
// values of their monomials at a point, grouped by the degree in one variable
// (a stable counting sort) or in stored order with counts by total degree.
#include <cstdio>
#include <cstdlib>

#include "host/host.hpp"

using namespace gcd6;
using namespace gcd6::host;

extern "C" {

// A stable counting sort: the counts, their prefix sums as the bucket starts,
// then one placing pass in stored order.
void getsupport64s(const UINT64* A, int nterms, const UINT64* alpha, int n, int x, int dx, int* T,
                   long* E, long* M, UINT64 p) {
  term_counts(A, nterms, T, dx, x, n);
  // With dx < 0 there are no terms (the count above stopped otherwise) and S
  // needs no entry.
  int* S = alloc_ints(dx >= 0 ? static_cast<long>(dx) + 1 : 0);
  if (dx >= 0) {
    S[0] = 0;
    for (int d = 0; d < dx; ++d) S[d + 1] = S[d] + T[d];
  }
  std::printf("#f=%d n=%d dx=%d x=%d\n", nterms, n, dx, x);
  if (n > 32) fatal("too many variables");
  if (x < 1 || x > n) fatalf("x=%d out of range", x);
  const int w = width(n);
  const u64 mask = field_mask(w);
  long* tab[32];
  const field::Mod mod = tables_for(A, nterms, alpha, n, p, tab);
  for (long d = 0; d <= dx; ++d) T[d] = 0;
  const UINT64* t = A + 2;
  for (int i = 0; i < nterms; ++i, t += 2) {
    if (!is_imm(t[1])) fatal("coefficient is not immediate");
    const long c = imm_value(t[1]);
    u64 acc = 1;
    u64 m = t[0];
    u64 d = 0;
    for (int v = n; v >= 1; --v) {
      const u64 e = m & mask;
      if (v == x)
        d = e;
      else
        acc = field::mul(acc, static_cast<u64>(tab[v - 1][e]), mod);
      m = sar(m, w);
    }
    const long pos = static_cast<long>(S[d]) + T[d];
    E[pos] = c;
    M[pos] = static_cast<long>(acc);
    ++T[d];
  }
  std::free(S);
  free_tables(tab, n);
}

void getsupporthomo64s(const UINT64* A, int nterms, const UINT64* alpha, int n, int D, int* T,
                       long* E, long* M, UINT64 p) {
  if (n > 32) fatal("too many variables");
  const int nv = n > 0 ? n : 0;
  long* tab[32];
  // For n <= 0 only the type test of getdegs64s remains; it writes nothing.
  const field::Mod mod = tables_for(A, nterms, alpha, n, p, tab);
  const int w = width(n);
  const u64 mask = field_mask(w);
  for (long d = 0; d <= D; ++d) T[d] = 0;
  const UINT64* t = A + 2;
  for (int i = 0; i < nterms; ++i, t += 2) {
    if (!is_imm(t[1])) fatal("coefficient is not immediate");
    const long c = imm_value(t[1]);
    std::printf("c=%lld  z=%llu\n", static_cast<long long>(c),
                static_cast<unsigned long long>(t[0]));
    u64 acc = 1;
    u64 m = t[0];
    for (int j = nv - 1; j >= 0; --j) {
      const u64 e = m & mask;
      acc = field::mul(acc, static_cast<u64>(tab[j][e]), mod);
      m >>= w;  // logical: zeros come in from the top
    }
    // The int image of what is left; a negative one fits no T.
    const int td = static_cast<int>(m);
    if (td < 0 || td > D) fatal("deg too small");
    E[i] = c;
    M[i] = static_cast<long>(acc);
    ++T[td];
  }
  free_tables(tab, nv);
}

}  // extern "C"
