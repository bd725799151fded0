// Fuzz target: the dense-polynomial entry points, Berlekamp-Massey and the
// vector kernels of the evaluation sequences against FLINT. The input picks the prime (every
// size from 2 to just below 2^63), the operation, the degrees (0 to 2^16:
// mostly small, often one below, at or above a crossover of the library or a
// transform length, now and then large), the shape of the coefficients
// (random, all p - 1, runs of zeros, sparse, leading coefficient p - 1) from a
// seed it gives, and the aliasing each function permits. Arrays are sized
// exactly to their room so that the sanitizer sees any write past it; every
// result must equal FLINT's. The code path (portable, AVX2, AVX-512) is the
// process's: scripts/fuzz.sh runs this target once per path (GCD6_CPU).
#include <flint/nmod_poly.h>
#include <flint/nmod_vec.h>
#include <flint/ulong_extras.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gcd6.h"
#include "interp/tuning.hpp"
#include "ntt/ntt.hpp"
#include "ntt/tuning.hpp"
#include "poly/tuning.hpp"

namespace {

using u64 = std::uint64_t;
namespace ntt = gcd6::ntt;
namespace poly = gcd6::poly;
using Vec = std::vector<long>;

constexpr u64 kPrimes[] = {2,
                           3,
                           5,
                           7,
                           17,
                           257,
                           65537,
                           1000003,
                           4294967291ULL,
                           4294967311ULL,
                           1099511627791ULL,
                           2305843009213693951ULL,
                           4611686018427387847ULL,
                           9223372036854775783ULL,
                           9223372036854775643ULL,
                           3221225473ULL,
                           4179340454199820289ULL};

// Traps instead of using assert, so the checks stay active when NDEBUG is defined.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Gen {
  FuzzedDataProvider& in;
  u64 p;
  u64 s;

  u64 next() {  // xorshift64*
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ULL;
  }
  // A choice in [lo, hi]: from the input while it lasts, then from the seed,
  // so that short inputs reach every operation and size as well.
  template <class T>
  T pick(T lo, T hi) {
    if (in.remaining_bytes() > 0) return in.ConsumeIntegralInRange<T>(lo, hi);
    return static_cast<T>(lo + static_cast<T>(next() % (static_cast<u64>(hi - lo) + 1)));
  }
  bool flip() { return in.remaining_bytes() > 0 ? in.ConsumeBool() : next() % 2 == 1; }
  // A degree up to cap: a degree or a length (degree + 1) one below, at or
  // one above a crossover in a quarter of the cases, up to 2^16 in one of
  // sixteen.
  int degree(int cap) {
    const int mode = pick<int>(0, 15);
    int d;
    if (mode < 4)
      d = pick<int>(0, 8);
    else if (mode < 7)
      d = pick<int>(0, 200);
    else if (mode < 11)
      d = pick<int>(0, 3000);
    else if (mode < 15)
      d = edge() - 2 + pick<int>(0, 3);
    else
      d = pick<int>(0, 1 << 16);
    return std::clamp(d, 0, cap);
  }
  // A length where a method or a transform shape changes, on any CPU path.
  int edge() {
    static const long kEdges[] = {
        ntt::kMulMinAvx512,         ntt::kSqrMinAvx512,           ntt::kMulMinAvx2,
        ntt::kSqrMinAvx2,           ntt::kMulMinPortable,         ntt::kSqrMinPortable,
        poly::kKaratsubaMulMin,     poly::kKaratsubaSqrMin,       poly::kPolMulKaratsubaMin,
        poly::kPolSqrKaratsubaMin,  poly::kPowModInverseMin,      poly::kInverseNewtonMin,
        poly::kDivNewtonMinDivisor, poly::kDivNewtonMinQuotient,  poly::kDivNewtonMinNtt,
        poly::kInverseNewtonMinNtt, poly::kMultiEvalTreeMinNtt,   poly::kMultiEvalTreeMin,
        poly::kMullowTransformMin,  poly::kMulmidDirectMax,       poly::kTranslateConvMin,
        poly::kTranslateDivideMin,  poly::kHalfGcdBase,           poly::kGcdHalfMin,
        poly::kGcdExtHalfMin,       poly::kGcdHalfMinAvx2,        poly::kGcdExtHalfMinAvx2,
        poly::kGcdHalfMinPortable,  poly::kGcdExtHalfMinPortable, 2 * poly::kHalfGcdBase,
        4 * poly::kHalfGcdBase};
    constexpr int kNamed = static_cast<int>(std::size(kEdges));
    // ... and the transform lengths 2^j and 3 * 2^j, j = 6 .. 14.
    const int i = pick<int>(0, kNamed + 17);
    if (i < kNamed) return static_cast<int>(kEdges[i]);
    const int j = 6 + (i - kNamed) / 2;
    return (i - kNamed) % 2 ? 3 << j : 1 << j;
  }
  // A normalised polynomial of degree d: leading coefficient nonzero.
  Vec poly(int d) {
    Vec a(static_cast<std::size_t>(d + 1));
    const int shape = pick<int>(0, 5);
    for (int i = 0; i <= d; ++i) {
      const u64 r = next();
      u64 c;
      switch (shape) {
        case 0:
          c = p - 1;
          break;
        case 1:
          c = r % 4 == 0 ? r % p : 0;
          break;  // sparse
        case 2:
          c = (i / 16) % 2 == 0 ? 0 : r % p;
          break;  // runs of zeros
        case 3:
          c = r % 2 ? p - 1 - (r >> 1) % 2 : r % 2;
          break;  // p - 1, p - 2, 0
        default:
          c = r % p;
      }
      a[static_cast<std::size_t>(i)] = static_cast<long>(c);
    }
    if (flip() || a[static_cast<std::size_t>(d)] == 0)
      a[static_cast<std::size_t>(d)] = static_cast<long>(p - 1);
    if (a[static_cast<std::size_t>(d)] == 0) a[static_cast<std::size_t>(d)] = 1;
    return a;
  }
};

