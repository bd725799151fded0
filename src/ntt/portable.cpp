// The transform products of the portable path, for every processor: the
// double-precision transforms of fp.hpp on two lanes (v2.hpp: SSE2 on x86-64,
// NEON on aarch64), and below kVecMinLogPortable (ntt/tuning.hpp) the word
// transforms, where they measure faster. On x86-64, which has no fused
// multiply-add there, the products whose transforms six primes below 2^25
// have (to length 3 2^18) take those (ntt/exact.hpp), where every product is
// exact in one double: 0.65 .. 0.75 of the time of the split products on
// fp.hpp's 50-bit primes; the transforms of a fixed operand (`Transformed`) and the
// longer products stay on fp.hpp's primes.
//
// The word transforms: three primes below 2^62 and Shoup's products with a
// precomputed quotient of each root, the values kept lazily in [0, 2q)
// through the transforms (Harvey's butterflies). Same layout as the
// double-precision transforms (fp.hpp): decimation in frequency forward, in
// time inverse, one radix-3 step for lengths 3 * 2^k, depth first above a
// cache-sized block; radix 2 throughout. They run only below the crossover,
// so only the tables of those levels are ever built.
#if defined(__aarch64__)
#include <arm_neon.h>
#else
#include <smmintrin.h>
#endif

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "base/cpu.hpp"
#include "ntt/backends.hpp"
#include "ntt/crt.hpp"
#include "ntt/exact_primes.hpp"
#include "ntt/primes.hpp"

