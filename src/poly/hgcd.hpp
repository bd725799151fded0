// The half-GCD: the Euclidean remainder sequence of two polynomials advanced
// in O(M(n) log n) by recursion on their top halves, for the GCD, the extended
// GCD and Berlekamp-Massey above their crossovers (poly/tuning.hpp).
//
// Every function here follows the remainder sequence of its inputs exactly, up
// to one nonzero constant per remainder (the degree-one steps are scaled, as in
// the classical GCD, and need no inverse); results that are made monic at the
// end are therefore those of the plain sequence of monic quotients.
//
// Defaults: p prime < 2^63; coefficients in [0, p); degrees trimmed; inputs
// only read; outputs disjoint from the inputs unless a function says otherwise.
// Scratch: one heap block of about 22 words per degree of the larger input
// (28 for the extended GCD, 20 for the cofactor), from a bound proven in
// hgcd.cpp, freed before return. When it cannot be had, or when a division
// does not lower the degree (only for inputs outside the contract: p not
// prime), the function returns false, and the caller runs its classical
// method instead (which writes every output).
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// The words the half-GCD's recursion takes at most for a first input of
// degree n: 20 n + 40 bit_width(n) + 16 (the bound of hgcd.cpp).
inline long hgcd_scratch_words(long n) {
  long bits = 0;
  while ((n >> bits) != 0) ++bits;
  return 20 * n + 40 * bits + 16;
}

// The monic gcd of A and B into g[0 .. returned degree] through *dg.
// Pre: dA, dB >= 0. Room: g holds max(dA, dB) + 1 words. Alias: g may be A.
bool gcd_half(const u64* A, int dA, const u64* B, int dB, u64* g, int* dg, field::Mod M);

// polgcdext64s's g, s and t (s A + t B = g, g monic, the cofactors of the
// remainder sequence); S or T null: that cofactor is not computed and its
// degree not written. Pre: dA, dB >= 0. Room: G, S, T hold max(dA, dB) + 1
// words.
bool gcdext_half(const u64* A, int dA, const u64* B, int dB, u64* G, u64* S, u64* T, int* dG,
                 int* dS, int* dT, field::Mod M);

// The cofactor t of b at the first remainder of degree below ceil(da / 2) in
// the sequence of a and b: r = s a + t b, up to one constant factor. What
// Berlekamp-Massey returns (made monic) for a = x^n and b the reversed
// sequence. Pre: da > db >= ceil(da / 2). Room: t holds da / 2 + 1 words.
bool hgcd_cofactor(const u64* a, int da, const u64* b, int db, u64* t, int* dt, field::Mod M);

}  // namespace gcd6::poly
