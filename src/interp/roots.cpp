// Roots of a polynomial over Z/p: the root 0, the distinct-root part
// gcd(f, x^(p-1) - 1), the root set by equal-degree splitting, and the order
// in which splitting by random shifts x + r raised to (p-1)/2 writes the roots.
//
// Defaults: p an odd prime below 2^63; coefficients in [0, p); f, roots and work
// pairwise disjoint.
#include "base/scratch.hpp"
#include "field/scalar.hpp"
#include "interp/graeffe.hpp"
#include "interp/lambda.hpp"
#include "interp/lanes.hpp"
#include "interp/tuning.hpp"
#include "poly/basic.hpp"
#include "poly/div.hpp"
#include "poly/dot.hpp"
#include "poly/eval.hpp"
#include "poly/gcd.hpp"
#include "poly/polymod.hpp"
#include "poly/powmod.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::interp {
namespace {

using field::Mod;
using poly::Acc;
using poly::trim;

// Attempts in one split after which a generator that keeps producing useless
// shifts is no longer consulted. A varying generator fails one attempt with
// probability at most about 1/2 (two roots), so 128 failures in a row do not
// happen in practice; a generator of period at most 64 (with at most 32 steps
// before its cycle) has shown every value it will ever produce by then.
constexpr int kMaxFailedDraws = 128;

// A power (x + s)^e mod f already formed is handed on by its degree, which is
// -1 for the zero polynomial: kNoPower, below every degree, says there is none.
constexpr int kNoPower = -2;

// R <- R * (x + r) mod f, R of degree dr < d; f monic of degree d. Returns the
// new degree.
int mul_lin(u64* R, int dr, u64 r, const u64* f, int d, Mod M) {
  if (dr < 0) return -1;
  if (dr + 1 < d) {
    R[dr + 1] = R[dr];
    if (r == 0) {
      for (int i = dr; i >= 1; --i) R[i] = R[i - 1];
      R[0] = 0;
    } else {
      const field::Shoup F = field::shoup_prepare(r, M);
      for (int i = dr; i >= 1; --i) R[i] = field::add(R[i - 1], field::mul_shoup(R[i], F, M), M);
      R[0] = field::mul_shoup(R[0], F, M);
    }
    return dr + 1;
  }
  // dr = d - 1: the term t x^d is replaced by -t (f - x^d).
  const u64 nt = field::neg(R[d - 1], M);
  for (int i = d - 1; i >= 1; --i) {
    Acc s;
    poly::acc_add(s, r, R[i]);
    poly::acc_add(s, nt, f[i]);
    R[i] = field::add(R[i - 1], poly::acc_mod(s, M), M);
  }
  {
    Acc s;
    poly::acc_add(s, r, R[0]);
    poly::acc_add(s, nt, f[0]);
    R[0] = poly::acc_mod(s, M);
  }
  return trim(R, d - 1);
}

// W[0..k] = (x + r)^e mod f with k returned, f = F.modulus() monic of degree
// d >= 2, e >= 1. W has room for 2d - 1 words: each square is formed in place
// and reduced in place, its remainder staying at the front. From degree
// kPowModInverseMin on the squares are reduced by the inverse of rev(f)
// (poly/polymod.hpp) that F holds.
int powmod_lin(u64 r, u64 e, poly::PowerModulus& F, u64* W, Mod M) {
  const u64* f = F.modulus().m;
  const int d = F.modulus().dm;
  int top = 63 - field::clz(e);
  int dr = 1;
  W[0] = r;
  W[1] = 1;
  if (r == 0) {
    // x^k for the leading bits while the power stays below degree d.
    u64 k = 1;
    while (top > 0 && 2 * k + ((e >> (top - 1)) & 1) < static_cast<u64>(d)) {
      --top;
      k = 2 * k + ((e >> top) & 1);
    }
    for (u64 i = 0; i < k; ++i) W[i] = 0;
    W[k] = 1;
    dr = static_cast<int>(k);
  }
  for (int b = top - 1; b >= 0; --b) {
    if (dr < 0) return -1;
    dr = F.square(W, dr);
    if ((e >> b) & 1) dr = mul_lin(W, dr, r, f, d, M);
  }
  return dr;
}

// powmod_lin on f's own PowerModulus, whose record (with its stack block) lives
// in this frame only, not in the recursive frames of the callers.
[[gnu::noinline]] int powmod_lin(u64 r, u64 e, const u64* f, int d, u64* W, Mod M) {
  poly::PowerModulus F(poly::polymod_prepare(f, d, M));
  return powmod_lin(r, e, F, W, M);
}

// H[0..kh] = x^e mod f (e = (p - 1) / 2) with kh in *kh, and S = H^2 mod f with
// its degree returned (-1 with *kh = -1 for a zero power), on one prepared
// modulus. f monic of degree d >= 2; H has room for 2d - 1 words, S for 2d - 1.
[[gnu::noinline]] int power_and_square(const u64* f, int d, u64* H, u64* S, int* kh, Mod M) {
  poly::PowerModulus F(poly::polymod_prepare(f, d, M));
  *kh = powmod_lin(0, (M.p - 1) / 2, F, H, M);
  poly::copy(H, *kh, S);
  return F.square(S, *kh);
}

// sqrt(x) mod p for a nonzero square x (Tonelli-Shanks).
u64 sqrt_mod(u64 x, Mod M) {
  const u64 p = M.p;
  if ((p & 3) == 3) return field::pow(x, (p + 1) / 4, M);
  u64 q = p - 1;
  int s = 0;
  while ((q & 1) == 0) {
    q >>= 1;
    ++s;
  }
  u64 z = 2;
  while (field::pow(z, (p - 1) / 2, M) != p - 1) ++z;
  u64 c = field::pow(z, q, M), t = field::pow(x, q, M), r = field::pow(x, (q + 1) / 2, M);
  int m = s;
  while (t != 1) {
    int i = 0;
    for (u64 u = t; u != 1 && i < m; u = field::mul(u, u, M)) ++i;
    if (i == m) return 0;  // x is not a square
    u64 b = c;
    for (int j = 0; j < m - i - 1; ++j) b = field::mul(b, b, M);
    m = i;
    c = field::mul(b, b, M);
    t = field::mul(t, c, M);
    r = field::mul(r, b, M);
  }
  return r;
}

// Divides a (degree da) in place by the monic b (degree db <= da), writing only
// the quotient into a[db..da]; a[0..db-1] keep their input values. The
// remainder is known to be zero (b is a factor found by the gcd), so unlike
// divrem_inplace this forms no remainder: about half the products when the
// factor has half the degree.
void divexact_monic(u64* a, int da, const u64* b, int db, Mod M) {
  const int dq = da - db;
  u64* q = a + db;
  for (int j = dq; j >= 0; --j) {
    const int len = dq - j < db ? dq - j : db;
    Acc A;
    poly::dot_rev_add(A, q + j + 1, b + db - 1, len, M.p);
    q[j] = field::sub(q[j], poly::acc_mod(A, M), M);
  }
}

// Writes the roots of f, in no particular order, into out[0..d-1]: f monic of
// degree d >= 1, a product of distinct x - a with a != 0; work holds 3d - 1
// words. f is overwritten. Splits by gcd(f, (x + s)^e - 1) for the shifts
// s = shift, shift + 1, ..., where e = (p - 1)/2; unless k0 is kNoPower, the
// first attempt uses the power (x + shift)^e mod f already in work[0..k0].
void find_set(u64* f, int d, u64* out, u64* work, u64 shift, int k0, Mod M) {
  const u64 p = M.p;
  const u64 e = (p - 1) / 2;
  for (;;) {
    if (d == 1) {
      out[0] = field::neg(f[0], M);
      return;
    }
    if (d == 2 && p > 3) {
      // x^2 + b x + c = (x - u)(x - v): u, v = (-b +- sqrt(b^2 - 4c)) / 2.
      const u64 b = f[1], c = f[0];
      const u64 disc = field::sub(field::mul(b, b, M), field::mul(4, c, M), M);
      const u64 s = disc == 0 ? 0 : sqrt_mod(disc, M);
      if (s != 0 && field::mul(s, s, M) == disc) {
        const u64 half = (p + 1) / 2;
        out[0] = field::mul(field::sub(s, b, M), half, M);
        out[1] = field::mul(field::sub(field::neg(s, M), b, M), half, M);
        return;
      }
      // Not two distinct roots (outside the contract): split as for any degree.
    }
    int g;
    for (;; shift = shift + 1 == p ? 0 : shift + 1, k0 = kNoPower) {
      const int k = k0 != kNoPower ? k0 : powmod_lin(shift, e, f, d, work, M);
      if (k <= 0) continue;  // one class: no split
      work[0] = field::sub(work[0], 1, M);
      poly::copy(f, d, work + d);
      g = poly::gcd(work, work + d, k, d, M);
      if (g > 0) break;
    }
    if (g >= poly::div_newton_min_divisor() && d - g + 1 >= poly::div_newton_min_quotient())
      poly::divrem_inplace(f, d, poly::polymod_prepare(work, g, M));  // by Newton's inverse
    else
      divexact_monic(f, d, work, g, M);
    poly::copy(work, g - 1, f);
    shift = shift + 1 == p ? 0 : shift + 1;
    find_set(f + g, d - g, out, work, shift, kNoPower, M);
    f[g] = 1;
    out += d - g;
    d = g;
    k0 = kNoPower;  // work no longer holds a power for the factor left
  }
}

constexpr u64 kMark = u64{1} << 63;  // above every field element

// Marks (sets bit 63 of) the a[i] with a[i] + r a non-residue, and tells
// whether the split by r is useful: some but not all marked, and not all
// a[i] + r in one class. Classes come from (a[i] + r)^e, eight at a time
// in Montgomery's form when p is odd (M.pinv set), else by pow_lanes.
bool classify(u64* a, int d, u64 r, int* marked, Mod M) {
  constexpr int B = 8;
  const u64 p = M.p;
  const u64 e = (p - 1) / 2;
  const bool redc = M.pinv != 0 && (p & 1) != 0;
  const u64 one = redc ? field::to_redc(1, M) : 1;
  int cnt[3] = {0, 0, 0};  // zero, residue, non-residue
  for (int i0 = 0; i0 < d; i0 += B) {
    u64 v[B];
    for (int j = 0; j < B; ++j) v[j] = i0 + j < d ? field::add(a[i0 + j], r, M) : 1;
    if (redc) {
      for (int j = 0; j < B; ++j) v[j] = field::to_redc(v[j], M);
      pow_lanes_redc<B>(v, e, M);
    } else {
      pow_lanes<B>(v, e, M);
    }
    for (int j = 0; j < B && i0 + j < d; ++j) {
      const int c = v[j] == 0 ? 0 : v[j] == one ? 1 : 2;
      ++cnt[c];
      if (c == 2) a[i0 + j] |= kMark;
    }
  }
  *marked = cnt[2];
  const bool one_class = cnt[0] == d || cnt[1] == d || cnt[2] == d;
  return !one_class && cnt[2] > 0;
}

// Writes into out the roots a[0..d-1] (distinct, nonzero) in the order in which
// splitting their product by gcd(f, (x + r)^e + 1), with r drawn by rand64s
// for each attempt, puts them: the roots outside the gcd first, each part split
// the same way in turn. (x + r)^e mod f is the polynomial through the values
// (a + r)^e at the roots, so it is a constant exactly when all values agree,
// and the gcd holds exactly the roots where it is -1: the attempts, the draws
// and the order follow from those values alone. a is reordered.
//
// A generator that cannot vary would make the attempts repeat without end:
// after a draw that leaves seed unchanged (every later draw repeats it), or
// after kMaxFailedDraws useless draws in a row, the split takes the shifts
// 1, 2, ..., p - 1, 0 of its own instead; some shift separates any two roots.
void order_roots(u64* a, int d, u64* out, Mod M) {
  const u64 p = M.p;
  for (;;) {
    if (d == 1) {
      out[0] = a[0];
      return;
    }
    int g = 0;
    int failed = 0;
    bool own_shifts = false;
    u64 next_shift = 1;
    for (;;) {
      u64 r;
      if (!own_shifts) {
        const UINT64 before = seed;
        r = static_cast<u64>(field::rand(static_cast<i64>(p)));
        if (seed == before) own_shifts = true;
      } else {
        r = next_shift;
        next_shift = next_shift + 1 == p ? 0 : next_shift + 1;
      }
      if (classify(a, d, r, &g, M)) break;
      for (int i = 0; i < d; ++i) a[i] &= ~kMark;
      if (!own_shifts && ++failed >= kMaxFailedDraws) own_shifts = true;
    }
    // Unmarked roots (the quotient) first, marked ones (the gcd) after.
    int lo = 0, hi = d - 1;
    while (lo < hi) {
      if (!(a[lo] & kMark)) {
        ++lo;
      } else if (a[hi] & kMark) {
        --hi;
      } else {
        const u64 t = a[lo];
        a[lo] = a[hi];
        a[hi] = t;
      }
    }
    for (int i = d - g; i < d; ++i) a[i] &= ~kMark;
    order_roots(a, d - g, out, M);
    a += d - g;
    out += d - g;
    d = g;
  }
}

// f := f / prod (x - m_i), i < n, in place (f monic of degree d >= n, the m_i
// distinct roots of f): the quotient moved down to f[0..d - n]. False, with f
// unchanged, when memory cannot be had (or the division leaves a remainder,
// which the roots of f do not).
bool divide_out(u64* f, int d, const u64* m, int n, Mod M) {
  if (n == d) {
    f[0] = 1;
    return true;
  }
  Scratch mem(2L * n + 1 + (d + 1L), std::nothrow);
  u64* L = mem.data();
  if (L == nullptr) return false;
  u64* T = L + (n + 1);
  u64* keep = T + n;
  lambda(m, n, L, T, M);
  poly::copy(f, d, keep);
  if (poly::divrem_inplace(f, d, poly::polymod_prepare(L, n, M)) >= 0) {
    poly::copy(keep, d, f);
    return false;
  }
  for (int i = 0; i + n <= d; ++i) f[i] = f[i + n];
  return true;
}

// The roots of f (degree d, f[0] != 0) that the transform finds on f(x + s),
// into out (shifted back), with s = *shift + 1 (then + 2, ... while s is a root
// of f, a few times) and *shift := s; 0 when memory cannot be had or no shift
// is found.
int shifted_roots(const u64* f, int d, u64* shift, u64* out, Mod M) {
  Scratch mem(d + 1L, std::nothrow);
  u64* g = mem.data();
  if (g == nullptr) return 0;
  u64 s = field::add(*shift, 1, M);
  poly::translate(f, d, s, g, M.p);
  for (int tries = 1; g[0] == 0; ++tries) {
    if (tries == 4) return 0;
    s = field::add(s, 1, M);
    poly::translate(f, d, s, g, M.p);
  }
  *shift = s;
  const int n = graeffe_roots(g, d, out, M);
  for (int i = 0; i < n; ++i) out[i] = field::add(out[i], s, M);
  return n;
}

// Takes from f (monic of degree d, f[0] != 0) the roots that the tangent
// Graeffe transform finds: writes them into out and leaves in f[0..d - n] the
// cofactor f / prod (x - out_i), monic. Returns n; 0, with f unchanged, when
// the transform does not apply or memory cannot be had. The roots whose powers
// collided are sought again on the cofactor shifted by 1, 2, ... (a few rounds
// while the cofactor is at most kGraeffeShiftMax long and each round
// finds most of what it is given).
int take_graeffe(u64* f, int d, u64* out, Mod M) {
  int total = 0;
  u64 shift = 0;
  for (int round = 0; round < kGraeffeRounds; ++round) {
    if (d < kGraeffeMin || !graeffe_applies(d, M)) break;
    if (round > 0 && d > kGraeffeShiftMax) break;
    const int n = round == 0 ? graeffe_roots(f, d, out, M) : shifted_roots(f, d, &shift, out, M);
    if (n <= 0 || !divide_out(f, d, out, n, M)) break;
    total += n;
    out += n;
    d -= n;
    if (2 * n < d + n) break;  // most collide: the splitting takes them
  }
  return total;
}

// roots[0..d-1] := the d roots in the order of the splitting from the current
// generator state; work holds d words.
void order(u64* roots, int d, u64* work, Mod M) {
  if (d <= 1) return;
  poly::copy(roots, d - 1, work);
  order_roots(work, d, roots, M);
}

// The d roots of f (monic, a product of distinct x - a with a != 0) into
// roots[0..d-1] in the order of the splitting from the current generator
// state. work holds 3d - 1 words; unless k0 is kNoPower, work[0..k0] holds
// x^e mod f.
void split(u64* f, int d, u64* roots, u64* work, int k0, Mod M) {
  if (d == 1) {
    roots[0] = field::neg(f[0], M);
    return;
  }
  const int n = take_graeffe(f, d, roots, M);
  if (n < d) find_set(f, d - n, roots + n, work, 0, n > 0 ? kNoPower : k0, M);
  order(roots, d, work, M);
}

int roots_rec(u64* f, int d, u64* roots, u64* work, Mod M) {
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
    poly::scale_inplace(f, d - 1, field::inv(f[d], M), M);
    f[d] = 1;
  }
  // The roots the transform finds; the gcd below is that of the cofactor.
  const int n = d >= 2 ? take_graeffe(f, d, roots, M) : 0;
  d -= n;
  // g = gcd(f, x^(p-1) - 1), from h = x^e mod f kept in work[0..kh] and
  // x^(p-1) = h^2 mod f formed in work[d..].
  int g = 0, kh = kNoPower;
  if (d == 0) {
    g = 0;
  } else if (d == 1) {
    g = 1;  // x + c with c != 0 divides x^(p-1) - 1
  } else {
    u64* h2 = work + d;
    const int k = power_and_square(f, d, work, h2, &kh, M);
    if (k == 0 && h2[0] == 1) {
      g = d;  // x^(p-1) = 1 mod f: f splits into distinct nonzero factors
    } else if (k < 0) {
      g = 0;  // x^(p-1) - 1 = -1 mod f (not reached: f[0] != 0)
    } else {
      h2[0] = field::sub(h2[0], 1, M);
      g = poly::gcd(f, h2, d, k, M);
    }
    if (g >= 1 && g < d)
      kh = poly::divrem_inplace(work, kh, poly::polymod_prepare(f, g, M));  // h mod the gcd
  }
  if (n + g == 0) return found;
  seed = 1;
  mult = 0x5851f42d4c957f2bULL;
  if (g >= 1) find_set(f, g, roots + n, work, 0, g >= 2 ? kh : kNoPower, M);
  order(roots, n + g, work, M);
  return found + n + g;
}

}  // namespace
}  // namespace gcd6::interp

using namespace gcd6;

extern "C" {

int polroots64s(long* f, int d, long* roots, long* work, UINT64 p) {
  return interp::roots_rec(as_u64(f), d, as_u64(roots), as_u64(work),
                           field::redc_prepare(field::mod_prepare(p)));
}

// A generator that cannot vary is given up for shifts of the split's own (see
// order_roots).
void polsplit64s(long* f, int d, long* roots, long* work, UINT64 p) {
  if (d < 1) return;
  interp::split(as_u64(f), d, as_u64(roots), as_u64(work), interp::kNoPower,
                field::redc_prepare(field::mod_prepare(p)));
}

}  // extern "C"
