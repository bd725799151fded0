// The portable products on processors without fused multiply-add (SSE2): the
// double-precision transforms of fp.hpp over up to six primes below 2^25, on
// which every product the transforms form is exact in one double. Included by
// portable.cpp inside its anonymous namespace, after v2.hpp, in a namespace of
// its own.
//
// Why: with primes below 2^50 a product of two residues needs about 2^100,
// and without a fused product its exact remainder costs Dekker's splitting,
// 28 operations (v2.hpp mul_mod). Here the largest product of the transforms
// is the pointwise one of two forward values, |a b| <= 6.25 q^2 < 2^52.4
// (fp.hpp's K 6.25, q < 2^25), so c = a b is exact, and with
// t = round(c / q) from the precomputed 1/q, r = c - t q is exact and
// |r| <= q/2 + 1.4 (ntt/v2e.hpp): three products and three sums, the rounding
// by the magic constant 1.5 2^52. fp.hpp's
// bounds, stated for its own looser product (|r| <= (1/2 + 3K/8) q), hold a
// fortiori. Twice the primes for 63-bit p cost less than a quarter of the
// work per prime: a radix-4 butterfly on two lanes is 26 additions and 16
// products here against 83 and 44.
//
// The primes (ntt/exact_primes.hpp) have roots of unity of orders 2^k and
// 3 2^k for k <= 18, and a second set those of 2^19, so transforms run to
// lengths 3 2^18 and 2^19; the fewest primes whose product holds the
// coefficients are taken (uncentred, else centred, as crt.hpp's Form). The coefficient is
// recombined from its residues by Garner's mixed radix in vectors of doubles (x_i in [0, q_i)) and
// then in words: sum x_i (Q_{i-1} mod p) 2^s < 2^28 p 2^s, one remainder by the normalised
// reciprocal of p.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunneeded-internal-declaration"
#pragma GCC diagnostic ignored "-Wunused-member-function"
#endif
#include "ntt/fp.hpp"
#pragma GCC diagnostic pop

constexpr int kPrimes = kExactPrimeCount;
// The two sets of primes: 0 for the radix-3 shapes (and powers of two to
// 2^kExactTop), 1 for the powers of two to 2^(kExactTop + 1).
constexpr const u64* kSetQ[2] = {kExactPrimes, kExactPrimes19};
constexpr const u64* kSetG[2] = {kExactRoots, kExactRoots19};
constexpr int kTop = kExactTop + 1;  // the longest level of either
inline int set_of(Shape S) { return S.three || S.K <= kExactTop ? 0 : 1; }

// The tables of roots, as tables.cpp keeps those of the other primes: one
// slot per (prime, radix 3 or not, direction, level), filled once under a lock.
// Power-of-two level k holds W_{2^k}^j, j < 2^(k-1); radix-3 level k holds
// W_{3 2^k}^j, j <= 2^k (the last the cube root of unity). Centred doubles.
std::atomic<double*> slots[2][kPrimes][2][2][kTop + 1];
std::mutex slot_lock;

double centred25(u64 x, u64 q) {
  return x > q / 2 ? -static_cast<double>(q - x) : static_cast<double>(x);
}

double* build(int set, int i, bool three, bool inv, int k) {
  const u64 q = kSetQ[set][i];
  const field::Mod Q = field::mod_prepare(q);
  const u64 order = three ? u64{3} << k : u64{1} << k;
  const long count = three ? (1L << k) + 1 : 1L << (k - 1);
  u64 w = field::pow(kSetG[set][i], (q - 1) / order, Q);
  if (inv) w = field::inv(w, Q);
  double* t = static_cast<double*>(std::malloc(static_cast<std::size_t>(count) * sizeof(double)));
  if (t == nullptr) return nullptr;
  u64 x = 1;
  for (long j = 0; j < count; ++j) {
    t[j] = centred25(x, q);
    x = x * w % q;  // below 2^50
  }
  return t;
}

