// GCD, extended GCD and powers modulo a polynomial against FLINT and NTL, on the
// same fixed-seed inputs: two random polynomials of length n for the GCDs; base
// x + r, exponent (p - 1)/2 and a random monic modulus of degree n for the powers.
// Ours and FLINT run at p = 2^63 - 25; NTL stops below 2^60 and runs at its
// largest single-precision prime (the "ntl" rows say which). Our GCDs overwrite
// their inputs, so their timings include copying the two inputs in.
#include <NTL/lzz_pX.h>
#include <NTL/lzz_pXFactoring.h>
#include <benchmark/benchmark.h>
#include <flint/nmod_poly.h>
#include <flint/ulong_extras.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "common.hpp"
#include "gcd6.h"

namespace {

using namespace gcd6::bench;

std::vector<long> random_poly(std::mt19937_64& g, int len, ulong p, bool monic) {
  std::vector<long> a(static_cast<std::size_t>(len));
  for (auto& c : a) c = static_cast<long>(g() % p);
  if (a.back() == 0 || monic) a.back() = 1;
  return a;
}

void to_flint(nmod_poly_t f, const std::vector<long>& a) {
  nmod_poly_fit_length(f, static_cast<slong>(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i) f->coeffs[i] = static_cast<mp_limb_t>(a[i]);
  f->length = static_cast<slong>(a.size());
  _nmod_poly_normalise(f);
}

NTL::zz_pX to_ntl(const std::vector<long>& a) {
  NTL::zz_pX f;
  for (std::size_t i = 0; i < a.size(); ++i)
    NTL::SetCoeff(f, static_cast<long>(i),
                  static_cast<long>(static_cast<ulong>(a[i]) % ntl_prime()));
  return f;
}

struct Pair {
  std::vector<long> a, b;
};

Pair inputs(int len, ulong p) {
  std::mt19937_64 g(1000 + static_cast<unsigned>(len));
  return {random_poly(g, len, p, false), random_poly(g, len, p, false)};
}

// A result that differs from the peer's stops the run (the rows time what they check).
void check(bool ok, const char* what, int len) {
  if (!agree(what, len, true, ok)) std::exit(1);
}

// ---- gcd -------------------------------------------------------------------

void gcd_ours(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  const Pair in = inputs(len, kP);
  std::vector<long> A(in.a.size()), B(in.b.size());
  int d = 0;
  for (auto _ : st) {
    std::copy(in.a.begin(), in.a.end(), A.begin());
    std::copy(in.b.begin(), in.b.end(), B.begin());
    d = polgcd64s(A.data(), B.data(), len - 1, len - 1, static_cast<long>(kP));
    benchmark::DoNotOptimize(A.data());
  }
  nmod_poly_t fa, fb, fg;
  nmod_poly_init(fa, kP), nmod_poly_init(fb, kP), nmod_poly_init(fg, kP);
  to_flint(fa, in.a), to_flint(fb, in.b);
  nmod_poly_gcd(fg, fa, fb);
  bool ok = nmod_poly_degree(fg) == d;
  for (int i = 0; ok && i <= d; ++i) ok = fg->coeffs[i] == static_cast<ulong>(A[i]);
  check(ok, "gcd", len);
  nmod_poly_clear(fa), nmod_poly_clear(fb), nmod_poly_clear(fg);
  st.SetItemsProcessed(st.iterations() * len);
}

void gcd_flint(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  const Pair in = inputs(len, kP);
  nmod_poly_t fa, fb, fg;
  nmod_poly_init(fa, kP), nmod_poly_init(fb, kP), nmod_poly_init(fg, kP);
  to_flint(fa, in.a), to_flint(fb, in.b);
  for (auto _ : st) {
    nmod_poly_gcd(fg, fa, fb);
    benchmark::DoNotOptimize(fg->coeffs);
  }
  nmod_poly_clear(fa), nmod_poly_clear(fb), nmod_poly_clear(fg);
  st.SetItemsProcessed(st.iterations() * len);
}

void gcd_ntl(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  NTL::zz_p::init(static_cast<long>(ntl_prime()));
  const Pair in = inputs(len, ntl_prime());
  const NTL::zz_pX a = to_ntl(in.a), b = to_ntl(in.b);
  NTL::zz_pX g;
  for (auto _ : st) {
    NTL::GCD(g, a, b);
    benchmark::DoNotOptimize(g.rep.elts());
  }
  st.SetItemsProcessed(st.iterations() * len);
  st.SetLabel("p = " + std::to_string(ntl_prime()));
}

// ---- xgcd ------------------------------------------------------------------

void xgcd_ours(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  const Pair in = inputs(len, kP);
  std::vector<long> A(in.a.size()), B(in.b.size()), G(len), S(len), T(len), W(2 * len);
  int dG = 0, dS = 0, dT = 0;
  for (auto _ : st) {
    std::copy(in.a.begin(), in.a.end(), A.begin());
    std::copy(in.b.begin(), in.b.end(), B.begin());
    polgcdext64s(A.data(), B.data(), len - 1, len - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT,
                 W.data(), static_cast<long>(kP));
    benchmark::DoNotOptimize(G.data());
  }
  nmod_poly_t fa, fb, fg, fs, ft;
  nmod_poly_init(fa, kP), nmod_poly_init(fb, kP), nmod_poly_init(fg, kP);
  nmod_poly_init(fs, kP), nmod_poly_init(ft, kP);
  to_flint(fa, in.a), to_flint(fb, in.b);
  nmod_poly_xgcd(fg, fs, ft, fa, fb);
  bool ok = nmod_poly_degree(fg) == dG && nmod_poly_degree(fs) == dS && nmod_poly_degree(ft) == dT;
  for (int i = 0; ok && i <= dS; ++i) ok = fs->coeffs[i] == static_cast<ulong>(S[i]);
  for (int i = 0; ok && i <= dT; ++i) ok = ft->coeffs[i] == static_cast<ulong>(T[i]);
  check(ok, "xgcd", len);
  nmod_poly_clear(fa), nmod_poly_clear(fb), nmod_poly_clear(fg);
  nmod_poly_clear(fs), nmod_poly_clear(ft);
  st.SetItemsProcessed(st.iterations() * len);
}

void xgcd_flint(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  const Pair in = inputs(len, kP);
  nmod_poly_t fa, fb, fg, fs, ft;
  nmod_poly_init(fa, kP), nmod_poly_init(fb, kP), nmod_poly_init(fg, kP);
  nmod_poly_init(fs, kP), nmod_poly_init(ft, kP);
  to_flint(fa, in.a), to_flint(fb, in.b);
  for (auto _ : st) {
    nmod_poly_xgcd(fg, fs, ft, fa, fb);
    benchmark::DoNotOptimize(fg->coeffs);
  }
  nmod_poly_clear(fa), nmod_poly_clear(fb), nmod_poly_clear(fg);
  nmod_poly_clear(fs), nmod_poly_clear(ft);
  st.SetItemsProcessed(st.iterations() * len);
}

void xgcd_ntl(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  NTL::zz_p::init(static_cast<long>(ntl_prime()));
  const Pair in = inputs(len, ntl_prime());
  const NTL::zz_pX a = to_ntl(in.a), b = to_ntl(in.b);
  NTL::zz_pX g, s, t;
  for (auto _ : st) {
    NTL::XGCD(g, s, t, a, b);
    benchmark::DoNotOptimize(g.rep.elts());
  }
  st.SetItemsProcessed(st.iterations() * len);
  st.SetLabel("p = " + std::to_string(ntl_prime()));
}

// ---- powmod ----------------------------------------------------------------

struct PowInput {
  std::vector<long> f;  // monic, degree len
  long r;
};

PowInput pow_input(int len, ulong p) {
  std::mt19937_64 g(2000 + static_cast<unsigned>(len));
  PowInput in;
  in.f = random_poly(g, len + 1, p, true);
  in.r = static_cast<long>(g() % p);
  return in;
}

void powmod_ours(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  const PowInput in = pow_input(len, kP);
  const long e = static_cast<long>((kP - 1) / 2);
  std::vector<long> R(len), W(2 * len - 1);
  int d = 0;
  for (auto _ : st) {
    long A[2] = {in.r, 1};
    d = polpowmod64s(A, e, in.f.data(), 1, len, R.data(), W.data(), static_cast<long>(kP));
    benchmark::DoNotOptimize(R.data());
  }
  nmod_poly_t fa, ff, fr;
  nmod_poly_init(fa, kP), nmod_poly_init(ff, kP), nmod_poly_init(fr, kP);
  to_flint(fa, {in.r, 1}), to_flint(ff, in.f);
  nmod_poly_powmod_ui_binexp(fr, fa, static_cast<ulong>(e), ff);
  bool ok = nmod_poly_degree(fr) == d;
  for (int i = 0; ok && i <= d; ++i) ok = fr->coeffs[i] == static_cast<ulong>(R[i]);
  check(ok, "powmod", len);
  nmod_poly_clear(fa), nmod_poly_clear(ff), nmod_poly_clear(fr);
  st.SetItemsProcessed(st.iterations() * len);
}

void powmod_flint(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  const PowInput in = pow_input(len, kP);
  nmod_poly_t fa, ff, fr;
  nmod_poly_init(fa, kP), nmod_poly_init(ff, kP), nmod_poly_init(fr, kP);
  to_flint(fa, {in.r, 1}), to_flint(ff, in.f);
  for (auto _ : st) {
    nmod_poly_powmod_ui_binexp(fr, fa, (kP - 1) / 2, ff);
    benchmark::DoNotOptimize(fr->coeffs);
  }
  nmod_poly_clear(fa), nmod_poly_clear(ff), nmod_poly_clear(fr);
  st.SetItemsProcessed(st.iterations() * len);
}

// The variant with a precomputed inverse of the reversed modulus (its divisions
// go through Newton iteration and fast multiplication).
void powmod_flint_preinv(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  const PowInput in = pow_input(len, kP);
  nmod_poly_t fa, ff, fr, finv;
  nmod_poly_init(fa, kP), nmod_poly_init(ff, kP), nmod_poly_init(fr, kP), nmod_poly_init(finv, kP);
  to_flint(fa, {in.r, 1}), to_flint(ff, in.f);
  for (auto _ : st) {
    nmod_poly_reverse(finv, ff, len + 1);
    nmod_poly_inv_series(finv, finv, len + 1);
    nmod_poly_powmod_ui_binexp_preinv(fr, fa, (kP - 1) / 2, ff, finv);
    benchmark::DoNotOptimize(fr->coeffs);
  }
  nmod_poly_clear(fa), nmod_poly_clear(ff), nmod_poly_clear(fr), nmod_poly_clear(finv);
  st.SetItemsProcessed(st.iterations() * len);
}

void powmod_ntl(benchmark::State& st) {
  const int len = static_cast<int>(st.range(0));
  NTL::zz_p::init(static_cast<long>(ntl_prime()));
  const PowInput in = pow_input(len, ntl_prime());
  const NTL::zz_pX f = to_ntl(in.f);
  NTL::zz_pX a, x;
  NTL::SetCoeff(a, 0, in.r % static_cast<long>(ntl_prime()));
  NTL::SetCoeff(a, 1, 1);
  const long e = static_cast<long>((ntl_prime() - 1) / 2);
  for (auto _ : st) {
    const NTL::zz_pXModulus F(f);
    NTL::PowerMod(x, a, e, F);
    benchmark::DoNotOptimize(x.rep.elts());
  }
  st.SetItemsProcessed(st.iterations() * len);
  st.SetLabel("p = " + std::to_string(ntl_prime()));
}

}  // namespace

// Registered length by length, ours beside the peers, so that drifts of a shared
// machine hit all of them alike.
int main(int argc, char** argv) {
  struct Entry {
    const char* name;
    void (*fn)(benchmark::State&);
  };
  const Entry groups[][4] = {
      {{"gcd/ours", gcd_ours}, {"gcd/flint", gcd_flint}, {"gcd/ntl", gcd_ntl}, {nullptr, nullptr}},
      {{"xgcd/ours", xgcd_ours},
       {"xgcd/flint", xgcd_flint},
       {"xgcd/ntl", xgcd_ntl},
       {nullptr, nullptr}},
      {{"powmod/ours", powmod_ours},
       {"powmod/flint", powmod_flint},
       {"powmod/flint_preinv", powmod_flint_preinv},
       {"powmod/ntl", powmod_ntl}},
  };
  return bench_main(argc, argv, nullptr, [&groups] {
    for (const auto& g : groups)
      for (int n = 8; n <= 2048; n *= 2)
        for (const Entry& e : g)
          if (e.name) benchmark::RegisterBenchmark(e.name, e.fn)->Arg(n);
  });
}
