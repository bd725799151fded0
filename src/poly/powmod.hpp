// Powers modulo a fixed polynomial (poly/powmod.cpp), and the squares and
// products by the classical fused steps that they run below the crossovers of
// PowerModulus (poly/polymod.hpp).
//
// Defaults: p prime < 2^63; coefficients in [0, p); degrees trimmed.
#pragma once

#include "poly/polymod.hpp"

namespace gcd6::poly {

// w := w^2 mod P in place, w of degree d < P.dm: the quotient above the
// remainder, as if the square were formed and then divided by poldiv64s.
// Room: w holds max(2d + 1, P.dm) words. Returns: the trimmed degree of the
// remainder (-1 for d = -1).
int square_mod(u64* w, int d, PolyMod P);

// w := a w mod P in place, a of degree da and w of degree d, both below P.dm.
// Alias: a must not overlap w. Room: w holds max(da + d + 1, P.dm) words.
// Returns: the degree of the remainder (-1 when either degree is -1).
int mul_mod(const u64* a, int da, u64* w, int d, PolyMod P);

// R = A^n mod m, the contract of polpowmod64s for n != 0 and dM >= 0 (A is
// reduced in place first when dA >= dM).
int powmod(u64* A, long n, const u64* m, int dA, int dM, u64* R, u64* W, field::Mod M);

}  // namespace gcd6::poly