const double* roots(int set, int i, bool three, bool inv, int k) {
  std::atomic<double*>& s = slots[set][i][three][inv][k];
  if (double* t = s.load(std::memory_order_acquire)) return t;
  std::lock_guard<std::mutex> hold(slot_lock);
  double* t = s.load(std::memory_order_relaxed);
  if (t == nullptr) {
    t = build(set, i, three, inv, k);
    s.store(t, std::memory_order_release);
  }
  return t;
}

bool plans25(Plan* P, Shape S, int k) {
  const int set = set_of(S);
  for (int i = 0; i < k; ++i) {
    P[i].q = static_cast<double>(kSetQ[set][i]);
    for (int l = 1; l <= S.K; ++l) {
      P[i].w[l] = roots(set, i, false, false, l);
      P[i].iw[l] = roots(set, i, false, true, l);
      if (P[i].w[l] == nullptr || P[i].iw[l] == nullptr) return false;
    }
    P[i].w3 = P[i].iw3 = P[i].w3h = P[i].iw3h = nullptr;
    P[i].om3 = P[i].iom3 = 0;
    if (!S.three) continue;
    P[i].w3 = roots(set, i, true, false, S.K);
    P[i].iw3 = roots(set, i, true, true, S.K);
    if (P[i].w3 == nullptr || P[i].iw3 == nullptr) return false;
    P[i].om3 = P[i].w3[1L << S.K];
    P[i].iom3 = P[i].iw3[1L << S.K];
  }
  return true;
}

// The words a[0 .. na - 1] modulo q, zeros above, as a source of passes:
// a = a2 2^52 + a1 2^26 + a0 (a2 < 2^11, a1, a0 < 2^26) and
// a0 + a1 (2^26 mod q) + a2 (2^52 mod q), the residues centred (below q/2):
// every product below 2^50 and the sum below 2^51, exact, then reduced to
// |x| <= q/2 + 1 (the reduced source fp.hpp's half butterflies want).
// Centred (p odd), a word above (p - 1) / 2 stands for a - p.
template <bool Centred>
struct Words25 {
  const u64* a;
  long na;
  Ar<VB> A;
  VB::T c26, c52, pq;
  u64 half;
  Words25(const u64* a_, long na_, u64 q, u64 p)
      : a(a_),
        na(na_),
        A(static_cast<double>(q)),
        c26(VB::set1(centred25((u64{1} << 26) % q, q))),
        c52(VB::set1(centred25((u64{1} << 52) % q, q))),
        pq(VB::set1(centred25(p % q, q))),
        half((p - 1) / 2) {}
  [[gnu::always_inline]] VB::T value(const u64* w) const {
    const VB::U v = VB::loadu(w);
    const VB::U magic = VB::U{0x4330000000000000ULL, 0x4330000000000000ULL};  // 2^52
    const VB::U mask = VB::U{(1ULL << 26) - 1, (1ULL << 26) - 1};
    const VB::T m = VB::bits(magic);
    const VB::T a0 = VB::bits((v & mask) | magic) - m;
    const VB::T a1 = VB::bits(((v >> 26) & mask) | magic) - m;
    const VB::T a2 = VB::bits((v >> 52) | magic) - m;
    VB::T x = a0 + a1 * c26 + a2 * c52;
    if constexpr (Centred) x = x - VB::above(w, half, pq);
    return A.red(x);
  }
  bool zero_from(long i) const { return i >= na; }
  [[gnu::always_inline]] VB::T get(long i) const {
    if (i + VB::L <= na) return value(a + i);
    if (i >= na) return VB::set1(0.0);
    u64 t[VB::L] = {};
    for (long j = i; j < na; ++j) t[j - i] = a[j];
    return value(t);
  }
};

