// Tuning constants of the polynomial layer. Each names the benchmark that set
// it (bench/poly.cpp, taskset -c 4, AMD EPYC Zen 2 under KVM, g++ 12 -O2).
#pragma once

namespace gcd6::poly {

// poleval64s runs two Horner chains in x^2 from this degree on; below it the
// second division (for the factor x^2) costs more than the shorter chain saves.
// (eval/ours)
constexpr int kEvalTwoChainMinDegree = 12;

}  // namespace gcd6::poly

// Karatsuba splits products whose shorter operand has at least this many
// coefficients, and squares of at least this many; below, the classical
// delayed-reduction product and square. (karatsuba crossover, see below)
constexpr long kKaratsubaMulMin = 48;
constexpr long kKaratsubaSqrMin = 96;

// Powerings modulo a polynomial of degree at least this prepare the inverse
// of its reversal and reduce by two Karatsuba products. (powmod crossover)
constexpr int kPowModInverseMin = 192;

// ... and use it for a product whose quotient has at least this many
// coefficients; smaller quotients take the fused classical reduction.
constexpr int kPowModInverseMinQuotient = 128;

// Words of the buffer inside a PowerModulus (on the caller's stack): the
// inverse and the scratch fit in it up to degree about 500; larger moduli
// take them from the heap.
constexpr long kPowModStackWords = 4096;

// The inverse of the reversed modulus is found by one dot product per
// coefficient up to this length, and by Newton's iteration beyond.
constexpr long kInverseNewtonMin = 512;
