// Division with remainder in place (poly/div.cpp), by one delayed-reduction
// dot product per coefficient.
//
// Defaults: coefficients in [0, p), p prime < 2^63; degrees >= -1, trimmed.
#pragma once

#include "poly/polymod.hpp"

namespace gcd6::poly {

// a := a mod P in place, with the quotient above the remainder: the values and
// layout of poldiv64s(a, P.m, da, P.dm, p). Alias: a must not overlap P.m.
// Room: a holds da + 1 words. Returns: the trimmed degree of the remainder
// (da, a untouched, when da < P.dm).
int divrem_inplace(u64* a, int da, PolyMod P);

}  // namespace gcd6::poly