// The constants of the primes, computed once: 1/N mod q_i for every
// transform length, and those of the mixed radix: h[i][l] = q_0 .. q_{l-1}
// mod q_i (l < i) and inv[i] = 1 / (q_0 .. q_{i-1}) mod q_i, centred.
struct Constants25 {
  double ninv[kPrimes][2][kTop + 1];
  double h[kPrimes][kPrimes];
  double inv[kPrimes];
  explicit Constants25(const u64* kQ) {
    for (int i = 0; i < kPrimes; ++i) {
      const u64 q = kQ[i];
      const field::Mod Q = field::mod_prepare(q);
      const u64 half = (q + 1) / 2, third = field::inv(3, Q);
      u64 t = 1;
      for (int k = 0; k <= kTop; ++k) {
        ninv[i][0][k] = centred25(t, q);
        ninv[i][1][k] = centred25(t * third % q, q);
        t = t * half % q;
      }
      u64 P = 1;
      for (int l = 0; l < i; ++l) {
        h[i][l] = centred25(P, q);
        P = P * (kQ[l] % q) % q;
      }
      inv[i] = centred25(field::inv(P, Q), q);
    }
  }
};

const Constants25& constants25(int set) {
  static const Constants25 K[2] = {Constants25(kSetQ[0]), Constants25(kSetQ[1])};
  return K[set];
}

// c[0 .. len - 1] from the inverse transforms r[0 .. k - 1] (each ending on a
// reducing pass, |y| <= q/2 + 1), kChunk coefficients at a time through
// buffers in the first-level cache: the digits x_i in vectors of doubles,
// prime by prime (each prime's loop has no chain from one vector to the next),
// each from the exact sum of the digits below it times constants, one
// reduction and one product (Garner's 15 products in a chain took 1.05 of the
// time of a product at 4096, 1.04 at 2^16), then the digits in
// pairs z_h = x_{2h} + x_{2h+1} q_{2h} (below 2^50, exact) as words, then each
// coefficient from its pairs in words. Centred, each residue first gets
// (Q_k - 1) / 2 mod q_i = (q_i - 1) / 2, and (Q_k - 1) / 2 mod p comes off.
template <int k, bool Centred>
void recombine25(u64* c, long len, const double* const* r, int set, field::Mod M) {
  constexpr int kPairs = (k + 1) / 2;
  const Constants25& K = constants25(set);
  const u64* kQ = kSetQ[set];
  const Ar<VB> A[kPrimes] = {Ar<VB>(kQ[0]), Ar<VB>(kQ[1]), Ar<VB>(kQ[2]),
                             Ar<VB>(kQ[3]), Ar<VB>(kQ[4]), Ar<VB>(kQ[5])};
  // C[h] = (q_0 .. q_{2h-1} mod p) 2^s; C[kPairs] the centring term (p minus
  // (Q_k - 1) / 2 mod p) 2^s. The sum of at most four terms below
  // 2^50 p 2^s each stays below 2^52 p 2^s < 2^116, its high word below
  // p 2^s, as the normalised remainder wants.
  const unsigned sh = static_cast<unsigned>(M.R.shift);
  u64 C[kPairs + 1];
  u64 Qp = 1 % M.p;
  for (int i = 0; i < k; ++i) {
    if (i % 2 == 0) C[i / 2] = Qp << sh;
    Qp = field::mul(Qp, kQ[i] % M.p, M);
  }
  C[kPairs] = 0;
  if constexpr (Centred) {  // p odd
    const u64 h = field::mul(field::sub(Qp, 1, M), (M.p + 1) / 2, M);
    C[kPairs] = field::neg(h, M) << sh;
  }
  alignas(64) double x[k][kChunk];
  alignas(64) double z[kPairs][kChunk];
  for (long b = 0; b < len; b += kChunk) {
    const long m = len - b < kChunk ? len - b : kChunk;
#pragma GCC unroll 6
    for (int i = 0; i < k; ++i) {
      const VB::T d = VB::set1(static_cast<double>((kQ[i] - 1) / 2));
      const VB::T v = VB::set1(K.inv[i]);
      VB::T hv[kPrimes];
      for (int l = 0; l < i; ++l) hv[l] = VB::set1(K.h[i][l]);
      for (long j = 0; j < m; j += VB::L) {
        auto y = VB::load(r[i] + b + j);
        if constexpr (Centred) y = y + d;  // |y| < q + 1
        if (i == 0) {
          if (Centred) y = A[0].red(y);
          VB::store(x[0] + j, VB::add_if_negative(y, A[0].p));
          continue;
        }
        // x_i = (y - (x_0 + x_1 q_0 + .. + x_{i-1} q_0 .. q_{i-2})) inv[i] mod q_i:
        // the sum of at most five products below 2^25 q_i / 2 < 2^49 is
        // exact, below 2^51.4 with y; one reduction (|r| <= q_i / 2 + 1),
        // then the product by inv[i].
        auto t = VB::load(x[0] + j);
#pragma GCC unroll 6
        for (int l = 1; l < i; ++l) t = t + VB::load(x[l] + j) * hv[l];
        y = A[i].mul(A[i].red(y - t), v);
        VB::store(x[i] + j, VB::add_if_negative(y, A[i].p));
      }
    }
    for (int h = 0; h < kPairs; ++h) {
      const VB::T q = VB::set1(static_cast<double>(kQ[2 * h]));
      for (long j = 0; j < m; j += VB::L) {
        auto t = VB::load(x[2 * h] + j);
        if (2 * h + 1 < k) t = t + VB::load(x[2 * h + 1] + j) * q;
        VB::store_word(z[h] + j, t);
      }
    }
    for (long j = 0; j < m; ++j) {
      u128 t = C[kPairs];
#pragma GCC unroll 3
      for (int h = 0; h < kPairs; ++h) {
        u64 v;
        std::memcpy(&v, z[h] + j, 8);
        t += static_cast<u128>(v) * C[h];
      }
      c[b + j] =
          field::detail::rem_normalised(static_cast<u64>(t >> 64), static_cast<u64>(t), M.R) >> sh;
    }
  }
}

