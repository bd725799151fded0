// The extended GCD of dense polynomials over Z/p (poly/gcdext.cpp).
//
// Defaults: p prime < 2^63; coefficients in [0, p); degrees trimmed.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// g = s A + t B with g monic, the contract of polgcdext64s for dA, dB >= 0:
// the half-GCD (poly/hgcd.hpp) from gcdext_half_min() on, else (or without its
// heap block) the classical sequence in place in A and B, with the cofactors
// in W (2 (max(dA, dB) + 1) words). S or T null: that cofactor is not formed.
void gcdext(u64* A, u64* B, int dA, int dB, u64* G, u64* S, u64* T, int* dG, int* dS, int* dT,
            u64* W, field::Mod M);

// The classical sequence alone, with the same values.
void gcdext_classical(u64* A, u64* B, int dA, int dB, u64* G, u64* S, u64* T, int* dG, int* dS,
                      int* dT, u64* W, field::Mod M);

}  // namespace gcd6::poly
