// Products by number-theoretic transforms: the product modulo three (or, for
// small p and short operands, fewer) transform primes, recombined into
// [0, p). The code for the processor is chosen once per process: AVX-512 or
// AVX2 with FMA (double-precision transforms), else the portable word
// transforms; GCD6_CPU=portable in the environment forces the portable path,
// GCD6_CPU=avx2 forbids AVX-512. The choice changes no result.
//
// Defaults: p < 2^63; coefficients in [0, p); lengths >= 1, leading zeros
// allowed; the output disjoint from the operands. Scratch: about (k + 1) N
// words for a transform length N < 2 (na + nb) and k primes, on the heap.
#pragma once

#include "field/mod.hpp"

namespace gcd6::ntt {

// c[0 .. na + nb - 2] = a[0 .. na - 1] * b[0 .. nb - 1] mod p.
// Returns false when memory cannot be had; c is then unspecified.
bool mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M);

// c[0 .. 2n - 2] = a[0 .. n - 1]^2 mod p, one forward transform a prime.
// Returns false when memory cannot be had; c is then unspecified.
bool sqr(u64* c, const u64* a, long n, field::Mod M);

// The shortest operand for which the transforms beat the methods below them
// on this code path (ntt/tuning.hpp).
long mul_min();
long sqr_min();

// The code path in use: "avx512", "avx2" or "portable".
const char* path_name();

}  // namespace gcd6::ntt
