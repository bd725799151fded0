// Evaluation at one point and at many, the formal derivative, and the Taylor
// shift f(x + s). Every product is a reciprocal or Shoup product by the
// handle of p built once per call; no loop divides. From the crossovers of
// poly/tuning.hpp on, the many values come from the subproduct tree
// (poly/tree.hpp) on the fast products, and the shift from one convolution or
// by divide and conquer; the values are the same.
//
// Defaults: coefficients and points in [0, p), p < 2^63; degrees >= -1.
#include "poly/eval.hpp"

#include "base/scratch.hpp"
#include "field/mod.hpp"
#include "poly/div.hpp"
#include "poly/polymod.hpp"
#include "poly/product.hpp"
#include "poly/tree.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

// x reduced mod p once, for the points and shifts taken at or above p.
inline u64 reduced(long x, u64 p) {
  const u64 u = static_cast<u64>(x);
  return __builtin_expect(u >= p, 0) ? u % p : u;
}
inline u64 reduced(long x, field::Mod M) { return reduced(x, M.p); }

// f(x) mod p by Horner's rule from the top, d >= 1, x in [0, p). Long
// polynomials run two Horner chains in x^2 (even and odd coefficients) side
// by side, which halves the dependent latency; the value is the same. The
// factors' records come from one hardware division each: a single pass does
// not repay the reciprocal record of p.
u64 eval(const u64* a, int d, u64 x, u64 p) {
  const field::Shoup X = field::shoup_prepare(x, p);
  u64 r = a[d];
  if (d < kEvalTwoChainMinDegree) {
    for (int i = d - 1; i >= 0; --i) r = field::add(a[i], field::mul_shoup(r, X, p), p);
    return r;
  }
  // f = E(x^2) + x * O(x^2); the chain holding a[d] starts at it.
  const field::Shoup Y = field::shoup_prepare(field::mul_shoup(x, X, p), p);
  int i = d;
  u64 hi = a[i], lo = a[i - 1];
  for (i -= 2; i >= 1; i -= 2) {
    hi = field::add(a[i], field::mul_shoup(hi, Y, p), p);
    lo = field::add(a[i - 1], field::mul_shoup(lo, Y, p), p);
  }
  // Here i is 0 or -1. With i == 0 the constant term has the parity of d and
  // still enters the upper chain, and f = hi + x * lo; otherwise the lower
  // chain ends at a[0] and f = lo + x * hi.
  if (i == 0) {
    hi = field::add(a[0], field::mul_shoup(hi, Y, p), p);
    return field::add(hi, field::mul_shoup(lo, X, p), p);
  }
  return field::add(lo, field::mul_shoup(hi, X, p), p);
}

long min_l(long a, long b) { return a < b ? a : b; }

// Y[j] = f(X[j]) for B points at once by Horner's rule, their chains of
// dependent products interleaved. Pre: d >= 1. Alias: Y may be X.
template <int B>
void horner_lanes(const u64* a, int d, const u64* X, u64* Y, field::Mod M) {
  field::Shoup x[B];
  u64 r[B];
#pragma GCC unroll 8
  for (int j = 0; j < B; ++j) {
    x[j] = field::shoup_prepare(reduced(static_cast<long>(X[j]), M), M);
    r[j] = a[d];
  }
  for (int i = d - 1; i >= 0; --i) {
    const u64 c = a[i];
#pragma GCC unroll 8
    for (int j = 0; j < B; ++j) r[j] = field::add(c, field::mul_shoup(r[j], x[j], M), M);
  }
#pragma GCC unroll 8
  for (int j = 0; j < B; ++j) Y[j] = r[j];
}

// Y[i] = f(X[i]) by subproduct trees on blocks of at most d + 1 points, f
// reduced first modulo the block's root when it is the longer. One heap block
// holds the tree, the root's inverse, the scratch and the remainder; false,
// with Y untouched, when it cannot be had. Pre: d >= 0, n >= 1, p >= 2.
bool multieval_tree(const u64* a, int d, const u64* X, u64* Y, long n, field::Mod M) {
  const long nf = d + 1, cs = min_l(n, nf);
  const long tw = tree_words(cs), rw = nf;
  Scratch mem(tw + cs + 2 * cs + rw, std::nothrow);
  u64* T = mem.data();
  if (T == nullptr) return false;
  u64* inv = T + tw;
  u64* s = inv + cs;
  u64* r = s + 2 * cs;
  for (long o = 0; o < n; o += cs) {
    const long c = min_l(cs, n - o);
    tree_build(T, X + o, c, M);
    const PolyMod root = polymod_prepare(tree_root(T, c), static_cast<int>(c), M);
    const u64* f = a;
    long len = nf;
    if (nf > c) {  // f mod root: the remainder below c, zero above its degree
      for (long i = 0; i < nf; ++i) r[i] = f[i];
      divrem_inplace(r, d, root);
      f = r;
      len = c;
    }
    inverse_rev(inv, c, root, s);
    tree_eval(Y + o, f, len, T, c, inv, M, s);
  }
  return true;
}