template <bool Centred>
void recombine25_k(u64* c, long len, const double* const* r, int k, int set, field::Mod M) {
  switch (k) {
    case 1:
      return recombine25<1, Centred>(c, len, r, set, M);
    case 2:
      return recombine25<2, Centred>(c, len, r, set, M);
    case 3:
      return recombine25<3, Centred>(c, len, r, set, M);
    case 4:
      return recombine25<4, Centred>(c, len, r, set, M);
    case 5:
      return recombine25<5, Centred>(c, len, r, set, M);
    default:
      return recombine25<6, Centred>(c, len, r, set, M);
  }
}

template <bool Centred>
bool product25_in(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                  field::Mod M, bool square, int k) {
  const Shape S = shape_for(na + nb - 1);
  const int set = set_of(S);
  const Constants25& K = constants25(set);
  const u64* kQ = kSetQ[set];
  const long N = S.n();
  Plan P[kPrimes];
  if (!plans25(P, S, k)) return false;
  const int count = k + (square ? 0 : 1);
  // The recombination reads whole vectors, up to L - 1 doubles past an array:
  // the next one's, or L zeros past the last.
  const Lease l =
      lease_block((static_cast<std::size_t>(N) * static_cast<std::size_t>(count) + VB::L) * 8);
  if (l.p == nullptr) return false;
  double* x[kPrimes + 1] = {};
  for (int i = 0; i < count; ++i) x[i] = static_cast<double*>(l.p) + i * N;
  VB::store(x[count - 1] + N, VB::set1(0.0));
  double* y = x[k];
  for (int i = 0; i < k; ++i) {
    const double s = K.ninv[i][S.three][S.K];
    const Words25<Centred> wa(a, na, kQ[i], M.p), wb(b, nb, kQ[i], M.p);
    if (square)
      conv<kSqr>(x[i], x[i], S, P[i], s, wa, wa);
    else
      conv<kMul>(x[i], y, S, P[i], s, wa, wb);
  }
  const double* r[kPrimes];
  for (int i = 0; i < k; ++i) r[i] = x[i] + lo;
  recombine25_k<Centred>(c, nc, r, k, set, M);
  return_block(l);
  return true;
}

