// Most of the roots of a polynomial at once, for primes p = q 2^v + 1 with an
// odd q small beside the degree (interp/graeffe.cpp): the tangent Graeffe transform.
//
// r Graeffe steps G(x^2) = g(x) g(-x) on g = f(x + eps) (eps^2 = 0) give
// A + eps B whose roots are (m - eps)^N = m^N - eps N m^(N-1), N = 2^r; r is
// chosen so that every m^N lies in the subgroup of order s = q 2^k, where A is
// evaluated at every point by q transforms of length 2^k. At a simple root rho
// of A the root of f is m = rho A'(rho) / B(rho) (the factor N cancels with the
// one the steps leave out of B). The roots whose powers m^N collide are not
// found; with s about kGraeffeSpread times the degree they are a few per cent.
//
// Defaults: p prime < 2^63; coefficients in [0, p).
#pragma once

#include "field/mod.hpp"

namespace gcd6::interp {

// Writes into out distinct roots of f (degree d, f[d] != 0, f[0] != 0) and
// returns their number n, 0 <= n <= d: simple roots of f, n = d when f is a
// product of distinct linear factors whose powers do not collide. Returns 0
// when p is not of the form above (q <= kGraeffeSpread d, q 2^v >= 4 d) or
// when memory cannot be had. Room: out holds d words. Memory: its own, about
// 12 d + 3 s words in one heap block, freed before return.
int graeffe_roots(const u64* f, int d, u64* out, field::Mod M);

// Whether graeffe_roots applies to degree d modulo p.
bool graeffe_applies(int d, field::Mod M);

}  // namespace gcd6::interp
