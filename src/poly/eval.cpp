// Evaluation at one point and at many, the formal derivative, and the Taylor
// shift f(x + s). Every product is a reciprocal product by the record of p
// built once per call; no loop divides. From the crossovers of poly/tuning.hpp
// on, the many values come from the subproduct tree (poly/tree.hpp) on the
// fast products; the values are the same.
//
// Defaults: coefficients and points in [0, p), p < 2^63; degrees >= -1.
#include <cstdlib>

#include "field/field.hpp"
#include "poly/dot.hpp"
#include "poly/fixed.hpp"
#include "poly/premod.hpp"
#include "poly/product.hpp"
#include "poly/steps.hpp"
#include "poly/tree.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {
namespace {

long min_l(long a, long b) { return a < b ? a : b; }

// Y[j] = f(X[j]) for B points at once by Horner's rule, their chains of
// dependent products interleaved. Pre: d >= 1; R = recip_of(p); Y may be X.
template <int B>
void horner_lanes(const u64* a, int d, const u64* X, u64* Y, u64 p, const recip_t& R) {
  Fixed x[B];
  u64 r[B];
#pragma GCC unroll 8
  for (int j = 0; j < B; ++j) {
    x[j] = fixed_prepare_recip(X[j], p, R);
    r[j] = a[d];
  }
  for (int i = d - 1; i >= 0; --i) {
    const u64 c = a[i];
#pragma GCC unroll 8
    for (int j = 0; j < B; ++j) r[j] = field::add(c, fixed_mul(r[j], x[j]), p);
  }
#pragma GCC unroll 8
  for (int j = 0; j < B; ++j) Y[j] = r[j];
}

// Y[i] = f(X[i]) by subproduct trees on blocks of at most d + 1 points, f
// reduced first modulo the block's root when it is the longer. One heap block
// holds the tree, the root's inverse, the scratch and the remainder; false,
// with Y untouched, when it cannot be had. Pre: d >= 0, n >= 1, p >= 2.
bool multieval_tree(const long* a, int d, const long* X, long* Y, long n, u64 p) {
  const long nf = d + 1, cs = min_l(n, nf);
  const long tw = tree_words(cs), rw = nf;
  u64* T = static_cast<u64*>(std::malloc(static_cast<size_t>(tw + cs + 2 * cs + rw) * sizeof(u64)));
  if (T == nullptr) return false;
  u64* inv = T + tw;
  u64* s = inv + cs;
  u64* r = s + 2 * cs;
  const field::Mod F = field::mod_prepare(p);
  for (long o = 0; o < n; o += cs) {
    const long c = min_l(cs, n - o);
    tree_build(T, reinterpret_cast<const u64*>(X) + o, c, F);
    const Modulus root = modulus_prepare(reinterpret_cast<const long*>(tree_root(T, c)),
                                         static_cast<int>(c), p, F.R);
    const u64* f = reinterpret_cast<const u64*>(a);
    long len = nf;
    if (nf > c) {  // f mod root: the remainder below c, zero above its degree
      for (long i = 0; i < nf; ++i) r[i] = f[i];
      divrem_inplace(reinterpret_cast<long*>(r), d, root);
      f = r;
      len = c;
    }
    inverse_rev(inv, c, root, s);
    tree_eval(reinterpret_cast<u64*>(Y) + o, f, len, T, c, inv, F, s);
  }
  std::free(T);
  return true;
}

// c = f(x + s) by one convolution: with F_j = j! f_j and E_i = s^i / i!,
// k! c_k = sum_j F_j E_(j - k), the coefficient d - k of rev(F) E. Needs d!
// invertible mod p (p prime and d < p, or every prime factor of p above d);
// false, with c untouched, when it is not or when the one heap block cannot
// be had. Pre: d >= 1.
bool translate_conv(const long* a, int d, u64 s, long* c, u64 p) {
  if (p < 2) return false;
  const long n = d + 1;
  const field::Mod F = field::mod_prepare(p);
  u64* fact = static_cast<u64*>(std::malloc(static_cast<size_t>(4 * n) * sizeof(u64)));
  if (fact == nullptr) return false;
  u64* ifact = fact + n;
  u64* rf = ifact + n;  // rev(F), then the product
  u64* e = rf + n;
  fact[0] = 1;
  for (long k = 1; k < n; ++k) fact[k] = field::mul(fact[k - 1], static_cast<u64>(k) % p, F);
  const u64 id = field::inverse(fact[d], p);
  if (id == 0) {
    std::free(fact);
    return false;
  }
  ifact[d] = id;
  for (long k = d; k >= 1; --k) ifact[k - 1] = field::mul(ifact[k], static_cast<u64>(k) % p, F);
  const u64* f = reinterpret_cast<const u64*>(a);
  for (long j = 0; j < n; ++j) rf[d - j] = field::mul(f[j], fact[j], F);
  const Fixed S = fixed_prepare_recip(s, p, F.R);
  u64 pw = 1;
  for (long i = 0; i < n; ++i) {
    e[i] = field::mul(pw, ifact[i], F);
    pw = fixed_mul(pw, S);
  }
  u64* g = fact;  // fact is no longer needed
  mullow(g, rf, n, e, n, n, F);
  for (long k = 0; k < n; ++k) c[k] = static_cast<long>(field::mul(g[d - k], ifact[k], F));
  std::free(fact);
  return true;
}

// c[0 .. n - 1] = f(x + s) for f = a[0 .. n - 1] by the triangular scheme.
// n >= 1; c disjoint from a.
void translate_classical(const u64* a, long n, const Fixed& S, u64* c, u64 p) {
  const long d = n - 1;
  c[0] = a[d];
  if (d == 0) return;
  c[1] = a[d];
  for (long j = 0; j < d; ++j) {
    c[0] = field::addu(fixed_mul(c[0], S), a[d - 1 - j], p);
    if (j == d - 1) break;
    c[j + 2] = c[j + 1];
    for (long q = j + 1; q >= 1; --q) c[q] = field::addu(fixed_mul(c[q], S), c[q - 1], p);
  }
}

// c = f(x + s) for any modulus by divide and conquer on blocks of
// kTranslateBlock coefficients, shifted by the triangular scheme and joined
// level by level: f = lo + x^B hi gives lo(x + s) + (x + s)^B hi(x + s), the
// powers (x + s)^B by squaring. false, with c untouched, when the one heap
// block cannot be had. Pre: d >= 1.
bool translate_divide(const long* a, int d, u64 s, long* c, u64 p) {
  const long n = d + 1, b0 = kTranslateBlock;
  long levels = 0, pw_words = 0;
  for (long B = b0; B < n; B *= 2, ++levels) pw_words += B + 1;
  u64* pw = static_cast<u64*>(
      std::malloc(static_cast<size_t>(pw_words + 2 * n + 2 * b0 + 2) * sizeof(u64)));
  if (pw == nullptr) return false;
  u64* tmp = pw + pw_words;  // 2n + 2 b0 + 2 words: the squarings and the joins
  const field::Mod F = field::mod_prepare(p);
  const Fixed S = fixed_prepare_recip(s, p, F.R);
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
  const u64* f = reinterpret_cast<const u64*>(a);
  u64* w = reinterpret_cast<u64*>(c);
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
  std::free(pw);
  return true;
}

}  // namespace
}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