namespace gcd6::ntt {
namespace {

namespace vec {
#include "ntt/v2.hpp"
using VB = V2;
#include "ntt/fp.hpp"
}  // namespace vec

#if !defined(__aarch64__)
namespace exact {
#include "ntt/v2.hpp"
// After v2.hpp, which it extends:
#include "ntt/v2e.hpp"
using VB = Exact<V2>;
#include "ntt/exact.hpp"
}  // namespace exact

// The same for SSE4.1, whose rounding takes one instruction: GCC by its target
// pragma, clang by the same target attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif
namespace exact41 {
#include "ntt/v2.hpp"
// After v2.hpp, which it extends:
#include "ntt/v2e.hpp"
using VB = Exact<V2Round>;
#include "ntt/exact.hpp"
}  // namespace exact41
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace words {

// a w mod q in [0, 2q) for any word a, the root given as (w, floor(w 2^64 / q)).
inline u64 shoup(u64 a, const u64* w, u64 q) {
  // Both products wrap modulo 2^64, yet the difference is exact: the truncated quotient h is at
  // most one too small, so the true result lies below 2q. With 4-bit words, q = 5, w = 3 and a =
  // 15: the stored quotient is floor(48 / 5) = 9, h = 135 >> 4 = 8, and 45 - 40 = 5, congruent to
  // 0 but not reduced.
  const u64 h = static_cast<u64>((static_cast<u128>(a) * w[1]) >> 64);
  return a * w[0] - h * q;
}
// One conditional subtraction, so the result is below m only if x < 2m.
inline u64 csub(u64 x, u64 m) { return x >= m ? x - m : x; }

// The root tables of one prime, indexed by level; the pointers are borrowed from the process-wide
// tables, so a Plan frees nothing.
struct Plan {
  u64 q;
  const u64* w[kMaxLog + 1];
  const u64* iw[kMaxLog + 1];
  const u64* w3;
  const u64* iw3;
};

constexpr int kLeafLog = 11;

// One level over blocks of 2^k words. Inputs and outputs lie in [0, 2q); u + v stays below 4q <
// 2^64, so a single csub restores the range. The difference needs no reduction, since shoup takes
// any word; adding q2 only keeps it from going negative.
void fwd_level(u64* x, long len, int k, const u64* w, u64 q) {
  const long s = 1L << (k - 1);
  const u64 q2 = 2 * q;
  for (long b = 0; b < len; b += 2 * s)
    for (long j = 0; j < s; ++j) {
      const u64 u = x[b + j], v = x[b + j + s];
      x[b + j] = csub(u + v, q2);
      x[b + j + s] = shoup(u - v + q2, w + 2 * j, q);
    }
}

// Undoes fwd_level up to a factor of 2: the root is applied before the butterfly, not after. The
// factors build up over the levels and are cancelled in pointmul.
void inv_level(u64* x, long len, int k, const u64* w, u64 q) {
  const long s = 1L << (k - 1);
  const u64 q2 = 2 * q;
  for (long b = 0; b < len; b += 2 * s)
    for (long j = 0; j < s; ++j) {
      const u64 u = x[b + j], t = shoup(x[b + j + s], w + 2 * j, q);
      x[b + j] = csub(u + t, q2);
      x[b + j + s] = csub(u - t + q2, q2);
    }
}

// After the top level the two halves are independent, so each is finished before the other is
// touched. The output is left in bit-reversed order, which inv_pow2 takes as its input, so no
// permutation is needed. K = 0 does nothing.
void fwd_pow2(u64* x, int K, const Plan& P) {
  const long len = 1L << K;
  if (K > kLeafLog) {
    fwd_level(x, len, K, P.w[K], P.q);
    fwd_pow2(x, K - 1, P);
    fwd_pow2(x + len / 2, K - 1, P);
    return;
  }
  for (int k = K; k >= 1; --k) fwd_level(x, len, k, P.w[k], P.q);
}

void inv_pow2(u64* x, int K, const Plan& P) {
  const long len = 1L << K;
  if (K > kLeafLog) {
    inv_pow2(x, K - 1, P);
    inv_pow2(x + len / 2, K - 1, P);
    inv_level(x, len, K, P.iw[K], P.q);
    return;
  }
  for (int k = 1; k <= K; ++k) inv_level(x, len, k, P.iw[k], P.q);
}

// The radix-3 steps in canonical residues; see fp.hpp for the formulas.
void fwd3(u64* x, long M, const u64* w, u64 q) {
  // Entry M of the table is W^M, a cube root of unity om; the stride is 2 because entries are
  // pairs.
  const u64* om = w + 2 * M;
  for (long i = 0; i < M; ++i) {
    const u64 x0 = csub(x[i], q), x1 = csub(x[i + M], q), x2 = csub(x[i + 2 * M], q);
    // Since om^2 = -1 - om, this one product serves both outputs below: x0 + om x1 + om^2 x2 = x0
    // - x2 + m, and x0 + om^2 x1 + om x2 = x0 - x1 - m.
    const u64 m = csub(shoup(x1 + q - x2, om, q), q);
    x[i] = csub(csub(x0 + x1 + x2, q), q);
    x[i + M] = shoup(x0 + q - x2 + m, w + 2 * i, q);
    // The twiddle here is W^(2i), but the table ends at exponent M, so W^i is applied twice.
    x[i + 2 * M] = shoup(shoup(x0 + 2 * q - x1 - m, w + 2 * i, q), w + 2 * i, q);
  }
}

void inv3(u64* x, long M, const u64* iw, u64 q) {
  const u64* om = iw + 2 * M;
  for (long i = 0; i < M; ++i) {
    const u64 y0 = csub(x[i], q);
    // The twiddles come off before the radix-3 butterfly, the reverse of the order in fwd3.
    const u64 z1 = csub(shoup(x[i + M], iw + 2 * i, q), q);
    const u64 z2 = csub(shoup(shoup(x[i + 2 * M], iw + 2 * i, q), iw + 2 * i, q), q);
    const u64 m = csub(shoup(z1 + q - z2, om, q), q);
    x[i] = csub(csub(y0 + z1 + z2, q), q);
    x[i + M] = csub(csub(y0 + q - z2 + m, q), q);
    x[i + 2 * M] = csub(csub(y0 + 2 * q - z1 - m, q), q);
  }
}

void forward(u64* x, Shape S, const Plan& P) {
  if (!S.three) return fwd_pow2(x, S.K, P);
  const long M = 1L << S.K;
  fwd3(x, M, P.w3, P.q);
  for (int i = 0; i < 3; ++i) fwd_pow2(x + i * M, S.K, P);
}

void inverse(u64* x, Shape S, const Plan& P) {
  if (!S.three) return inv_pow2(x, S.K, P);
  const long M = 1L << S.K;
  for (int i = 0; i < 3; ++i) inv_pow2(x + i * M, S.K, P);
  inv3(x, M, P.iw3, P.q);
}

// a < 2^63 < 3q into [0, 2q), zeros above.
void load(u64* x, const u64* a, long na, long N, u64 q) {
  for (long i = 0; i < na; ++i) x[i] = csub(a[i], 2 * q);
  for (long i = na; i < N; ++i) x[i] = 0;
}

bool make_plans(Plan* P, Shape S, int k) {
  return plans_of(P, S, k, kIntPrimes, int_roots, int_roots3);
}

// x := x z / N pointwise modulo prime q.
void pointmul(u64* x, const u64* z, long N, u64 q) {
  const field::Mod Q = field::mod_prepare(q);
  const u64 s = field::inv(static_cast<u64>(N) % q, Q);
  const u64 sw[2] = {s, static_cast<u64>((static_cast<u128>(s) << 64) / q)};
  // field::mul gets canonical residues, hence the csubs; the product leaves shoup in [0, 2q), as
  // inverse expects.
  for (long j = 0; j < N; ++j) x[j] = shoup(field::mul(csub(x[j], q), csub(z[j], q), Q), sw, q);
}

// c[0 .. len - 1] from the inverse transforms at buf + i N of the k primes
// (buf offset by the first coefficient wanted).
void recombine(u64* c, long len, const u64* buf, long N, int k, field::Mod M) {
  const u64 q0 = kIntPrimes[0], q1 = kIntPrimes[1], q2 = kIntPrimes[2];
  const field::Mod Q1 = field::mod_prepare(q1), Q2 = field::mod_prepare(q2);
  // Constants of the mixed-radix form x1 + q0 x2 + q0 q1 x3: the inverses of q0 modulo q1 and of
  // q0 q1 modulo q2.
  const u64 c01 = field::inv(q0 % q1, Q1), q0m2 = q0 % q2;
  const u64 c012 = field::inv(field::mul(q0m2, q1 % q2, Q2), Q2);
  const Combine C = combine_prepare(kIntPrimes, M);
  for (long j = 0; j < len; ++j) {
    const u64 x1 = csub(buf[j], q0);
    u64 x2 = 0, x3 = 0;
    // x1 can exceed q1, but q0 < 2 q1, so one csub reduces it. With 7 and 5 as the primes, the
    // value 23 has residues 2 and 3; (3 - 2) * 7^-1 = 3 mod 5, and 2 + 7 * 3 = 23.
    if (k > 1) x2 = field::mul(field::sub(csub(buf[N + j], q1), csub(x1, q1), q1), c01, Q1);
    if (k > 2) {
      const u64 t = field::mul(x2, q0m2, Q2);
      const u64 r = field::sub(field::sub(csub(buf[2 * N + j], q2), csub(x1, q2), q2), t, q2);
      x3 = field::mul(r, c012, Q2);
    }
    c[j] = combine(x1, x2, x3, C);
  }
}

// A lease of n words (lease_block).
Lease lease_words(long n) { return lease_block(static_cast<size_t>(n) * 8); }

bool product(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb, field::Mod M,
             bool square) {
  const long len = na + nb - 1;
  const Shape S = shape_for(len);
  const long N = S.n();
  // Three primes below 2^62 hold 2^59 terms: the form is never centred.
  const int k = form_for(na < nb ? na : nb, M.p, kIntPrimes, false).k;
  Plan P[3];
  if (!make_plans(P, S, k)) return false;
  const Lease l = lease_words((k + (square ? 0 : 1)) * N);
  u64* buf = static_cast<u64*>(l.p);
  if (buf == nullptr) return false;
  u64* y = buf + k * N;
  for (int i = 0; i < k; ++i) {
    u64* x = buf + i * N;
    load(x, a, na, N, P[i].q);
    forward(x, S, P[i]);
    if (!square) {
      load(y, b, nb, N, P[i].q);
      forward(y, S, P[i]);
    }
    pointmul(x, square ? x : y, N, P[i].q);
    inverse(x, S, P[i]);
  }
  recombine(c, nc, buf + lo, N, k, M);
  return_block(l);
  return true;
}

bool transform(void* y, const u64* b, long nb, Shape S, Form F) {
  const int k = F.k;
  Plan P[3];
  if (!make_plans(P, S, k)) return false;
  const long N = S.n();
  u64* z = static_cast<u64*>(y);
  for (int i = 0; i < k; ++i) {
    load(z + i * N, b, nb, N, P[i].q);
    forward(z + i * N, S, P[i]);
  }
  return true;
}

bool cyclic(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S, Form F,
            field::Mod M) {
  const int k = F.k;
  Plan P[3];
  if (!make_plans(P, S, k)) return false;
  const long N = S.n();
  const Lease l = lease_words(k * N);
  u64* buf = static_cast<u64*>(l.p);
  if (buf == nullptr) return false;
  const u64* z = static_cast<const u64*>(y);
  for (int i = 0; i < k; ++i) {
    u64* x = buf + i * N;
    load(x, a, na, N, P[i].q);
    forward(x, S, P[i]);
    pointmul(x, z + i * N, N, P[i].q);
    inverse(x, S, P[i]);
  }
  recombine(c, nc, buf + lo, N, k, M);
  return_block(l);
  return true;
}

}  // namespace words

// Whether a transform of shape S runs on the vectors.
bool vectors(Shape S) { return S.n() >= (1L << kVecMinLogPortable); }

}  // namespace

bool product_portable(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                      field::Mod M, bool square) {
#if !defined(__aarch64__)
  if (exact_fits(na, nb, M.p))
    return cpu_has_sse41() ? exact41::product25(c, lo, nc, a, na, b, nb, M, square)
                           : exact::product25(c, lo, nc, a, na, b, nb, M, square);
#endif
  if (vectors(shape_for(na + nb - 1))) return vec::product(c, lo, nc, a, na, b, nb, M, square);
  return words::product(c, lo, nc, a, na, b, nb, M, square);
}

// The form F is the vectors' (their primes, centred or not); the word
// transforms' primes hold more in F.k primes, uncentred.
bool transform_portable(void* y, const u64* b, long nb, Shape S, Form F, u64 p) {
  if (vectors(S)) return vec::transform(static_cast<double*>(y), b, nb, S, F, p);
  return words::transform(y, b, nb, S, F);
}

bool cyclic_portable(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S,
                     Form F, field::Mod M) {
  if (vectors(S)) return vec::cyclic(c, lo, nc, a, na, static_cast<const double*>(y), S, F, M);
  return words::cyclic(c, lo, nc, a, na, y, S, F, M);
}

}  // namespace gcd6::ntt
