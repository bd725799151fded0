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

}  // namespace gcd6::poly
