// Tuning constants of the polynomial layer. Each names the benchmark that set
// it (bench/poly.cpp, taskset -c 4, AMD EPYC Zen 2 under KVM, g++ 12 -O2).
#pragma once

namespace gcd6::poly {

// poleval64s runs two Horner chains in x^2 from this degree on; below it the
// second division (for the factor x^2) costs more than the shorter chain saves.
// (eval/ours)
constexpr int kEvalTwoChainMinDegree = 12;

}  // namespace gcd6::poly
