// The per-term kernels of the evaluation sequences, one set per instruction
// set; evalseq.cpp chooses a set once per process (cpuid, or GCD6_CPU).
//
// The product is the reciprocal reduction of field::mul (a two-word value
// u = x (y << s) divided by two products and two corrections), lane by lane;
// every path gives the same words as field::mul.
#pragma once

#include "field/mod.hpp"

namespace gcd6::interp {

// x[i] = x[i] y[i] mod p for i < n. Pre: n >= 0; y[i] in [0, p); any word x[i].
void mul_terms_portable(u64* x, const u64* y, long n, field::Mod M);
void mul_terms_avx2(u64* x, const u64* y, long n, field::Mod M);
void mul_terms_avx512(u64* x, const u64* y, long n, field::Mod M);

// The exact sum of x[0 .. n - 1]. Pre: 0 <= n < 2^31 (the sum stays below 2^95).
u128 sum_terms_portable(const u64* x, long n);
u128 sum_terms_avx2(const u64* x, long n);
u128 sum_terms_avx512(const u64* x, long n);

// The name of the chosen set: "avx512", "avx2" or "portable".
const char* evalseq_path();

}  // namespace gcd6::interp
