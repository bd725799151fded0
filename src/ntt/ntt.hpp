// Products by number-theoretic transforms: the product modulo three (or, for
// small p and short operands, fewer) transform primes, recombined into
// [0, p). The code for the processor is chosen once per process: AVX-512 or
// AVX2 with FMA (double-precision transforms), else the portable ones (the
// same double-precision transforms on two lanes: SSE2 or NEON; word
// transforms for the shortest); GCD6_CPU=portable in the environment forces the portable path,
// GCD6_CPU=avx2 forbids AVX-512. The choice changes no result.
//
// Defaults: p < 2^63; coefficients in [0, p); lengths >= 1, leading zeros
// allowed; the output disjoint from the operands. Scratch: about (k + 1) N
// words for a transform length N < 2 (na + nb) and k primes, in one heap
// block; the thread keeps a few blocks of 2 MiB and more for its next products
// and frees them at its exit (ntt/crt.hpp, ntt/tuning.hpp).
#pragma once

#include "field/mod.hpp"

namespace gcd6::ntt {

// c[0 .. na + nb - 2] = a[0 .. na - 1] * b[0 .. nb - 1] mod p.
// Returns false when memory cannot be had; c is then unspecified.
bool mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M);

// c[0 .. nc - 1] = coefficients lo .. lo + nc - 1 of a * b mod p (lo + nc <=
// na + nb - 1): the low part (lo = 0) or the middle of the product, only its
// coefficients recombined, with no block for the rest. Returns false when
// memory cannot be had; c is then unspecified.
bool mul_part(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb, field::Mod M);

// c[0 .. 2n - 2] = a[0 .. n - 1]^2 mod p, one forward transform a prime.
// Returns false when memory cannot be had; c is then unspecified.
bool sqr(u64* c, const u64* a, long n, field::Mod M);

// A fixed operand transformed once, for many cyclic products by it: the
// reduction by a fixed polynomial, by the inverse of its reversal, does the
// same two products again and again.
class Transformed {
 public:
  Transformed() = default;
  ~Transformed();
  Transformed(const Transformed&) = delete;
  Transformed& operator=(const Transformed&) = delete;

  // Transforms b[0 .. nb - 1] for cyclic products of length N, the smallest
  // transform length >= max(n, nb). Pre: nb >= 1. Returns false (and holds
  // nothing) when memory cannot be had or nb > max_length(M.p).
  bool prepare(const u64* b, long nb, long n, field::Mod M);

  // c[0 .. nc - 1] = coefficients lo .. lo + nc - 1 of a[0 .. na - 1] * b mod
  // (x^N - 1): of the product itself where it does not wrap around. Pre:
  // prepared; 1 <= na <= N, nc >= 1, lo >= 0, lo + nc <= N; c disjoint from a.
  // Returns false when memory cannot be had (c then unspecified).
  bool mul(u64* c, long nc, const u64* a, long na, long lo = 0) const;

  // N, once prepared.
  long length() const;

 private:
  void* data_ = nullptr;  // the transforms, a block of size_ bytes (crt.hpp Lease)
  unsigned long size_ = 0;
  int K_ = 0, primes_ = 0;  // N = 2^K_ or 3 * 2^K_; the primes' count
  bool three_ = false, centred_ = false;
  field::Mod M_{};
};

// The longest shorter operand that one product on the transforms holds
// modulo p; mul() and sqr() take longer ones in pieces.
long max_length(u64 p);

// The shortest operand for which the transforms beat the methods below them
// on this code path (ntt/tuning.hpp).
long mul_min();
long sqr_min();

// Whether the transforms beat the methods below them for a product whose
// shorter operand has m coefficients and whose result has len (a square of n
// coefficients): from mul_min() (sqr_min()) on, and on some paths also from a
// lower bound for the products that fit a short transform (ntt/tuning.hpp).
bool mul_pays(long m, long len);
bool sqr_pays(long n);

// The code path in use: "avx512", "avx2" or "portable".
const char* path_name();

}  // namespace gcd6::ntt