// The inverse transform alone, in place, as conv ends (kFuseLast is false on
// two lanes: the last levels, then the passes above from the leaf up, with
// the same schedule of skipped reductions), for inputs |x| <= q/2 + 1.4.
void inverse_pow2(double* x, int K, const Plan& P, int after) {
  const long len = 1L << K;
  if (K > kLeafLog) {
    for (long i = 0; i < len; i += len >> 2) inverse_pow2(x + i, K - 2, P, after + 1);
    if (reducing(after + 1))
      inv4<VB, true>(x, len, K, P.iw, P.q);
    else
      inv4<VB, false>(x, len, K, P.iw, P.q);
    return;
  }
  inv_last(x, len, P);
  inv_upper(x, K, P, after);
}

void inverse25(double* x, Shape S, const Plan& P) {
  if (!S.three) return inverse_pow2(x, S.K, P, 0);
  const long M = 1L << S.K;
  for (int i = 0; i < 3; ++i) inverse_pow2(x + i * M, S.K, P, 0);
  inv3(x, M, P.iw3, P.iw3h, P.iom3, P.q);
}

// Products longer than the longest transforms, in pieces: a and b cut into
// pieces of m coefficients (ra and rb of them), each transformed at a shape S
// of length at least 2m - 1; for each g, the pointwise sum of the products of
// pieces i + j = g, transformed back, is the part of a b from g m on, with no
// wrap; the parts overlap by m - 1 and are added modulo each prime. Every
// coefficient so formed is the sum of some of the terms of a coefficient of
// a b, and the whole is that coefficient: the primes that hold a b (Form)
// hold each. The transforms cost (2 (ra + rb) - 1) N log2 N and the pointwise
// products ra rb N; S is the cheapest of the shapes 2^j and 3 2^(j - 1) for
// j <= kTop.
struct Pieces {
  Shape S;
  long m, ra, rb;
};

Pieces pieces_for(long na, long nb, bool square) {
  Pieces best{Shape{0, false}, 0, 0, 0};
  double cost = 0;
  for (int j = 8; j <= kTop; ++j)
    for (const bool three : {false, true}) {
      const Shape S = three ? Shape{j - 1, true} : Shape{j, false};
      const long N = S.n(), m = (N + 1) / 2;
      const long ra = (na + m - 1) / m, rb = (nb + m - 1) / m;
      const double fwd = static_cast<double>(square ? ra : ra + rb);
      const double c = (fwd + static_cast<double>(ra + rb - 1)) * static_cast<double>(N) *
                           std::log2(static_cast<double>(N)) +
                       2.0 * static_cast<double>(ra * rb) * static_cast<double>(N);
      if (best.m == 0 || c < cost) {
        best = Pieces{S, m, ra, rb};
        cost = c;
      }
    }
  return best;
}

// x[0 .. N - 1] := the forward transform of the words a[0 .. n - 1], zeros above.
template <bool Centred>
void forward_words(double* x, const u64* a, long n, Shape S, const Plan& P, u64 q, u64 p) {
  const Words25<Centred> w(a, n, q, p);
  const long N = S.n();
  for (long t = 0; t < N; t += VB::L) VB::store(x + t, w.get(t));
  forward(x, S, P);
}

