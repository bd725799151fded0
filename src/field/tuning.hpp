// Tuning constants of the field layer. Each names the benchmark and machine
// that set it; a bench build may override any of them with -D.
#pragma once

namespace gcd6::field {

// Exponents at least this large take the Montgomery route of pow for an odd
// modulus: its squaring has a shorter dependency chain than the reciprocal
// product, and from 7 to 8 exponent bits on that repays converting the base.
// (bench/field.cpp pow_bits/ours/*, AMD EPYC Zen 2 under KVM, g++ 12 -O2.)
#ifndef GCD6_TUNE_MONTGOMERY_MIN_EXPONENT
#define GCD6_TUNE_MONTGOMERY_MIN_EXPONENT (1L << 7)
#endif
constexpr long kMontgomeryMinExponent = GCD6_TUNE_MONTGOMERY_MIN_EXPONENT;

}  // namespace gcd6::field
