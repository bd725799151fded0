// Crossovers of the transform products, per code path: the products and
// squares whose shorter operand (whose operand) has at least this many
// coefficients take the transforms. Set on AMD EPYC (Zen 5, AVX-512) under
// KVM, g++ 12 -O2, taskset -c 3, p = 2^63 - 25, by timing polmul64s and
// polsqr64s with the transforms and with Karatsuba's product at lengths
// 32 .. 4096 (bench/flint3/poly.cpp gives the same rows beside FLINT 3).
#pragma once

namespace gcd6::ntt {

// AVX-512: the transform already wins at 64 (2.3 against 2.8 us for the
// product, 1.45 against 1.9 for the square).
constexpr long kMulMinAvx512 = 64;
constexpr long kSqrMinAvx512 = 64;

// AVX2 with FMA: 9.1 against 9.8 us at 160 for the product, 7.5 against 9.2
// at 192 for the square (7.1 against 6.7 at 160).
constexpr long kMulMinAvx2 = 160;
constexpr long kSqrMinAvx2 = 192;

// The portable word transforms: 349 against 378 us at 1536 for the product
// (331 against 232 at 1024); squares break even at 1536.
constexpr long kMulMinPortable = 1536;
constexpr long kSqrMinPortable = 2048;

}  // namespace gcd6::ntt
