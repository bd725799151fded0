// The product of linear factors (interp/vander.cpp), for the other steps of
// the toolkit that need it on u64 arrays.
#pragma once

#include "field/mod.hpp"

namespace gcd6::interp {

// L[0..n] = (x - m[0]) ... (x - m[n-1]), monic; L[0] = 1 when n <= 0. Halves
// and multiplies them by the products of poly/product.hpp for many factors.
// Room: L, n + 1 words; T, n words of scratch. Alias: none.
void lambda(const u64* m, int n, u64* L, u64* T, field::Mod M);

}  // namespace gcd6::interp
