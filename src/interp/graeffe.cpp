// The tangent Graeffe transform and the evaluation of its result on a
// subgroup of order q 2^k; see graeffe.hpp.
#include "interp/graeffe.hpp"

#include "base/scratch.hpp"
#include "interp/lanes.hpp"
#include "interp/tuning.hpp"
#include "poly/product.hpp"

namespace gcd6::interp {
namespace {

using field::Mod;

// p - 1 = q 2^v with q odd, and the subgroup the powers are sent to: its order
// s = q K, K = 2^k, reached after r = v - k steps, visited as Q cosets of
// its subgroup of order L = 2^l, L about the degree (one transform each).
struct Plan {
  u64 q = 0;
  int v = 0;
  int k = 0;
  long K = 0;
  int r = 0;
  long L = 0;
  u64 Q = 0;
};

bool plan_for(int d, Mod M, Plan& P) {
  const u64 pm1 = M.p - 1;
  if (M.p < 3 || d < 1) return false;
  P.v = __builtin_ctzll(pm1);
  P.q = pm1 >> P.v;
  const u64 want = static_cast<u64>(kGraeffeSpread) * static_cast<u64>(d);
  // A subgroup of order q or more costs q d; the largest is q 2^v, and
  // fewer than 4 d points leave too many collisions to pay.
  if (P.q > want) return false;
  int k = 0;
  while (k < P.v && k < kGraeffeMaxLog && (P.q << k) < want) ++k;
  if ((P.q << k) < 4 * static_cast<u64>(d)) return false;
  P.k = k;
  P.K = 1L << k;
  P.r = P.v - k;
  P.L = 1;
  while (P.L < P.K && P.L <= d) P.L *= 2;
  P.Q = P.q * static_cast<u64>(P.K / P.L);
  return true;
}

// Candidates tried for the elements below before the search is given up (a
// prime has half its elements non-residues and a share phi(q)/q of generators
// of the order-q part; a p outside the contract may have none).
constexpr u64 kSearchLimit = 4096;

// An element of order exactly q: u^(2^v) for the first u that gives one; 0
// when none is found.
u64 order_q_element(const Plan& P, Mod M) {
  if (P.q == 1) return 1;
  u64 primes[16];
  int np = 0;
  u64 m = P.q;
  for (u64 l = 3; l * l <= m; l += 2)
    if (m % l == 0) {
      primes[np++] = l;
      while (m % l == 0) m /= l;
    }
  if (m > 1) primes[np++] = m;
  for (u64 u = 2; u < M.p && u < kSearchLimit; ++u) {
    u64 c = u;
    for (int i = 0; i < P.v; ++i) c = field::mul(c, c, M);
    bool full = true;
    for (int i = 0; i < np && full; ++i) full = field::pow(c, P.q / primes[i], M) != 1;
    if (full) return c;
  }
  return 0;
}

// An element of order exactly K = 2^k: z^(q 2^(v-k)) for a non-residue z; 0
// when none is found.
u64 order_two_power_element(const Plan& P, Mod M) {
  if (P.k == 0) return 1;
  for (u64 z = 2; z < M.p && z < kSearchLimit; ++z)
    if (field::pow(z, (M.p - 1) / 2, M) == M.p - 1) return field::pow(z, P.q << (P.v - P.k), M);
  return 0;
}

// In place, x[pos] := sum_i x[i] w^(i bitrev(pos)), length K = 2^k: the
// decimation in frequency with the twiddles w^j, j < K / 2, in tw and their
// Shoup quotients in twq.
void dft(u64* x, long K, const u64* tw, const u64* twq, Mod M) {
  const u64 p = M.p;
  for (long h = K / 2, stride = 1; h >= 1; h /= 2, stride *= 2) {
    for (long blk = 0; blk < K; blk += 2 * h) {
      u64* a = x + blk;
      u64* b = a + h;
      for (long j = 0; j < h; ++j) {
        const u64 u = a[j], v = b[j];
        a[j] = field::add(u, v, p);
        b[j] =
            field::mul_shoup(field::sub(u, v, p), field::Shoup{tw[j * stride], twq[j * stride]}, p);
      }
    }
  }
}

// c[0..d] := e - y o for e of le words and o of lo words (le, lo + 1 <= d + 1).
void combine(u64* c, const u64* e, long le, const u64* o, long lo, long d, Mod M) {
  for (long j = 0; j <= d; ++j) {
    const u64 x = j < le ? e[j] : 0;
    c[j] = j >= 1 && j - 1 < lo ? field::sub(x, o[j - 1], M) : x;
  }
}

// One Graeffe step on a + eps b, both of degree <= d in d + 1 words:
// a := ae^2 - y ao^2, b := ae be - y ao bo with a = ae(x^2) + x ao(x^2) (the
// factor 2 of b left out). s holds 4 (d + 2) words.
void graeffe_step(u64* a, u64* b, long d, u64* s, Mod M) {
  const long ne = d / 2 + 1, no = (d + 1) / 2;
  u64* ae = s;
  u64* ao = ae + ne;
  u64* be = ao + no;
  u64* bo = be + ne;
  u64* pe = bo + no;          // 2 ne - 1 words
  u64* po = pe + 2 * ne - 1;  // 2 no - 1 words
  for (long i = 0; i < ne; ++i) {
    ae[i] = a[2 * i];
    be[i] = b[2 * i];
  }
  for (long i = 0; i < no; ++i) {
    ao[i] = a[2 * i + 1];
    bo[i] = b[2 * i + 1];
  }
  poly::sqr(pe, ae, ne, M);
  poly::sqr(po, ao, no, M);
  combine(a, pe, 2 * ne - 1, po, 2 * no - 1, d, M);
  poly::mul(pe, ae, ne, be, ne, M);
  poly::mul(po, ao, no, bo, no, M);
  combine(b, pe, 2 * ne - 1, po, 2 * no - 1, d, M);
}

}  // namespace

bool graeffe_applies(int d, Mod M) {
  Plan P;
  return d >= kGraeffeMin && plan_for(d, M, P);
}

int graeffe_roots(const u64* f, int d, u64* out, Mod M) {
  Plan P;
  if (!plan_for(d, M, P)) return 0;
  const long n = d + 1L, K = P.L;
  // a, b, the step's scratch (4 (d + 2) words), and the three folded
  // values plus the twiddles' Shoup records (2 words each, K / 2 of them),
  // K = L <= 2 d + 2.
  Scratch mem(2 * n + 4 * (d + 2L) + 3 * K + K, std::nothrow);
  u64* a = mem.data();
  if (a == nullptr) return 0;
  u64* b = a + n;
  u64* s = b + n;
  u64* va = s + 4 * (d + 2L);
  u64* vd = va + K;
  u64* vb = vd + K;
  u64* tw = vb + K;  // K / 2 words
  u64* twq = tw + K / 2;

  // f(x + eps) = f + eps f'.
  for (long i = 0; i < n; ++i) a[i] = f[i];
  for (long i = 0; i < d; ++i) b[i] = field::mul(f[i + 1], static_cast<u64>(i + 1) % M.p, M);
  b[d] = 0;
  for (int i = 0; i < P.r; ++i) graeffe_step(a, b, d, s, M);

  // x A'(x) into the scratch: the numerator of the roots.
  u64* da = s;
  for (long i = 0; i < n; ++i) da[i] = field::mul(a[i], static_cast<u64>(i) % M.p, M);

  // zeta of order s = q K; w = zeta^Q of order L.
  const u64 zeta = field::mul(order_two_power_element(P, M), order_q_element(P, M), M);
  if (zeta == 0) return 0;
  const u64 w = field::pow(zeta, P.Q, M), c = zeta;
  {
    u64 x = 1;
    for (long j = 0; j < K / 2; ++j, x = field::mul(x, w, M)) {
      tw[j] = x;
      twq[j] = field::shoup_prepare(x, M).wq;
    }
  }
  int found = 0;
  u64 cj = 1;  // c^j
  for (u64 j = 0; j < P.Q; ++j, cj = field::mul(cj, c, M)) {
    // The three polynomials at cj x, folded modulo x^K - 1.
    for (long i = 0; i < K; ++i) va[i] = vd[i] = vb[i] = 0;
    u64 pw = 1;
    for (long i = 0; i < n; ++i, pw = field::mul(pw, cj, M)) {
      const long at = i & (K - 1);
      va[at] = field::add(va[at], field::mul(a[i], pw, M), M);
      vd[at] = field::add(vd[at], field::mul(da[i], pw, M), M);
      vb[at] = field::add(vb[at], field::mul(b[i], pw, M), M);
    }
    dft(va, K, tw, twq, M);
    for (long i = 0; i < K; ++i) {
      if (va[i] != 0) continue;
      // A vanishes here: the values of x A' and B follow (one transform each,
      // once per block).
      dft(vd, K, tw, twq, M);
      dft(vb, K, tw, twq, M);
      // The numerators into out, the denominators packed into vb (never
      // past the place read), then one inversion for the block.
      const int first = found;
      for (long l = i; l < K && found < d; ++l)
        if (va[l] == 0 && vd[l] != 0 && vb[l] != 0) {
          vb[found - first] = vb[l];
          out[found++] = vd[l];
        }
      divide_batch(out + first, out + first, vb, found - first, va, M);
      break;
    }
  }
  return found;
}

}  // namespace gcd6::interp
