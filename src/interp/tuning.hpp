// Tuning constants of the interpolation toolkit, set with bench/interp.cpp on
// the development machine (AMD EPYC, Zen 2, under KVM; g++ 12 -O2),
// p = 2^63 - 25.
#pragma once

namespace gcd6::interp {

// polLambda64s: below this many factors the product is built one linear factor
// at a time, from it on by halving.
constexpr int kLambdaIterative = 40;

// Vander: unknowns whose quotient passes run interleaved in one sweep, so that
// their chains of dependent products overlap.
constexpr int kVanderLanes = 3;

// Vander: unknowns whose denominators share one inversion.
constexpr int kVanderBatch = 48;

// polLambda64s multiplies the halves by the products of poly/product.hpp
// from this many factors in the lower half on. (interp lambda)
constexpr int kLambdaProductMin = 48;

// Vander solves on the subproduct tree from this many unknowns on.
// (interp vander)
constexpr int kVanderTreeMin = 256;

// BerlekampMassey64s: from this m = N'/2 on, the half-GCD of x^n and the
// reversed sequence (poly/hgcd.hpp). Provisional: bench/flint3/fast_b.cpp.
constexpr int kBmHalfMin = 2500;

}  // namespace gcd6::interp
