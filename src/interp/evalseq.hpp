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

// x[i] = alpha^e for the exponent e = x[i] read as a signed word (1 for
// e <= 0), from the table T[(j << w) + d] = alpha^(d 2^(w j)), d < 2^w, of
// alpha's powers by base-2^w digits: the product of T[(j << w) + digit j of e]
// over the digits of e, one product per digit after the lowest.
// Pre: 1 <= w <= 8; every e below 2^(w r) where T has r rows; p >= 2.
void pow_terms_portable(u64* x, long n, const u64* T, int w, field::Mod M);
void pow_terms_avx2(u64* x, long n, const u64* T, int w, field::Mod M);
void pow_terms_avx512(u64* x, long n, const u64* T, int w, field::Mod M);

}  // namespace gcd6::interp
