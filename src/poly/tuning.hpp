// Tuning constants of the polynomial layer. Each names the benchmark that set
// it (bench/poly.cpp, taskset -c 4, AMD EPYC Zen 2 under KVM, g++ 12 -O2).
#pragma once

namespace gcd6::poly {

// poleval64s runs two Horner chains in x^2 from this degree on; below it the
// second division (for the factor x^2) costs more than the shorter chain saves.
// (eval/ours)
constexpr int kEvalTwoChainMinDegree = 12;

// The subquadratic constants below were set on AMD EPYC (Zen 2 under KVM),
// taskset -c 12, g++ 12 -O2, p = 2^63 - 25, by sweeping each threshold over
// the lengths of the bench/poly.cpp mul and sqr rows and the bench/gcd.cpp
// powmod rows.

// Karatsuba splits products whose shorter operand has at least this many
// coefficients, and squares of at least this many; below, the classical
// delayed-reduction product and square. At 64 coefficients a split product
// costs what the classical one does (3.3 vs 3.4 us), at 128 it saves 18%;
// squares break even at 96 and save 6% at 128.
constexpr long kKaratsubaMulMin = 48;
constexpr long kKaratsubaSqrMin = 96;

// polmul64s and polsqr64s take the Karatsuba route from these lengths of the
// shorter operand (of the operand): below them the copies of aliased operands
// and the recursion's bookkeeping eat the gain. (mul/ours, sqr/ours)
constexpr long kPolMulKaratsubaMin = 96;
constexpr long kPolSqrKaratsubaMin = 128;

// Powerings modulo a polynomial of degree at least this prepare the inverse
// of its reversal and reduce by two low products: one square and its
// reduction cost 0.96 of the classical fused step at degree 100, 0.87 at 128,
// 0.48 at 1000 and 0.28 at 4000; preparing costs about a third of one step.
constexpr int kPowModInverseMin = 128;

// ... and use it for a product whose quotient has at least this many
// coefficients; smaller quotients (a base of low degree) take the fused
// classical reduction, whose cost is proportional to the quotient.
constexpr int kPowModInverseMinQuotient = 64;

// The inverse of the reversed modulus is found by one dot product per
// coefficient up to this length, and by Newton's iteration beyond: the two
// cost the same at 1000 coefficients, Newton's 0.6 of it at 4000.
constexpr long kInverseNewtonMin = 512;

// A low product of n coefficients splits at h = n * kMuldersSplit / 16 (at
// least n / 2): the full product below h, two low products above. 11 (0.69)
// beat 8, 10, 12 and 13 on the reductions at every degree from 200 to 4000.
constexpr long kMuldersSplit = 11;

// The crossovers below were set on AMD EPYC (Zen 5, shared VM), taskset -c 5,
// g++ 12 -O2, p = 2^63 - 25, with the products of poly/product.hpp as they
// stood (classical and Karatsuba), by timing each operation with the fast
// path forced on and off at the lengths around the change; bench/fast_a.cpp
// gives the same rows beside FLINT.

// Division (poldiv64s and every reduction that shares it) by the inverse of
// the reversed divisor from this degree of the divisor and this many quotient
// coefficients on; below, the classical long division. 2n by n: 424 us
// against 351 classical at n = 640, 516 against 498 at 768, 705 against 889
// at 1024. (divrem)
constexpr int kDivNewtonMinDivisor = 800;
constexpr int kDivNewtonMinQuotient = 800;

// polmultieval64s evaluates by subproduct trees from this degree + 1 and this
// many points on; below, Horner passes of kMultiEvalLanes points interleaved:
// at n = 1024 the tree took 1350 us against 1474, at 2048 3966 against 5264;
// eight lanes beat four by a fifth at n = 16..512. (multieval)
constexpr long kMultiEvalTreeMin = 1024;
constexpr int kMultiEvalLanes = 8;

// The tree's middle products take the products of poly/product.hpp from this
// length of the shorter operand on, and a dot product per coefficient below.
constexpr long kTreeMulmidMin = 32;

// poltranslate64s shifts by one convolution with factorials from this degree
// on (when d! is invertible mod p): 6.9 us against 7.9 at degree 95, 3.3
// against 3.4 at 63. Below, the triangular scheme. (taylor)
constexpr int kTranslateConvMin = 80;

// ... and, when d! is not invertible, by divide and conquer from this degree
// on, on blocks of kTranslateBlock coefficients shifted by the triangular
// scheme. (taylor at a modulus with a small factor)
constexpr int kTranslateDivideMin = 256;
constexpr long kTranslateBlock = 64;

// The half-GCD (poly/hgcd.cpp). Provisional: to be set by bench/gcd.cpp.
// Below kHalfGcdBase the half-GCD takes the classical steps;
// polgcd64s and polgcdext64s take it when both degrees reach their minimum.
constexpr int kHalfGcdBase = 100;
constexpr int kGcdHalfMin = 2000;
constexpr int kGcdExtHalfMin = 400;
// Words of the half-GCD's one block per degree of the larger input.
constexpr long kHalfGcdWordsPerDegree = 48;

// polpowmod64s takes sliding windows of 2 or 3 bits for a base of degree at
// least dM / 2 modulo a polynomial of degree at least kPowModWindowMinDegree,
// for exponents of at least these many bits (bench/flint3/fast_b.cpp powgen).
constexpr int kPowModWindowMinDegree = 32;
constexpr int kPowModWindow2Bits = 8;
constexpr int kPowModWindow3Bits = 24;

}  // namespace gcd6::poly
