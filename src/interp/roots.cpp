// Roots of a polynomial over Z/p: the root 0, the distinct-root part
// gcd(f, x^(p-1) - 1), and equal-degree splitting by random shifts x + r raised
// to (p-1)/2.
//
// Defaults: p an odd prime below 2^63; coefficients in [0, p); f, roots and work
// pairwise disjoint.
#include "interp/kernels.hpp"

namespace gcd6::interp {
namespace {

// Attempts in one split after which a generator that keeps producing useless
// shifts is no longer consulted. A varying generator fails one attempt with
// probability at most about 1/2 (two roots), so 128 failures in a row do not
// happen in practice; a generator of period at most 64 (with at most 32 steps
// before its cycle) has shown every value it will ever produce by then.
constexpr int kMaxFailedDraws = 128;

// R <- R * (x + r) mod f, R of degree dr < d; f monic of degree d. Returns the
// new degree.
int mul_lin(u64* R, int dr, u64 r, const u64* f, int d, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  if (dr < 0) return -1;
  if (dr + 1 < d) {
    R[dr + 1] = R[dr];
    if (r == 0) {
      for (int i = dr; i >= 1; --i) R[i] = R[i - 1];
      R[0] = 0;
    } else {
      const u64 rs = M.shoup(r);
      for (int i = dr; i >= 1; --i) R[i] = M.add(R[i - 1], mul_shoup(R[i], r, rs, M.p));
      R[0] = mul_shoup(R[0], r, rs, M.p);
    }
    return dr + 1;
  }
  // dr = d - 1: the term t x^d is replaced by -t (f - x^d).
  const u64 nt = M.neg(R[d - 1]);
  for (int i = d - 1; i >= 1; --i) {
    u128 s = static_cast<u128>(r) * R[i] + static_cast<u128>(nt) * f[i];
    R[i] = M.add(R[i - 1], M.reduce(s));
  }
  {
    u128 s = static_cast<u128>(r) * R[0] + static_cast<u128>(nt) * f[0];
    R[0] = M.reduce(s);
  }
  return trim(R, d - 1);
}

// R = (x + r)^e mod f, f monic of degree d >= 2, e >= 1. R has room for d words,
// W for 2d - 1. Returns the degree of R.
int powmod_lin(u64 r, u64 e, const u64* f, int d, u64* R, u64* W, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  int top = 63 - __builtin_clzll(e);
  int dr = 1;
  R[0] = r;
  R[1] = 1;
  if (r == 0) {
    // x^k for the leading bits while the power stays below degree d.
    u64 k = 1;
    while (top > 0 && 2 * k + ((e >> (top - 1)) & 1) < static_cast<u64>(d)) {
      --top;
      k = 2 * k + ((e >> top) & 1);
    }
    for (u64 i = 0; i < k; ++i) R[i] = 0;
    R[k] = 1;
    dr = static_cast<int>(k);
  }
  for (int b = top - 1; b >= 0; --b) {
    if (dr < 0) return -1;
    sqr(R, dr, W, M);
    const int dw = rem_monic(W, 2 * dr, f, d, M);
    for (int i = 0; i <= dw; ++i) R[i] = W[i];
    dr = dw;
    if ((e >> b) & 1) dr = mul_lin(R, dr, r, f, d, M);
  }
  return dr;
}

void copy(const u64* a, int d, u64* b) {
  for (int i = 0; i <= d; ++i) b[i] = a[i];
}

// Splits the monic f of degree d, a product of distinct x - a with a != 0, into
// roots[0..d-1]. work holds 3d - 1 words.
void split(u64* f, int d, u64* roots, u64* work, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  const u64 p = M.p;
  const u64 e = (p - 1) / 2;
  for (;;) {
    if (d == 1) {
      roots[0] = M.neg(f[0]);
      return;
    }
    int g = 0;
    int failed = 0;
    bool own_shifts = false;  // drawing from the generator is pointless
    u64 next_shift = 1;
    for (;;) {
      u64 r;
      if (!own_shifts) {
        const UINT64 before = seed;
        r = static_cast<u64>(rand64s(static_cast<long>(p)));
        // A state that a draw maps to itself repeats this value for ever.
        if (seed == before) own_shifts = true;
      } else {
        r = next_shift;
        next_shift = next_shift + 1 == p ? 0 : next_shift + 1;
      }
      const int k = powmod_lin(r, e, f, d, work, work + d, M);
      if (k > 0) {
        work[0] = M.add(work[0], 1);
        copy(f, d, work + d);
        g = gcd(work, k, work + d, d, M);
        if (g > 0) break;
      }
      if (!own_shifts && ++failed >= kMaxFailedDraws) own_shifts = true;
      // Own shifts run through 1, 2, ..., p - 1, 0: for two distinct roots a, b
      // some r makes exactly one of a + r, b + r a non-residue, so this ends.
    }
    // f = quotient * gcd: quotient into f[g..d], gcd's tail into f[0..g-1].
    divexact_monic(f, d, work, g, M);
    copy(work, g - 1, f);
    split(f + g, d - g, roots, work, M);
    f[g] = 1;
    roots += d - g;
    d = g;
  }
}

int roots_rec(u64* f, int d, u64* roots, u64* work, const Mod& Mref) {
  const Mod M = Mref;  // local: stores to the arrays cannot alias it
  int found = 0;
  if (d >= 1 && f[0] == 0) {
    int z = 0;
    while (z < d && f[z] == 0) ++z;
    roots[0] = 0;
    roots += 1;
    f += z;
    d -= z;
    found = 1;
  }
  if (d == 0) return found;
  if (f[d] != 1) {
    const u64 h = inv(f[d], M.p);
    const u64 hs = M.shoup(h);
    for (int i = 0; i < d; ++i) f[i] = mul_shoup(f[i], h, hs, M.p);
    f[d] = 1;
  }
  int g;
  if (d == 1) {
    g = 1;  // x + c with c != 0 divides x^(p-1) - 1
  } else {
    const int k = powmod_lin(0, M.p - 1, f, d, work, work + d, M);
    if (k < 0) {
      work[0] = M.p - 1;  // h = 0, so h - 1 = -1 (not reached: f[0] != 0)
      g = gcd(f, d, work, 0, M);
    } else if (k == 0 && work[0] == 1) {
      g = d;
    } else {
      work[0] = M.sub(work[0], 1);
      g = gcd(f, d, work, trim(work, k), M);
    }
  }
  if (g == 0) return found;
  seed = 1;
  mult = 0x5851f42d4c957f2bULL;
  split(f, g, roots, work, M);
  return found + g;
}

}  // namespace
}  // namespace gcd6::interp

using namespace gcd6;
using namespace gcd6::interp;

extern "C" {

int polroots64s(long* f, int d, long* roots, long* work, UINT64 p) {
  const Mod M(p);
  return roots_rec(reinterpret_cast<u64*>(f), d, reinterpret_cast<u64*>(roots),
                   reinterpret_cast<u64*>(work), M);
}

void polsplit64s(long* f, int d, long* roots, long* work, UINT64 p) {
  if (d < 1) return;
  const Mod M(p);
  split(reinterpret_cast<u64*>(f), d, reinterpret_cast<u64*>(roots),
        reinterpret_cast<u64*>(work), M);
}

}  // extern "C"
