// The double-precision transform product for AVX2 with FMA (fp.hpp), compiled
// for those instructions alone; dispatch.cpp calls it only where cpuid shows them.
#include <immintrin.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "ntt/backends.hpp"
#include "ntt/crt.hpp"
#include "ntt/primes.hpp"

// The instruction set of every function below: GCC by its target pragma, clang
// (which ignores that pragma) by the same target attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace gcd6::ntt {
namespace {

#include "ntt/v4.hpp"
using VB = V4;
#include "ntt/fp.hpp"

}  // namespace

bool product_avx2(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
                  field::Mod M, bool square) {
  return product(c, lo, nc, a, na, b, nb, M, square);
}

bool transform_avx2(void* y, const u64* b, long nb, Shape S, Form F, u64 p) {
  return transform(static_cast<double*>(y), b, nb, S, F, p);
}

bool cyclic_avx2(u64* c, long lo, long nc, const u64* a, long na, const void* y, Shape S, Form F,
                 field::Mod M) {
  return cyclic(c, lo, nc, a, na, static_cast<const double*>(y), S, F, M);
}

}  // namespace gcd6::ntt

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