// c = f(x + s) by one convolution: with F_j = j! f_j and E_i = s^i / i!,
// k! c_k = sum_j F_j E_(j - k), the coefficient d - k of rev(F) E. Needs d!
// invertible mod p (p prime and d < p, or every prime factor of p above d);
// false, with c untouched, when it is not or when the one heap block cannot
// be had. Pre: d >= 1.
bool translate_conv(const u64* f, int d, u64 s, u64* c, field::Mod F) {
  if (F.p < 2) return false;
  const u64 p = F.p;
  const long n = d + 1;
  Scratch mem(3 * n, std::nothrow);
  u64* rf = mem.data();  // rev(F)
  if (rf == nullptr) return false;
  u64* ifact = rf + n;  // 1 / k!
  u64* e = ifact + n;   // s^i / i!
  u64 fact = 1;         // j!
  for (long j = 0; j < n; ++j) {
    if (j > 0) fact = field::mul(fact, static_cast<u64>(j) % p, F);
    rf[d - j] = field::mul(f[j], fact, F);
  }
  const u64 id = field::inv(fact, F);
  if (id == 0) return false;
  ifact[d] = id;
  for (long k = d; k >= 1; --k) ifact[k - 1] = field::mul(ifact[k], static_cast<u64>(k) % p, F);
  const field::Shoup S = field::shoup_prepare(s, F);
  u64 pw = 1;
  for (long i = 0; i < n; ++i) {
    e[i] = field::mul(pw, ifact[i], F);
    pw = field::mul_shoup(pw, S, F);
  }
  u64* g = c;  // the product, then reversed and scaled in place
  mullow(g, rf, n, e, n, n, F);
  for (long k = 0, j = d; k <= j; ++k, --j) {
    const u64 lo = g[k], hi = g[j];
    g[k] = field::mul(hi, ifact[k], F);
    g[j] = field::mul(lo, ifact[j], F);
  }
  return true;
}

// c[0 .. n - 1] = f(x + s) for f = a[0 .. n - 1] by the triangular scheme.
// n >= 1; c disjoint from a.
[[gnu::always_inline]] inline void translate_classical(const u64* a, long n, field::Shoup S, u64* c,
                                                       u64 p) {
  const long d = n - 1;
  c[0] = a[d];
  if (d == 0) return;
  c[1] = a[d];
  for (long j = 0; j < d; ++j) {
    c[0] = field::add(field::mul_shoup(c[0], S, p), a[d - 1 - j], p);
    if (j == d - 1) break;
    c[j + 2] = c[j + 1];
    for (long q = j + 1; q >= 1; --q) c[q] = field::add(field::mul_shoup(c[q], S, p), c[q - 1], p);
  }
}

