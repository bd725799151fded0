// The GCDs, the powering, Berlekamp-Massey and the roots beside one FLINT
// (whichever nmod_poly.h is on the include path: 2.9 in bench/fast_b.cpp, 3 in
// bench/flint3/fast_b.cpp) and, in the FLINT 2.9 build, NTL, at sizes
// 8 .. 65536:
//
//   gcd      polgcd64s            | nmod_poly_gcd, GCD           (A of degree n, B of n - 1)
//   xgcd     polgcdext64s         | nmod_poly_xgcd, XGCD
//   powmod   polpowmod64s         | a Taylor shift by -a, nmod_poly_powmod_x_ui_preinv and the
//            ((x + a)^((p-1)/2)     shift back (FLINT's fastest route); NTL's PowerMod
//             mod f, deg f = n)
//   binexp   the same             | nmod_poly_powmod_ui_binexp_preinv
//   powgen   A^((p-1)/2) mod f    | nmod_poly_powmod_ui_binexp_preinv, PowerMod (deg A = n - 1)
//   bm       BerlekampMassey64s   | nmod_berlekamp_massey, MinPolySeq (2n values of n powers)
//   roots    polroots64s          | nmod_poly_roots, FindRoots (n distinct roots)
//
// Each row: the median of interleaved repetitions (ours, then the peer's, on the
// same inputs), the results checked equal. FLINT runs at p = 2^63 - 25; NTL
// stops below 2^60 and runs, with ours beside it, at the largest prime below
// 2^60. Run pinned: taskset -c 7.
#pragma once

#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#ifdef GCD6_FAST_B_NTL
#include <NTL/lzz_pX.h>
#include <NTL/lzz_pXFactoring.h>
#endif

#include "gcd6.h"

