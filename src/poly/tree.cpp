// The subproduct tree and the evaluation by its scaled remainders; see tree.hpp.
//
// For a node P = A B of degree n over the points below it, the scaled
// remainder U_P = (f mod P) / P is a series in 1/x, of which the n
// coefficients u_1 .. u_n of x^-1 .. x^-n are kept, reversed (w_t = u_(n-t)).
// The child's is the fractional part of U_P B: U_A = (f mod A) / A, whose m =
// deg A coefficients are the middle product w_A[s] = (w B)[k + s], k = deg B,
// exact from the n kept terms. At the root, U = f / prod(x - x_i) =
// y rev(f) / rev(root) in y = 1/x; at a leaf x - x_i, U = f(x_i) / (x - x_i),
// whose one coefficient is the value.
#include "poly/tree.hpp"

#include "poly/product.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

long min_l(long a, long b) { return a < b ? a : b; }

// c[s] = add[s] + (a b)[nb - 1 + s] for s = 0 .. na - nb: the middle product
// of a[0 .. na - 1] and b[0 .. nb - 1] plus a vector. na >= nb >= 1; c
// disjoint from a, b and add.
void mulmid_add(u64* c, const u64* a, long na, const u64* b, long nb, const u64* add,
                field::Mod M) {
  mulmid(c, a, na, b, nb, M);
  for (long s = 0; s <= na - nb; ++s) c[s] = field::add(c[s], add[s], M);
}

}  // namespace

void tree_node_mul(u64* c, const u64* A, long m, const u64* B, long k, field::Mod M) {
  if (m == 1 && k == 1) {
    c[0] = field::mul(A[0], B[0], M);
    c[1] = field::add(A[0], B[0], M);
    return;
  }
  mul(c, A, m, B, k, M);
  c[m + k - 1] = 0;
  for (long i = 0; i < m; ++i) c[k + i] = field::add(c[k + i], A[i], M);
  for (long i = 0; i < k; ++i) c[m + i] = field::add(c[m + i], B[i], M);
}

long tree_levels(long n) {
  long l = 0;
  while ((1L << l) < n) ++l;
  return l;
}

long tree_words(long n) { return (tree_levels(n) + 1) * n + 1; }

long tree_eval_scratch(long n) { return 2 * n; }

void tree_build(u64* T, const u64* x, long n, field::Mod M) {
  const long levels = tree_levels(n);
  for (long i = 0; i < n; ++i) T[i] = field::neg(x[i], M);
  for (long j = 1; j <= levels; ++j) {
    const u64* lo = T + (j - 1) * n;
    u64* up = T + j * n;
    const long half = 1L << (j - 1);
    for (long o = 0; o < n; o += 2 * half) {
      const long m = min_l(half, n - o), k = min_l(half, n - o - m);
      if (k == 0) {
        for (long i = 0; i < m; ++i) up[o + i] = lo[o + i];
        continue;
      }
      tree_node_mul(up + o, lo + o, m, lo + o + m, k, M);
    }
  }
  T[levels * n + n] = 1;
}

void tree_eval(u64* y, const u64* f, long nf, const u64* T, long n, const u64* inv, field::Mod M,
               u64* s) {
  const long levels = tree_levels(n);
  u64* w = s;
  u64* nx = s + n;
  for (long i = 0; i < n; ++i) w[i] = n - 1 - i < nf ? f[n - 1 - i] : 0;
  mullow(nx, w, n, inv, n, n, M);
  if (levels == 0) {
    y[0] = nx[0];
    return;
  }
  for (long i = 0; i < n; ++i) w[i] = nx[n - 1 - i];
  for (long j = levels; j >= 1; --j) {
    const u64* lo = T + (j - 1) * n;  // the children
    u64* out = j == 1 ? y : nx;
    const long half = 1L << (j - 1);
    for (long o = 0; o < n; o += 2 * half) {
      const long m = min_l(half, n - o), k = min_l(half, n - o - m);
      if (k == 0) {
        for (long i = 0; i < m; ++i) out[o + i] = w[o + i];
        continue;
      }
      const long len = m + k;
      mulmid_add(out + o, w + o + 1, len - 1, lo + o + m, k, w + o, M);
      mulmid_add(out + o + m, w + o + 1, len - 1, lo + o, m, w + o, M);
    }
    u64* t = w;
    w = nx;
    nx = t;
  }
}

}  // namespace gcd6::poly