// f(x) mod p by Horner's rule from the top; 0 for the zero polynomial.
// Long polynomials run two Horner chains in x^2 (even and odd coefficients)
// side by side, which halves the dependent latency; the value is the same.
// Returns: a value in [0, p) (a[0] itself when d == 0).
long poleval64s(const long* a, int d, long x, long p) {
  if (d < 0) return 0;
  u64 r = static_cast<u64>(a[d]);
  if (d == 0) return static_cast<long>(r);
  const u64 pu = static_cast<u64>(p);
  const poly::Fixed X = poly::fixed_prepare(static_cast<u64>(x), pu);
  if (d < poly::kEvalTwoChainMinDegree) {
    for (int i = d - 1; i >= 0; --i)
      r = field::addu(static_cast<u64>(a[i]), poly::fixed_mul(r, X), pu);
    return static_cast<long>(r);
  }
  // f = E(x^2) + x * O(x^2); the chain holding a[d] starts at it.
  const poly::Fixed Y = poly::fixed_prepare(poly::fixed_mul(static_cast<u64>(x), X), pu);
  int i = d;
  u64 hi = static_cast<u64>(a[i]), lo = static_cast<u64>(a[i - 1]);
  for (i -= 2; i >= 1; i -= 2) {
    hi = field::addu(static_cast<u64>(a[i]), poly::fixed_mul(hi, Y), pu);
    lo = field::addu(static_cast<u64>(a[i - 1]), poly::fixed_mul(lo, Y), pu);
  }
  // Here i is 0 or -1. With i == 0 the constant term has the parity of d and
  // still enters the upper chain, and f = hi + x * lo; otherwise the lower
  // chain ends at a[0] and f = lo + x * hi.
  if (i == 0) {
    hi = field::addu(static_cast<u64>(a[0]), poly::fixed_mul(hi, Y), pu);
    r = field::addu(hi, poly::fixed_mul(lo, X), pu);
  } else {
    r = field::addu(lo, poly::fixed_mul(hi, X), pu);
  }
  return static_cast<long>(r);
}