namespace fast_b {

using u64 = std::uint64_t;
constexpr u64 kP63 = 9223372036854775783ULL;  // 2^63 - 25
constexpr u64 kP60 = 1152921504606846883ULL;  // the largest prime below 2^60

u64 P = kP63;      // the prime of the rows being run
bool ntl = false;  // the peer: NTL, or FLINT

using Clock = std::chrono::steady_clock;

u64 rng_state = 0x9e3779b97f4a7c15ULL;
u64 next_word() {
  u64 z = (rng_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
u64 rand_mod() { return next_word() % P; }

std::vector<long> rand_poly(int d) {
  std::vector<long> a(d + 1);
  for (auto& x : a) x = static_cast<long>(rand_mod());
  if (a[d] == 0) a[d] = 1;
  return a;
}

void to_flint(nmod_poly_t f, const std::vector<long>& a) {
  nmod_poly_zero(f);
  for (std::size_t i = 0; i < a.size(); ++i) nmod_poly_set_coeff_ui(f, i, static_cast<ulong>(a[i]));
}

bool same(const nmod_poly_t f, const long* a, int d) {
  if (nmod_poly_degree(f) != d) return false;
  for (int i = 0; i <= d; ++i)
    if (f->coeffs[i] != static_cast<ulong>(a[i])) return false;
  return true;
}

#ifdef GCD6_FAST_B_NTL
NTL::zz_pX to_ntl(const std::vector<long>& a) {
  NTL::zz_pX f;
  for (std::size_t i = 0; i < a.size(); ++i) NTL::SetCoeff(f, static_cast<long>(i), a[i]);
  return f;
}

bool same(const NTL::zz_pX& f, const long* a, int d) {
  if (NTL::deg(f) != d) return false;
  for (int i = 0; i <= d; ++i)
    if (NTL::rep(NTL::coeff(f, i)) != a[i]) return false;
  return true;
}
#define GCD6_NTL(...) __VA_ARGS__
#else
#define GCD6_NTL(...)
#endif

double seconds(const std::function<void()>& fn) {
  const auto t0 = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

const char* peer_name = "flint";

// Medians of interleaved runs of ours and the peer's; the repetitions shrink with the size.
void row(const char* op, int n, const std::function<void()>& ours,
         const std::function<void()>& theirs, const std::function<bool()>& check) {
  std::vector<double> a, b;
  double spent = 0;
  for (int r = 0; r < 41 && (r < 3 || spent < 1.0); ++r) {
    const double x = seconds(ours), y = seconds(theirs);
    a.push_back(x);
    b.push_back(y);
    spent += x + y;
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  const double ma = a[a.size() / 2], mb = b[b.size() / 2];
  std::printf("%-7s %6d  %-9s %12.1f  %12.1f  %6.2f  %s\n", op, n, ntl ? "ntl" : peer_name,
              ma * 1e6, mb * 1e6, ma / mb, check() ? "equal" : "DIFFER");
  std::fflush(stdout);
}

void bench_gcd(int n) {
  const auto a = rand_poly(n), b = rand_poly(n - 1);
  std::vector<long> A, B, G(n + 1), S(n + 1), T(n + 1), W(2 * n + 2);
  int d = -1, dG = -1, dS = -1, dT = -1;
  auto ours_gcd = [&] {
    A = a;
    B = b;
    d = polgcd64s(A.data(), B.data(), n, n - 1, static_cast<long>(P));
  };
  auto ours_xgcd = [&] {
    A = a;
    B = b;
    polgcdext64s(A.data(), B.data(), n, n - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT,
                 W.data(), static_cast<long>(P));
  };
  if (ntl) {
    GCD6_NTL({
      const NTL::zz_pX na = to_ntl(a), nb = to_ntl(b);
      NTL::zz_pX g, s, t;
      row(
          "gcd", n, ours_gcd, [&] { NTL::GCD(g, na, nb); }, [&] { return same(g, A.data(), d); });
      row(
          "xgcd", n, ours_xgcd, [&] { NTL::XGCD(g, s, t, na, nb); },
          [&] { return same(g, G.data(), dG) && same(s, S.data(), dS) && same(t, T.data(), dT); });
    })
    return;
  }
  nmod_poly_t fa, fb, fg, fs, ft;
  for (auto* x : {fa, fb, fg, fs, ft}) nmod_poly_init(x, P);
  to_flint(fa, a);
  to_flint(fb, b);
  row(
      "gcd", n, ours_gcd, [&] { nmod_poly_gcd(fg, fa, fb); },
      [&] { return same(fg, A.data(), d); });
  row(
      "xgcd", n, ours_xgcd, [&] { nmod_poly_xgcd(fg, fs, ft, fa, fb); },
      [&] { return same(fg, G.data(), dG) && same(fs, S.data(), dS) && same(ft, T.data(), dT); });
  for (auto* x : {fa, fb, fg, fs, ft}) nmod_poly_clear(x);
}

void bench_powmod(int n) {
  auto f = rand_poly(n);
  f[n] = 1;
  const u64 a = rand_mod(), e = (P - 1) / 2;
  const std::vector<long> base = {static_cast<long>(a), 1}, gen = rand_poly(n - 1);
  std::vector<long> R(n + 1), W(2 * n + 1);
  int d = -1;
  auto ours = [&](const std::vector<long>& x) {
    return [&, x] {
      std::vector<long> A = x;
      d = polpowmod64s(A.data(), static_cast<long>(e), f.data(), static_cast<int>(x.size()) - 1, n,
                       R.data(), W.data(), static_cast<long>(P));
    };
  };
  if (ntl) {
    GCD6_NTL({
      const NTL::zz_pXModulus F(to_ntl(f));
      const NTL::zz_pX nb = to_ntl(base), ng = to_ntl(gen);
      NTL::zz_pX r;
      const NTL::ZZ E = NTL::conv<NTL::ZZ>(static_cast<long>(e));
      row(
          "powmod", n, ours(base), [&] { NTL::PowerMod(r, nb, E, F); },
          [&] { return same(r, R.data(), d); });
      row(
          "powgen", n, ours(gen), [&] { NTL::PowerMod(r, ng, E, F); },
          [&] { return same(r, R.data(), d); });
    })
    return;
  }
  nmod_poly_t ff, finv, g, ginv, r, h, fb;
  for (auto* x : {ff, finv, g, ginv, r, h, fb}) nmod_poly_init(x, P);
  to_flint(ff, f);
  to_flint(fb, base);
  nmod_poly_reverse(finv, ff, n + 1);
  nmod_poly_inv_series(finv, finv, n + 1);
  row(
      "powmod", n, ours(base),
      [&] {
        nmod_poly_taylor_shift(g, ff, P - a);  // g(x) = f(x - a)
        nmod_poly_reverse(ginv, g, n + 1);
        nmod_poly_inv_series(ginv, ginv, n + 1);
        nmod_poly_powmod_x_ui_preinv(r, e, g, ginv);
        nmod_poly_taylor_shift(h, r, a);  // h(x) = r(x + a)
      },
      [&] { return same(h, R.data(), d); });
  row(
      "binexp", n, ours(base), [&] { nmod_poly_powmod_ui_binexp_preinv(r, fb, e, ff, finv); },
      [&] { return same(r, R.data(), d); });
  to_flint(fb, gen);
  row(
      "powgen", n, ours(gen), [&] { nmod_poly_powmod_ui_binexp_preinv(r, fb, e, ff, finv); },
      [&] { return same(r, R.data(), d); });
  for (auto* x : {ff, finv, g, ginv, r, h, fb}) nmod_poly_clear(x);
}

// n distinct nonzero values.
std::vector<u64> distinct_roots(int n) {
  std::vector<u64> m;
  while (static_cast<int>(m.size()) < n) {
    const u64 x = rand_mod();
    if (x != 0) m.push_back(x);
  }
  std::sort(m.begin(), m.end());
  m.erase(std::unique(m.begin(), m.end()), m.end());
  return m;
}

void bench_bm(int n) {
  const auto m = distinct_roots(n);
  const int t = static_cast<int>(m.size());
  std::vector<long> a(2 * t, 0);
  const recip_t R = recip1(P);
  for (int i = 0; i < t; ++i) {
    u64 pw = 1 + rand_mod() % (P - 1);
    for (int j = 0; j < 2 * t; ++j) {
      a[j] = static_cast<long>((static_cast<u64>(a[j]) + pw) % P);
      pw = mulrec64(pw, m[i], R);
    }
  }
  std::vector<long> L(t + 1), work(6 * t + 3);
  int d = -1;
  auto ours = [&] { d = BerlekampMassey64s(a.data(), 2 * t, L.data(), work.data(), P); };
  if (ntl) {
    GCD6_NTL({
      NTL::vec_zz_p s;
      s.SetLength(2 * t);
      for (int j = 0; j < 2 * t; ++j) s[j] = a[j];
      NTL::zz_pX h;
      row(
          "bm", t, ours, [&] { NTL::MinPolySeq(h, s, t); },
          [&] {
            // NTL's minimal polynomial (monic) is Lambda.
            return same(h, L.data(), d);
          });
    })
    return;
  }
  std::vector<ulong> pts(a.begin(), a.end());
  nmod_berlekamp_massey_t B;
  nmod_berlekamp_massey_init(B, P);
  row(
      "bm", t, ours,
      [&] {
        nmod_berlekamp_massey_start_over(B);
        nmod_berlekamp_massey_add_points(B, pts.data(), 2 * t);
        nmod_berlekamp_massey_reduce(B);
      },
      [&] {
        // FLINT's V made monic is Lambda.
        const nmod_poly_struct* V = nmod_berlekamp_massey_V_poly(B);
        if (nmod_poly_degree(V) != d) return false;
        nmod_poly_t r;
        nmod_poly_init(r, P);
        nmod_poly_make_monic(r, V);
        const bool ok = same(r, L.data(), d);
        nmod_poly_clear(r);
        return ok;
      });
  nmod_berlekamp_massey_clear(B);
}

void bench_roots(int n) {
  const auto m = distinct_roots(n);
  const int t = static_cast<int>(m.size());
  nmod_poly_t f;
  nmod_poly_init(f, P);
  nmod_poly_product_roots_nmod_vec(f, reinterpret_cast<const ulong*>(m.data()), t);
  std::vector<long> fc(t + 1), F, roots(t), work(3 * t + 2);
  for (int i = 0; i <= t; ++i) fc[i] = static_cast<long>(nmod_poly_get_coeff_ui(f, i));
  int k = -1;
  auto ours = [&] {
    F = fc;
    k = polroots64s(F.data(), t, roots.data(), work.data(), P);
  };
  std::vector<u64> theirs;
  auto check = [&] {
    std::vector<u64> a(roots.begin(), roots.begin() + (k > 0 ? k : 0)), b = theirs;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return k == t && a == b;
  };
  if (ntl) {
    GCD6_NTL({
      const NTL::zz_pX nf = to_ntl(fc);
      NTL::vec_zz_p r;
      row(
          "roots", t, ours, [&] { NTL::FindRoots(r, nf); },
          [&] {
            theirs.clear();
            for (long i = 0; i < r.length(); ++i)
              theirs.push_back(static_cast<u64>(NTL::rep(r[i])));
            return check();
          });
    })
    nmod_poly_clear(f);
    return;
  }
  nmod_poly_factor_t fac;
  nmod_poly_factor_init(fac);
  row(
      "roots", t, ours, [&] { nmod_poly_roots(fac, f, 0); },
      [&] {
        theirs.clear();
        for (slong i = 0; i < fac->num; ++i) theirs.push_back((P - fac->p[i].coeffs[0]) % P);
        return check();
      });
  nmod_poly_factor_clear(fac);
  nmod_poly_clear(f);
}

inline int main_with(int argc, char** argv, const char* label) {
  peer_name = label;
  int lo = 8, hi = 65536;
  std::string ops = "gcd,powmod,bm,roots";
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help") {
      std::printf(
          "usage: %s [--ops gcd,powmod,bm,roots] [--min N] [--max N]\n"
          "  ours beside %s%s at sizes N = min, 2 min, ... <= max (8 .. 65536)\n",
          argv[0], label, GCD6_NTL(true) + 0 ? " and NTL" : "");
      return 0;
    }
    if (i + 1 < argc && a == "--ops") {
      ops = argv[++i];
    } else if (i + 1 < argc && (a == "--min" || a == "--max")) {
      (a == "--min" ? lo : hi) = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "%s: unknown argument %s (see --help)\n", argv[0], argv[i]);
      return 2;
    }
  }
  if (lo < 8 || hi < lo) {
    std::fprintf(stderr, "%s: sizes must satisfy 8 <= min <= max\n", argv[0]);
    return 2;
  }
  std::printf("op        size  peer         ours us       peer us   ratio\n");
  const bool with_ntl = GCD6_NTL(true) + 0;
  for (int n = lo; n <= hi; n *= 2)
    for (int pass = 0; pass < (with_ntl ? 2 : 1); ++pass) {
      ntl = pass == 1;
      P = ntl ? kP60 : kP63;
      GCD6_NTL(NTL::zz_p::init(static_cast<long>(kP60)));
      if (ops.find("gcd") != std::string::npos) bench_gcd(n);
      if (ops.find("powmod") != std::string::npos) bench_powmod(n);
      if (ops.find("bm") != std::string::npos) bench_bm(n);
      if (ops.find("roots") != std::string::npos) bench_roots(n);
    }
  return 0;
}

}  // namespace fast_b