struct Fp {
  nmod_poly_t f;
  explicit Fp(u64 p) { nmod_poly_init(f, p); }
  Fp(const Vec& a, int d, u64 p) : Fp(p) {
    for (int i = d; i >= 0; --i)
      nmod_poly_set_coeff_ui(f, i, static_cast<ulong>(a[static_cast<std::size_t>(i)]));
  }
  ~Fp() { nmod_poly_clear(f); }
  Fp(const Fp&) = delete;
  Fp& operator=(const Fp&) = delete;
  // True when c[0..d] (d the degree returned by the library) is f.
  bool equals(const long* c, int d) const {
    if (d != static_cast<int>(nmod_poly_degree(f))) return false;
    for (int i = 0; i <= d; ++i)
      if (static_cast<ulong>(c[i]) != nmod_poly_get_coeff_ui(f, i)) return false;
    return true;
  }
};

}  // namespace

// The code path in use, for the log (scripts/fuzz.sh checks it against GCD6_CPU).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::fprintf(stderr, "fuzz_poly: transform path %s\n", gcd6::ntt::path_name());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const u64 p = kPrimes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPrimes) - 1)];
  Gen g{in, p, in.ConsumeIntegral<u64>() | 1};
  const long P = static_cast<long>(p);
  const int op = g.pick<int>(0, 12);
  int da = g.degree(1 << 16);
  int db = g.degree(1 << 16);
  Vec a = g.poly(da), b = g.poly(db);
  if (op == 4 && g.flip()) {
    // For the gcds, either a common factor of degree up to 2^14 (a and b
    // times c), or a remainder sequence with large drops: from the pair (a,
    // b) (made deg a > deg b) up through up to 8 quotients q of any degree,
    // (a, b) := (q a + b, a).
    const bool chain = g.flip();
    const int dc = g.degree(1 << 14);
    const Vec c = g.poly(dc);
    const Fp fc(c, dc, p), f1(a, da, p), f2(b, db, p);
    Fp u(p), v(p);
    if (chain) {
      if (da > db) {
        nmod_poly_set(u.f, f1.f);
        nmod_poly_set(v.f, f2.f);
      } else {
        nmod_poly_set(u.f, f2.f);
        nmod_poly_set(v.f, f1.f);
      }
      if (da == db) nmod_poly_shift_left(u.f, u.f, 1);
      for (int steps = g.pick<int>(0, 8); steps > 0 && nmod_poly_degree(u.f) < (1 << 16); --steps) {
        const int dq = g.degree(1 << 15);
        const Vec q = g.poly(dq);
        const Fp fq(q, dq, p);
        Fp w(p);
        nmod_poly_mul(w.f, fq.f, u.f);
        nmod_poly_add(w.f, w.f, v.f);
        nmod_poly_swap(v.f, u.f);
        nmod_poly_swap(u.f, w.f);
      }
      if (g.flip()) nmod_poly_swap(u.f, v.f);  // either order of the inputs
    } else {
      nmod_poly_mul(u.f, f1.f, fc.f);
      nmod_poly_mul(v.f, f2.f, fc.f);
    }
    da = static_cast<int>(nmod_poly_degree(u.f));
    db = static_cast<int>(nmod_poly_degree(v.f));
    a.assign(static_cast<std::size_t>(da + 1), 0);
    b.assign(static_cast<std::size_t>(db + 1), 0);
    for (int i = 0; i <= da; ++i)
      a[static_cast<std::size_t>(i)] = static_cast<long>(nmod_poly_get_coeff_ui(u.f, i));
    for (int i = 0; i <= db; ++i)
      b[static_cast<std::size_t>(i)] = static_cast<long>(nmod_poly_get_coeff_ui(v.f, i));
  }
  const Fp fa(a, da, p), fb(b, db, p);
  const int alias = g.pick<int>(0, 3);
  switch (op) {
    case 0: {  // add and sub: c separate, or the array of a or of b
      for (int sub = 0; sub < 2; ++sub) {
        Fp want(p);
        if (sub)
          nmod_poly_sub(want.f, fa.f, fb.f);
        else
          nmod_poly_add(want.f, fa.f, fb.f);
        const std::size_t n = static_cast<std::size_t>(std::max(da, db) + 1);
        Vec c(n), A = a, B = b;
        long* out = c.data();
        if (alias == 1 && da >= db) out = A.data();
        if (alias == 2 && db >= da) out = B.data();
        const int d = sub ? polsub64s(A.data(), B.data(), out, da, db, P)
                          : poladd64s(A.data(), B.data(), out, da, db, P);
        check(want.equals(out, d));
      }
      break;
    }
    case 1: {  // mul: c separate, c = a, c = b, a = b = c
      Vec A = a, B = b;
      if (alias == 3) {
        Fp want(p);
        nmod_poly_mul(want.f, fa.f, fa.f);
        A.resize(static_cast<std::size_t>(2 * da + 1));
        check(want.equals(A.data(), polmul64s(A.data(), A.data(), A.data(), da, da, P)));
        break;
      }
      Fp want(p);
      nmod_poly_mul(want.f, fa.f, fb.f);
      const std::size_t n = static_cast<std::size_t>(da + db + 1);
      Vec c(n);
      long* out = c.data();
      if (alias == 1) {
        A.resize(n);
        out = A.data();
      } else if (alias == 2) {
        B.resize(n);
        out = B.data();
      }
      const int d = polmul64s(A.data(), B.data(), out, da, db, P);
      check(want.equals(out, d));
      if (alias == 0) check(A == a && B == b);
      break;
    }
    case 2: {  // sqr: separate or in place
      Fp want(p);
      nmod_poly_mul(want.f, fa.f, fa.f);
      Vec A = a, c(static_cast<std::size_t>(2 * da + 1));
      long* out = c.data();
      if (alias & 1) {
        A.resize(c.size());
        out = A.data();
      }
      check(want.equals(out, polsqr64s(A.data(), out, da, P)));
      break;
    }
    case 3: {  // div: remainder below, quotient above
      Fp q(p), r(p);
      nmod_poly_divrem(q.f, r.f, fa.f, fb.f);
      Vec A = a;
      const int dr = poldiv64s(A.data(), b.data(), da, db, P);
      check(r.equals(A.data(), dr));
      if (da >= db)
        check(q.equals(A.data() + db, da - db));
      else
        check(A == a);
      break;
    }
    case 4: {  // gcd and the extended gcd, with or without cofactors
      Fp gw(p), sw(p), tw(p);
      nmod_poly_xgcd(gw.f, sw.f, tw.f, fa.f, fb.f);
      Vec A = a, B = b;
      A.resize(static_cast<std::size_t>(std::max(da, db) + 2));
      B.resize(A.size());
      const int dg = polgcd64s(A.data(), B.data(), da, db, P);
      check(gw.equals(A.data(), dg));
      const std::size_t n = static_cast<std::size_t>(std::max(da, db) + 1);
      A = a;
      B = b;
      A.resize(n + 1);
      B.resize(n + 1);
      Vec G(n), S(n), T(n), W(2 * n);
      const bool ws = alias != 1, wt = alias != 2;
      int dG = -2, dS = -2, dT = -2;
      polgcdext64s(A.data(), B.data(), da, db, G.data(), ws ? S.data() : nullptr,
                   wt ? T.data() : nullptr, &dG, &dS, &dT, W.data(), P);
      check(gw.equals(G.data(), dG));
      // Cofactors: s*a + t*b = g, checked by FLINT's arithmetic.
      if (ws && wt) {
        Fp fs(S, dS, p), ft(T, dT, p), sum(p), t2(p);
        nmod_poly_mul(sum.f, fs.f, fa.f);
        nmod_poly_mul(t2.f, ft.f, fb.f);
        nmod_poly_add(sum.f, sum.f, t2.f);
        check(nmod_poly_equal(sum.f, gw.f));
        check(dS < static_cast<int>(n) && dT < static_cast<int>(n));
        check(dS < 0 || S[static_cast<std::size_t>(dS)] != 0);
        check(dT < 0 || T[static_cast<std::size_t>(dT)] != 0);
      } else if (ws) {
        check(dT == -2);
      } else if (wt) {
        check(dS == -2);
      }
      break;
    }
    case 5: {  // powmod with a modulus of degree up to 2101
      const int dm = 1 + g.degree(2100);
      Vec M = g.poly(dm);
      const Fp fm(M, dm, p);
      const long n = g.flip() ? g.pick<long>(0, 70) : g.pick<long>(0, LONG_MAX);
      Vec A = a;
      if (da > 3 * dm + 5) A.resize(static_cast<std::size_t>(std::min(da, 3 * dm + 5) + 1));
      const int dA = static_cast<int>(A.size()) - 1;
      if (A[static_cast<std::size_t>(dA)] == 0) A[static_cast<std::size_t>(dA)] = 1;
      const Fp fA(A, dA, p);
      Fp want(p), base(p);
      nmod_poly_rem(base.f, fA.f, fm.f);
      nmod_poly_powmod_ui_binexp(want.f, base.f, static_cast<ulong>(n), fm.f);
      Vec R(static_cast<std::size_t>(dm)), W(static_cast<std::size_t>(2 * dm - 1));
      const Vec M0 = M;
      const int d = polpowmod64s(A.data(), n, M.data(), dA, dm, R.data(), W.data(), P);
      check(want.equals(R.data(), d));
      check(M == M0);
      break;
    }
    case 6: {  // eval and multieval: few points (Horner), or enough for the trees
      const int n = g.flip() ? g.pick<int>(0, 64) : g.degree(2100);
      Vec X(static_cast<std::size_t>(n)), Y(static_cast<std::size_t>(n));
      const bool tiny = g.flip();
      for (auto& x : X) x = static_cast<long>(tiny && g.next() % 2 ? g.next() % 3 : g.next() % p);
      polmultieval64s(a.data(), da, X.data(), Y.data(), n, P);
      std::vector<ulong> xs(X.begin(), X.end()), want(xs.size());
      nmod_poly_evaluate_nmod_vec(want.data(), fa.f, xs.data(), xs.size());
      for (int i = 0; i < n; ++i) {
        const ulong w = want[static_cast<std::size_t>(i)];
        check(static_cast<ulong>(Y[static_cast<std::size_t>(i)]) == w);
        if (i < 64)
          check(static_cast<ulong>(poleval64s(a.data(), da, X[static_cast<std::size_t>(i)], P)) ==
                w);
      }
      break;
    }
    case 9: {  // the evaluation sequences' vector kernels: evalinit, evalnext, evaladd
      nmod_t mod;
      nmod_init(&mod, p);
      const int n = g.flip() ? g.pick<int>(0, 40) : g.degree(5000);
      const u64 alpha = g.flip() ? g.next() % p : g.next() % 3 % p;
      const int ebits = g.pick<int>(0, 63);
      Vec X(static_cast<std::size_t>(n)), Y(X.size()), E(X.size());
      for (auto& e : E) {
        const u64 r = g.next();
        e = r % 8 == 0 ? -static_cast<long>(r >> 40) : static_cast<long>((r >> 1) >> (63 - ebits));
      }
      X = E;
      evalinit64s(X.data(), n, static_cast<long>(alpha), p);
      for (int i = 0; i < n; ++i) {
        const long e = E[static_cast<std::size_t>(i)];
        const ulong w =
            e <= 0 ? 1 % p : n_powmod2_ui_preinv(alpha, static_cast<ulong>(e), p, mod.ninv);
        check(static_cast<ulong>(X[static_cast<std::size_t>(i)]) == w);
      }
      // evalnext: any word in X (reduced first), Y reduced.
      const bool wild = g.flip();
      for (int i = 0; i < n; ++i) {
        if (wild) X[static_cast<std::size_t>(i)] = static_cast<long>(g.next());
        Y[static_cast<std::size_t>(i)] = static_cast<long>(g.next() % 2 ? p - 1 : g.next() % p);
      }
      const Vec X0 = X;
      evalnext64s(X.data(), Y.data(), n, p);
      for (int i = 0; i < n; ++i) {
        const ulong x =
            n_mod2_preinv(static_cast<ulong>(X0[static_cast<std::size_t>(i)]), p, mod.ninv);
        check(static_cast<ulong>(X[static_cast<std::size_t>(i)]) ==
              nmod_mul(x, static_cast<ulong>(Y[static_cast<std::size_t>(i)]), mod));
      }
      // evaladd: groups of every size (none, negative, short, long) over reduced entries.
      const int d = g.pick<int>(-1, 300);
      std::vector<int> cnt(static_cast<std::size_t>(std::max(d + 1, 0)));
      long total = 0;
      for (auto& c : cnt) {
        const u64 r = g.next();
        c = r % 7 == 0 ? -static_cast<int>(r >> 60)
                       : static_cast<int>((r >> 8) % (r % 3 ? 16 : 600));
        total += std::max(c, 0);
      }
      Vec S(static_cast<std::size_t>(total));
      for (auto& x : S) x = static_cast<long>(g.next() % 4 == 0 ? p - 1 : g.next() % p);
      Vec out(cnt.size() + 1, 777), want(cnt.size(), 0);
      long k = 0;
      for (std::size_t j = 0; j < cnt.size(); ++j)
        for (int t = 0; t < cnt[j]; ++t, ++k)
          want[j] =
              static_cast<long>(nmod_add(static_cast<ulong>(want[j]),
                                         static_cast<ulong>(S[static_cast<std::size_t>(k)]), mod));
      int dw = d;
      while (dw >= 0 && want[static_cast<std::size_t>(dw)] == 0) --dw;
      check(evaladd64s(S.data(), 0, cnt.data(), d, out.data(), p) == dw);
      check(std::equal(want.begin(), want.end(), out.begin()) && out[cnt.size()] == 777);
      break;
    }
    case 7: {  // diff, separate or in place (degree below p)
      if (static_cast<u64>(da) >= p) break;
      Fp want(p);
      nmod_poly_derivative(want.f, fa.f);
      Vec A = a, c(static_cast<std::size_t>(std::max(da, 1)));
      long* out = (alias & 1) ? A.data() : c.data();
      check(want.equals(out, poldiff64s(A.data(), da, out, P)));
      break;
    }
    case 8: {  // translate
      const long s = static_cast<long>(g.flip() ? g.next() % p : p - 1);
      Fp want(p);
      nmod_poly_taylor_shift(want.f, fa.f, static_cast<ulong>(s));
      Vec c(static_cast<std::size_t>(da + 1));
      poltranslate64s(a.data(), da, s, c.data(), P);
      check(want.equals(c.data(), da));
      break;
    }
    case 10: {  // A - (q1 x + q0) B, by divisions and by the record
      const long q1 = static_cast<long>(g.flip() ? g.next() % p : 0);
      const long q0 = static_cast<long>(g.next() % p);
      const int dB = std::min(db, da + 1);
      const Vec B(b.begin(), b.begin() + dB + 1);
      const Fp fB(B, dB, p);
      Fp q(p), want(p);
      nmod_poly_set_coeff_ui(q.f, 1, static_cast<ulong>(q1));
      nmod_poly_set_coeff_ui(q.f, 0, static_cast<ulong>(q0));
      nmod_poly_mul(want.f, q.f, fB.f);
      nmod_poly_sub(want.f, fa.f, want.f);
      for (int rec = 0; rec < 2; ++rec) {
        Vec A = a;
        A.resize(static_cast<std::size_t>(std::max(da, dB + 1) + 1), 12345);
        const int d = rec ? polsubmulP(A.data(), B.data(), q1, q0, da, dB, P, recip1(p))
                          : polsubmul(A.data(), B.data(), q1, q0, da, dB, P);
        check(want.equals(A.data(), d));
      }
      break;
    }
    case 12: {  // Berlekamp-Massey (the half-GCD's cofactor from a tuned length on)
      // A recurrence of order t from random start values, or random terms,
      // then some zeros; the result against FLINT's connection polynomial of
      // the 2m terms used, made monic.
      const int N = g.degree(1 << 14);
      const int t = static_cast<int>(std::min<long>(N / 2, 4000000L / (N + 1)));
      const int order = g.flip() ? g.pick<int>(0, t) : -1;
      Vec A(static_cast<std::size_t>(N));
      if (order < 0) {
        for (auto& x : A) x = static_cast<long>(g.next() % p);
      } else {
        const ulong pinv = n_preinvert_limb(p);
        Vec lam(static_cast<std::size_t>(order));
        for (auto& x : lam) x = static_cast<long>(g.next() % p);
        for (int j = 0; j < N; ++j) {
          if (j < order) {
            A[static_cast<std::size_t>(j)] = static_cast<long>(g.next() % p);
            continue;
          }
          ulong s = 0;
          for (int i = 0; i < order; ++i)
            s = n_addmod(
                s,
                n_mulmod2_preinv(static_cast<ulong>(lam[static_cast<std::size_t>(i)]),
                                 static_cast<ulong>(A[static_cast<std::size_t>(j - order + i)]), p,
                                 pinv),
                p);
          A[static_cast<std::size_t>(j)] = static_cast<long>(s);
        }
      }
      const int zeros = g.pick<int>(0, 3);
      for (int j = N - 1; j >= 0 && j >= N - zeros; --j) A[static_cast<std::size_t>(j)] = 0;
      Vec L(static_cast<std::size_t>(N / 2 + 1)), W(static_cast<std::size_t>(6 * (N / 2) + 3));
      const int dt = BerlekampMassey64s(A.data(), N, L.data(), W.data(), p);
      int np = N;
      while (np > 0 && A[static_cast<std::size_t>(np - 1)] == 0) --np;
      const int n = np / 2 * 2;
      if (dt < 0) {
        check(n > 0 && std::all_of(A.begin(), A.begin() + n, [](long x) { return x == 0; }));
        break;
      }
      check(L[static_cast<std::size_t>(dt)] == 1);
      if (n == 0) break;
      nmod_berlekamp_massey_t B;
      nmod_berlekamp_massey_init(B, p);
      nmod_berlekamp_massey_add_points(B, reinterpret_cast<const mp_limb_t*>(A.data()), n);
      nmod_berlekamp_massey_reduce(B);
      const nmod_poly_struct* V = nmod_berlekamp_massey_V_poly(B);
      Fp want(p);
      nmod_poly_make_monic(want.f, V);
      nmod_berlekamp_massey_clear(B);
      check(want.equals(L.data(), dt));
      break;
    }
    default: {  // scalar multiple and monic, in place
      const long s = static_cast<long>(g.next() % p);
      Fp want(p);
      nmod_poly_scalar_mul_nmod(want.f, fa.f, static_cast<ulong>(s));
      Vec A = a;
      polscamul64s(s, A.data(), da, P);
      for (int i = 0; i <= da; ++i)
        check(static_cast<ulong>(A[static_cast<std::size_t>(i)]) ==
              nmod_poly_get_coeff_ui(want.f, i));
      Fp mon(p);
      nmod_poly_make_monic(mon.f, fa.f);
      A = a;
      monic64s(A.data(), da, P);
      check(mon.equals(A.data(), da));
      break;
    }
  }
  return 0;
}
