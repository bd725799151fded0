// The GCDs, the powering, Berlekamp-Massey and the roots beside FLINT 3, at
// sizes 8 .. 65536 (or the largest size given as the first argument).
//
//   gcd      polgcd64s            | nmod_poly_gcd                      (A of degree n, B of n - 1)
//   xgcd     polgcdext64s         | nmod_poly_xgcd
//   powmod   polpowmod64s         | a Taylor shift by -a, nmod_poly_powmod_x_ui_preinv and the
//            ((x + a)^((p-1)/2)     shift back (FLINT's fastest route)
//             mod f, deg f = n)
//   binexp   the same             | nmod_poly_powmod_ui_binexp_preinv
//   powgen   A^((p-1)/2) mod f    | nmod_poly_powmod_ui_binexp_preinv (deg A = n - 1)
//   bm       BerlekampMassey64s   | nmod_berlekamp_massey (2n values of a sum of n powers)
//   roots    polroots64s          | nmod_poly_roots (n distinct roots)
//
// Each row: the median of interleaved repetitions (ours, then FLINT's, on the same
// inputs), the results checked equal, p = 2^63 - 25. Run pinned: taskset -c 7.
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

#include "gcd6.h"

namespace {

using u64 = std::uint64_t;
constexpr u64 kP = 9223372036854775783ULL;

using Clock = std::chrono::steady_clock;

u64 rng_state = 0x9e3779b97f4a7c15ULL;
u64 next_word() {
  u64 z = (rng_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
u64 rand_mod() { return next_word() % kP; }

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

double seconds(const std::function<void()>& fn) {
  const auto t0 = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Medians of interleaved runs of ours and theirs; the repetitions shrink with the size.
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
  std::printf("%-7s %6d  %12.1f  %12.1f  %6.2f  %s\n", op, n, ma * 1e6, mb * 1e6, ma / mb,
              check() ? "equal" : "DIFFER");
  std::fflush(stdout);
}

void bench_gcd(int n) {
  const auto a = rand_poly(n), b = rand_poly(n - 1);
  std::vector<long> A, B, G(n + 1), S(n + 1), T(n + 1), W(2 * n + 2);
  int d = -1, dG = -1, dS = -1, dT = -1;
  nmod_poly_t fa, fb, fg, fs, ft;
  nmod_poly_init(fa, kP);
  nmod_poly_init(fb, kP);
  nmod_poly_init(fg, kP);
  nmod_poly_init(fs, kP);
  nmod_poly_init(ft, kP);
  to_flint(fa, a);
  to_flint(fb, b);
  row("gcd", n,
      [&] {
        A = a;
        B = b;
        d = polgcd64s(A.data(), B.data(), n, n - 1, static_cast<long>(kP));
      },
      [&] { nmod_poly_gcd(fg, fa, fb); }, [&] { return same(fg, A.data(), d); });
  row("xgcd", n,
      [&] {
        A = a;
        B = b;
        polgcdext64s(A.data(), B.data(), n, n - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT,
                     W.data(), static_cast<long>(kP));
      },
      [&] { nmod_poly_xgcd(fg, fs, ft, fa, fb); },
      [&] { return same(fg, G.data(), dG) && same(fs, S.data(), dS) && same(ft, T.data(), dT); });
  nmod_poly_clear(fa);
  nmod_poly_clear(fb);
  nmod_poly_clear(fg);
  nmod_poly_clear(fs);
  nmod_poly_clear(ft);
}

void bench_powmod(int n) {
  auto f = rand_poly(n);
  f[n] = 1;
  const u64 a = rand_mod(), e = (kP - 1) / 2;
  std::vector<long> base = {static_cast<long>(a), 1}, R(n + 1), W(2 * n + 1);
  int d = -1;
  nmod_poly_t ff, finv, g, ginv, r, h, fb;
  for (auto* x : {ff, finv, g, ginv, r, h, fb}) nmod_poly_init(x, kP);
  to_flint(ff, f);
  to_flint(fb, base);
  nmod_poly_reverse(finv, ff, n + 1);
  nmod_poly_inv_series(finv, finv, n + 1);
  row("powmod", n,
      [&] {
        std::vector<long> A = base;
        d = polpowmod64s(A.data(), static_cast<long>(e), f.data(), 1, n, R.data(), W.data(),
                         static_cast<long>(kP));
      },
      [&] {
        nmod_poly_taylor_shift(g, ff, kP - a);  // g(x) = f(x - a)
        nmod_poly_reverse(ginv, g, n + 1);
        nmod_poly_inv_series(ginv, ginv, n + 1);
        nmod_poly_powmod_x_ui_preinv(r, e, g, ginv);
        nmod_poly_taylor_shift(h, r, a);  // h(x) = r(x + a)
      },
      [&] { return same(h, R.data(), d); });
  row("binexp", n,
      [&] {
        std::vector<long> A = base;
        d = polpowmod64s(A.data(), static_cast<long>(e), f.data(), 1, n, R.data(), W.data(),
                         static_cast<long>(kP));
      },
      [&] { nmod_poly_powmod_ui_binexp_preinv(r, fb, e, ff, finv); },
      [&] { return same(r, R.data(), d); });
  // A base of full degree: the sliding windows.
  const auto gen = rand_poly(n - 1);
  to_flint(fb, gen);
  row("powgen", n,
      [&] {
        std::vector<long> A = gen;
        d = polpowmod64s(A.data(), static_cast<long>(e), f.data(), n - 1, n, R.data(), W.data(),
                         static_cast<long>(kP));
      },
      [&] { nmod_poly_powmod_ui_binexp_preinv(r, fb, e, ff, finv); },
      [&] { return same(r, R.data(), d); });
  for (auto* x : {ff, finv, g, ginv, r, h, fb}) nmod_poly_clear(x);
}

// n distinct nonzero roots, the 2n values of a sum of their powers.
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
  const recip_t R = recip1(kP);
  for (int i = 0; i < t; ++i) {
    const u64 c = 1 + rand_mod() % (kP - 1);
    u64 pw = c;
    for (int j = 0; j < 2 * t; ++j) {
      a[j] = static_cast<long>((static_cast<u64>(a[j]) + pw) % kP);
      pw = mulrec64(pw, m[i], R);
    }
  }
  std::vector<long> L(t + 1), work(6 * t + 3);
  std::vector<ulong> pts(a.begin(), a.end());
  int d = -1;
  nmod_berlekamp_massey_t B;
  nmod_berlekamp_massey_init(B, kP);
  row("bm", t, [&] { d = BerlekampMassey64s(a.data(), 2 * t, L.data(), work.data(), kP); },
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
        nmod_poly_init(r, kP);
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
  nmod_poly_init(f, kP);
  nmod_poly_product_roots_nmod_vec(f, reinterpret_cast<const ulong*>(m.data()), t);
  std::vector<long> fc(t + 1), F, roots(t), work(3 * t + 2);
  for (int i = 0; i <= t; ++i) fc[i] = static_cast<long>(nmod_poly_get_coeff_ui(f, i));
  int k = -1;
  nmod_poly_factor_t fac;
  nmod_poly_factor_init(fac);
  row("roots", t,
      [&] {
        F = fc;
        k = polroots64s(F.data(), t, roots.data(), work.data(), kP);
      },
      [&] { nmod_poly_roots(fac, f, 0); },
      [&] {
        if (k != t || fac->num != t) return false;
        std::vector<u64> a(roots.begin(), roots.end()), b;
        for (int i = 0; i < fac->num; ++i) b.push_back(kP - fac->p[i].coeffs[0]);
        for (auto& x : b) x %= kP;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
      });
  nmod_poly_factor_clear(fac);
  nmod_poly_clear(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    std::printf("usage: bench_flint3_fast_b [max size [ops]]  (ops: any of gcd,powmod,bm,roots)\n");
    return 0;
  }
  const int top = argc > 1 ? std::atoi(argv[1]) : 65536;
  const std::string ops = argc > 2 ? argv[2] : "gcd,powmod,bm,roots";
  if (top < 8) {
    std::fprintf(stderr, "max size must be at least 8\n");
    return 2;
  }
  std::printf("op        size      ours us     flint3 us   ratio\n");
  for (int n = 8; n <= top; n *= 2) {
    if (ops.find("gcd") != std::string::npos) bench_gcd(n);
    if (ops.find("powmod") != std::string::npos) bench_powmod(n);
    if (ops.find("bm") != std::string::npos) bench_bm(n);
    if (ops.find("roots") != std::string::npos) bench_roots(n);
  }
  return 0;
}