// c = f(x + s) for any modulus by divide and conquer on blocks of
// kTranslateBlock coefficients, shifted by the triangular scheme and joined
// level by level: f = lo + x^B hi gives lo(x + s) + (x + s)^B hi(x + s), the
// powers (x + s)^B by squaring. false, with c untouched, when the one heap
// block cannot be had. Pre: d >= 1.
bool translate_divide(const u64* f, int d, u64 s, u64* w, field::Mod F) {
  const u64 p = F.p;
  const long n = d + 1, b0 = kTranslateBlock;
  long levels = 0, pw_words = 0;
  for (long B = b0; B < n; B *= 2, ++levels) pw_words += B + 1;
  Scratch mem(pw_words + 2 * n + 2 * b0 + 2, std::nothrow);
  u64* pw = mem.data();
  if (pw == nullptr) return false;
  u64* tmp = pw + pw_words;  // 2n + 2 b0 + 2 words: the squarings and the joins
  const field::Shoup S = field::shoup_prepare(s, F);
  // (x + s)^b0, then its squares.
  if (levels > 0) {
    u64* P = pw;
    u64 base[2] = {s, 1 % p};
    for (long i = 0; i < 2; ++i) tmp[i] = base[i];
    long len = 2;
    for (long e = 1; e < b0; e *= 2) {
      sqr(tmp + n + b0, tmp, len, F);
      len = 2 * len - 1;
      for (long i = 0; i < len; ++i) tmp[i] = tmp[n + b0 + i];
    }
    for (long i = 0; i < len; ++i) P[i] = tmp[i];
    for (long j = 1, B = b0; j < levels; ++j, B *= 2) {
      sqr(P + (B + 1), P, B + 1, F);
      P += B + 1;
    }
  }
  for (long o = 0; o < n; o += b0) translate_classical(f + o, min_l(b0, n - o), S, w + o, p);
  const u64* P = pw;
  for (long B = b0; B < n; B *= 2) {
    for (long o = 0; o + B < n; o += 2 * B) {
      const long h = min_l(B, n - o - B);
      mul(tmp, P, B + 1, w + o + B, h, F);
      for (long i = 0; i < B; ++i) w[o + i] = field::add(w[o + i], tmp[i], F);
      for (long i = B; i < B + h; ++i) w[o + i] = tmp[i];
    }
    P += B + 1;
  }
  return true;
}

}  // namespace

// The triangular scheme feeds in one coefficient of f per step from the top.
void translate(const u64* f, int d, u64 s, u64* c, u64 p) {
  if (d >= kTranslateConvMin || d >= kTranslateDivideMin) {
    const field::Mod M = field::mod_prepare(p);
    if (d >= kTranslateConvMin && translate_conv(f, d, s, c, M)) return;
    if (d >= kTranslateDivideMin && translate_divide(f, d, s, c, M)) return;
  }
  // The triangular scheme: one factor, so one hardware division for its record.
  translate_classical(f, d + 1L, field::shoup_prepare(s, p), c, p);
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

// SLACK: a point at or above p is reduced first.
long poleval64s(const long* a, int d, long x, long p) {
  if (d < 0) return 0;
  if (d == 0) return a[0];
  const u64 pu = static_cast<u64>(p);
  if (pu == 0) fatal("division by zero");
  return static_cast<long>(poly::eval(as_u64(a), d, poly::reduced(x, pu), pu));
}

// Each point by its own Horner pass, or, from kMultiEvalTreeMin points and
// coefficients on, by subproduct trees.
void polmultieval64s(const long* a, int d, const long* X, long* Y, int n, long p) {
  if (n <= 0) return;
  if (d <= 0) {
    for (int i = 0; i < n; ++i) Y[i] = d < 0 ? 0 : a[0];
    return;
  }
  const field::Mod M = field::mod_prepare(static_cast<u64>(p));
  const long tree_min = poly::multi_eval_tree_min();
  if (d + 1 >= tree_min && n >= tree_min && M.p >= 2 &&
      poly::multieval_tree(as_u64(a), d, as_u64(X), as_u64(Y), n, M))
    return;
  int i = 0;
  if (M.p >= 2) {
    constexpr int B = poly::kMultiEvalLanes;
    for (; i + B <= n; i += B) poly::horner_lanes<B>(as_u64(a), d, as_u64(X) + i, as_u64(Y) + i, M);
  }
  for (; i < n; ++i)
    Y[i] = static_cast<long>(poly::eval(as_u64(a), d, poly::reduced(X[i], M), M.p));
}

int poldiff64s(const long* a, int d, long* c, long p) {
  if (d <= 0) return -1;
  const field::Mod M = field::mod_prepare(static_cast<u64>(p));
  for (int i = 1; i <= d; ++i)
    c[i - 1] = static_cast<long>(field::mul(static_cast<u64>(a[i]), static_cast<u64>(i), M));
  return poly::trim(c, d - 1);
}

void poltranslate64s(const long* a, int d, long s, long* c, long p) {
  if (d == 0) {
    c[0] = a[0];
    return;
  }
  const u64 pu = static_cast<u64>(p);
  if (pu == 0) fatal("division by zero");
  poly::translate(as_u64(a), d, poly::reduced(s, pu), as_u64(c), pu);
}

}  // extern "C"