template <bool Centred>
bool split25_in(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                field::Mod M, bool square, int k) {
  const long len = na + nb - 1;
  const Pieces Pc = pieces_for(na, nb, square);
  const Shape S = Pc.S;
  const int set = set_of(S);
  const Constants25& K = constants25(set);
  const u64* kQ = kSetQ[set];
  const long N = S.n(), m = Pc.m, ra = Pc.ra, rb = Pc.rb, groups = ra + rb - 1;
  const long stored = square ? ra : ra + rb;
  Plan P[kPrimes];
  if (!plans25(P, S, k)) return false;
  // k results of len (and L doubles past the last, which the recombination
  // may read), the transforms of the pieces, and those of the groups.
  const std::size_t total = static_cast<std::size_t>(k) * static_cast<std::size_t>(len) + VB::L +
                            static_cast<std::size_t>(stored + groups) * static_cast<std::size_t>(N);
  const Lease l = lease_block(total * 8);
  if (l.p == nullptr) return false;
  double* out = static_cast<double*>(l.p);
  double* fa = out + static_cast<std::size_t>(k) * static_cast<std::size_t>(len) + VB::L;
  double* fb = square ? fa : fa + ra * N;
  double* g = fa + stored * N;
  VB::store(out + k * len, VB::set1(0.0));
  constexpr long kBlock = 256;  // the pieces' values of a block stay in cache
  for (int i = 0; i < k; ++i) {
    const double qd = static_cast<double>(kQ[i]);
    const Ar<VB> A(qd);
    const VB::T s = VB::set1(K.ninv[i][S.three][S.K]);
    for (long r = 0; r < ra; ++r)
      forward_words<Centred>(fa + r * N, a + r * m, na - r * m < m ? na - r * m : m, S, P[i], kQ[i],
                             M.p);
    if (!square)
      for (long r = 0; r < rb; ++r)
        forward_words<Centred>(fb + r * N, b + r * m, nb - r * m < m ? nb - r * m : m, S, P[i],
                               kQ[i], M.p);
    for (long t0 = 0; t0 < N; t0 += kBlock)
      for (long gr = 0; gr < groups; ++gr) {
        const long i0 = gr < rb ? 0 : gr - rb + 1, i1 = gr < ra ? gr : ra - 1;
        for (long t = t0; t < t0 + kBlock && t < N; t += VB::L) {
          // Each product below q/2 + 1.4, their sum reduced before the
          // scaling: |x| <= q/2 + 1.4 for the inverse.
          VB::T acc = VB::set1(0.0);
          for (long r = i0; r <= i1; ++r)
            acc = acc + A.mul(VB::load(fa + r * N + t), VB::load(fb + (gr - r) * N + t));  // K 6.25
          VB::store(g + gr * N + t, A.mul(A.red(acc), s));
        }
      }
    double* o = out + i * len;
    for (long gr = 0; gr < groups; ++gr) {
      double* x = g + gr * N;
      inverse25(x, S, P[i]);
      // The part from gr m: at most 2m - 1 coefficients; the first m - 1 of
      // them overlap the part before.
      const long from = gr * m, n = len - from < 2 * m - 1 ? len - from : 2 * m - 1;
      const long overlap = gr == 0 ? 0 : (m - 1 < n ? m - 1 : n);
      long t = 0;
      for (; t + VB::L <= overlap; t += VB::L)
        VB::store(o + from + t, A.red(VB::load(o + from + t) + VB::load(x + t)));
      for (; t < overlap; ++t) {
        const double v = o[from + t] + x[t];
        o[from + t] = v - std::nearbyint(v / qd) * qd;
      }
      std::memcpy(o + from + overlap, x + overlap, static_cast<std::size_t>(n - overlap) * 8);
    }
  }
  const double* r[kPrimes];
  for (int i = 0; i < k; ++i) r[i] = out + i * len + lo;
  recombine25_k<Centred>(c, nc, r, k, set, M);
  return_block(l);
  return true;
}

// Pre: exact_fits(na, nb, M.p).
bool product25(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb, field::Mod M,
               bool square) {
  const Form F = exact_form(na < nb ? na : nb, M.p);
  if (!exact_shape(shape_for(na + nb - 1)))
    return F.centred ? split25_in<true>(c, lo, nc, a, na, b, nb, M, square, F.k)
                     : split25_in<false>(c, lo, nc, a, na, b, nb, M, square, F.k);
  return F.centred ? product25_in<true>(c, lo, nc, a, na, b, nb, M, square, F.k)
                   : product25_in<false>(c, lo, nc, a, na, b, nb, M, square, F.k);
}