// Y[i] = f(X[i]) for i < n: each point by its own Horner pass, or, from
// kMultiEvalTreeMin points and coefficients on, by subproduct trees.
// Room:    Y holds n words (none when n <= 0).
// Alias:   Y may be X.
// Scratch: above the crossover one heap block of about (log2 min(n, d + 1) + 5)
//          min(n, d + 1) + d words; without it, the Horner passes.
void polmultieval64s(const long* a, int d, const long* X, long* Y, int n, long p) {
  if (d + 1 >= poly::kMultiEvalTreeMin && n >= poly::kMultiEvalTreeMin && p >= 2 &&
      poly::multieval_tree(a, d, X, Y, n, static_cast<u64>(p)))
    return;
  int i = 0;
  if (d >= 1 && p >= 2) {
    constexpr int B = poly::kMultiEvalLanes;
    const u64 pu = static_cast<u64>(p);
    const recip_t R = poly::recip_prepare(pu);
    for (; i + B <= n; i += B)
      poly::horner_lanes<B>(reinterpret_cast<const u64*>(a), d, reinterpret_cast<const u64*>(X) + i,
                            reinterpret_cast<u64*>(Y) + i, pu, R);
  }
  for (; i < n; ++i) Y[i] = poleval64s(a, d, X[i], p);
}

// c = f', the formal derivative.
// Pre:     d < p.
// Room:    c holds d words (none when d <= 0).
// Alias:   c may be a.
// Returns: the trimmed degree of c, -1 when d <= 0 (c untouched then).
int poldiff64s(const long* a, int d, long* c, long p) {
  if (d <= 0) return -1;
  const recip_t R = poly::recip_prepare(static_cast<u64>(p));
  for (int i = 1; i <= d; ++i)
    c[i - 1] = static_cast<long>(
        poly::mulrec_bf(static_cast<u64>(a[i]), static_cast<u64>(i) << R.shift, R));
  return poly::trim(c, d - 1);
}

// c = f(x + s), of degree d, by the triangular scheme that feeds in one
// coefficient of f per step from the top; from kTranslateConvMin on by a
// convolution with factorials when d! is invertible mod p, else from
// kTranslateDivideMin on by divide and conquer.
// Pre:     d >= 0; s in [0, p).
// Room:    c holds d + 1 words.
// Alias:   c and a must not overlap.
// Scratch: above the crossovers one heap block of 4 (d + 1) words (about
//          6 (d + 1) for divide and conquer); without it, the triangular scheme.
void poltranslate64s(const long* a, int d, long s, long* c, long p) {
  const u64 pu = static_cast<u64>(p);
  if (d >= poly::kTranslateConvMin && poly::translate_conv(a, d, static_cast<u64>(s), c, pu))
    return;
  if (d >= poly::kTranslateDivideMin && poly::translate_divide(a, d, static_cast<u64>(s), c, pu))
    return;
  c[0] = a[d];
  if (d == 0) return;
  const poly::Fixed S = poly::fixed_prepare(static_cast<u64>(s), pu);
  c[1] = a[d];
  for (int j = 0; j < d; ++j) {
    c[0] = static_cast<long>(field::addu(poly::fixed_mul(static_cast<u64>(c[0]), S),
                                         static_cast<u64>(a[d - 1 - j]), pu));
    if (j == d - 1) break;
    c[j + 2] = c[j + 1];
    for (int q = j + 1; q >= 1; --q)
      c[q] = static_cast<long>(
          field::addu(poly::fixed_mul(static_cast<u64>(c[q]), S), static_cast<u64>(c[q - 1]), pu));
  }
}

}  // extern "C"
