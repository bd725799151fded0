// The large operations beside FLINT 2.9 (bench/fast_a.hpp), with NTL's zz_pX
// timed on the same shapes at the largest prime its single-precision zz_p
// takes (a reference column: a different prime, so not checked equal; NTL has
// no Taylor shift or Vandermonde solve). bench/flint3/fast_a.cpp runs the same
// table beside FLINT 3.
//
//   taskset -c <core> build/bench/bench_fast_a [--ops ...] [--min N] [--max N]
#include "fast_a.hpp"

#include <NTL/lzz_pX.h>
#include <flint/ulong_extras.h>

namespace {

long ntl_prime() {
  ulong c = (1UL << NTL_SP_NBITS) - 1;
  while (!n_is_prime(c)) c -= 2;
  return static_cast<long>(c);
}

NTL::zz_pX ntl_random(std::mt19937_64& g, long n) {
  NTL::zz_pX f;
  for (long i = 0; i < n; ++i) NTL::SetCoeff(f, i, static_cast<long>(g() % NTL::zz_p::modulus()));
  NTL::SetCoeff(f, n - 1, 1);
  return f;
}

// Median of a few rounds of at least a millisecond each.
double ntl_time(const std::string& op, long n) {
  NTL::zz_p::init(ntl_prime());
  std::mt19937_64 g(9000 + static_cast<fast_a::u64>(n));
  fast_a::Timer t;
  NTL::zz_pX a = ntl_random(g, 2 * n), b = ntl_random(g, n + 1), f = ntl_random(g, n), q, r;
  NTL::vec_zz_p x, y;
  x.SetLength(n);
  for (long i = 0; i < n; ++i) x[i] = static_cast<long>(g() % NTL::zz_p::modulus());
  if (op == "divrem") {
    t.f = [&] { NTL::DivRem(q, r, a, b); };
  } else if (op == "multieval") {
    t.f = [&] { NTL::eval(y, f, x); };
  } else if (op == "lambda") {
    t.f = [&] { NTL::BuildFromRoots(q, x); };
  } else {
    return -1;
  }
  t.calibrate();
  std::vector<double> v;
  for (int k = 0; k < 5; ++k) v.push_back(t.round());
  std::sort(v.begin(), v.end());
  return v[2];
}

}  // namespace

int main(int argc, char** argv) {
  fast_a::third_peer() = ntl_time;
  fast_a::third_name() = "ntl";
  return fast_a::main_with(argc, argv, "flint2.9");
}
