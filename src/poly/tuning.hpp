// Tuning constants of the polynomial layer. Each names the benchmark that set
// it (bench/poly.cpp, taskset -c 4, AMD EPYC Zen 2 under KVM, g++ 12 -O2).
// A bench build overrides any of them with -DGCD6_TUNE_<NAME>=value (the name
// in capitals without the k, e.g. -DGCD6_TUNE_KARATSUBA_MUL_MIN=64).
#pragma once

#include "base/cpu.hpp"
#include "ntt/ntt.hpp"
#include "ntt/tuning.hpp"

namespace gcd6::poly {

// poleval64s runs two Horner chains in x^2 from this degree on; below it the
// second division (for the factor x^2) costs more than the shorter chain saves.
// (eval/ours)
#ifndef GCD6_TUNE_EVAL_TWO_CHAIN_MIN_DEGREE
#define GCD6_TUNE_EVAL_TWO_CHAIN_MIN_DEGREE 12
#endif
constexpr int kEvalTwoChainMinDegree = GCD6_TUNE_EVAL_TWO_CHAIN_MIN_DEGREE;

// The subquadratic constants below were set on AMD EPYC (Zen 2 under KVM),
// taskset -c 12, g++ 12 -O2, p = 2^63 - 25, by sweeping each threshold over
// the lengths of the bench/poly.cpp mul and sqr rows and the bench/gcd.cpp
// powmod rows.

// Karatsuba splits products whose shorter operand has at least this many
// coefficients, and squares of at least this many; below, the classical
// delayed-reduction product and square. At 64 coefficients a split product
// costs what the classical one does (3.3 vs 3.4 us), at 128 it saves 18%;
// squares break even at 96 and save 6% at 128.
#ifndef GCD6_TUNE_KARATSUBA_MUL_MIN
#define GCD6_TUNE_KARATSUBA_MUL_MIN 48
#endif
constexpr long kKaratsubaMulMin = GCD6_TUNE_KARATSUBA_MUL_MIN;
#ifndef GCD6_TUNE_KARATSUBA_SQR_MIN
#define GCD6_TUNE_KARATSUBA_SQR_MIN 96
#endif
constexpr long kKaratsubaSqrMin = GCD6_TUNE_KARATSUBA_SQR_MIN;

// polmul64s and polsqr64s take the Karatsuba route from these lengths of the
// shorter operand (of the operand): below them the copies of aliased operands
// and the recursion's bookkeeping eat the gain. (mul/ours, sqr/ours) Rechecked
// on Zen 5 with bench/builds.cpp mul, GCD6_CPU=portable, taskset -c 6: the
// product's crossover at 48, 64, 96 and 128 stayed within 5% of each other
// from 48 to 512 coefficients (6.77, 6.79, 6.71, 7.39 us at 96; 10.67, 10.71,
// 10.33, 10.60 at 128).
#ifndef GCD6_TUNE_POL_MUL_KARATSUBA_MIN
#define GCD6_TUNE_POL_MUL_KARATSUBA_MIN 96
#endif
constexpr long kPolMulKaratsubaMin = GCD6_TUNE_POL_MUL_KARATSUBA_MIN;
#ifndef GCD6_TUNE_POL_SQR_KARATSUBA_MIN
#define GCD6_TUNE_POL_SQR_KARATSUBA_MIN 128
#endif
constexpr long kPolSqrKaratsubaMin = GCD6_TUNE_POL_SQR_KARATSUBA_MIN;

// Powerings modulo a polynomial of degree at least this prepare the inverse
// of its reversal and reduce by two low products: one square and its
// reduction cost 0.96 of the classical fused step at degree 100, 0.87 at 128,
// 0.48 at 1000 and 0.28 at 4000; preparing costs about a third of one step.
#ifndef GCD6_TUNE_POW_MOD_INVERSE_MIN
#define GCD6_TUNE_POW_MOD_INVERSE_MIN 128
#endif
constexpr int kPowModInverseMin = GCD6_TUNE_POW_MOD_INVERSE_MIN;

// ... and use it for a product whose quotient has at least this many
// coefficients; smaller quotients (a base of low degree) take the fused
// classical reduction, whose cost is proportional to the quotient.
#ifndef GCD6_TUNE_POW_MOD_INVERSE_MIN_QUOTIENT
#define GCD6_TUNE_POW_MOD_INVERSE_MIN_QUOTIENT 64
#endif
constexpr int kPowModInverseMinQuotient = GCD6_TUNE_POW_MOD_INVERSE_MIN_QUOTIENT;

// The inverse of the reversed modulus is found by one dot product per
// coefficient up to this length, and by Newton's iteration beyond: the two
// cost the same at 1000 coefficients, Newton's 0.6 of it at 4000.
#ifndef GCD6_TUNE_INVERSE_NEWTON_MIN
#define GCD6_TUNE_INVERSE_NEWTON_MIN 512
#endif
constexpr long kInverseNewtonMin = GCD6_TUNE_INVERSE_NEWTON_MIN;

// A low product of n coefficients splits at h = n * kMuldersSplit / 16 (at
// least n / 2): the full product below h, two low products above. 11 (0.69)
// beat 8, 10, 12 and 13 on the reductions at every degree from 200 to 4000.
#ifndef GCD6_TUNE_MULDERS_SPLIT
#define GCD6_TUNE_MULDERS_SPLIT 11
#endif
constexpr long kMuldersSplit = GCD6_TUNE_MULDERS_SPLIT;

// The crossovers below were set on AMD EPYC (Zen 5, shared VM), taskset -c 5,
// g++ 12 -O2, p = 2^63 - 25, with the products of poly/product.hpp as they
// stood (classical and Karatsuba), by timing each operation with the fast
// path forced on and off at the lengths around the change; bench/fast_a.cpp
// gives the same rows beside FLINT.

// Division (poldiv64s and every reduction that shares it) by the inverse of
// the reversed divisor from this degree of the divisor and this many quotient
// coefficients on; below, the classical long division. 2n by n: 424 us
// against 351 classical at n = 640, 516 against 498 at 768, 705 against 889
// at 1024. (divrem)
#ifndef GCD6_TUNE_DIV_NEWTON_MIN_DIVISOR
#define GCD6_TUNE_DIV_NEWTON_MIN_DIVISOR 800
#endif
constexpr int kDivNewtonMinDivisor = GCD6_TUNE_DIV_NEWTON_MIN_DIVISOR;
#ifndef GCD6_TUNE_DIV_NEWTON_MIN_QUOTIENT
#define GCD6_TUNE_DIV_NEWTON_MIN_QUOTIENT 800
#endif
constexpr int kDivNewtonMinQuotient = GCD6_TUNE_DIV_NEWTON_MIN_QUOTIENT;

// With the transform products on the path in use (ntt::mul_min() below
// kFastTransformsBelow: AVX-512 and AVX2), the divisions, the inverse and the
// trees pay much earlier: measured the same way on the AVX-512 path, 2n by n
// at n = 160 took 20.3 us by Newton against 20.5 classical and 21.4 against
// 24.5 at 176; the inverse of the reversed divisor cost the same from 64 to
// 128 and 13% more at 512; 384 points took 155 us on the tree against 158 by
// Horner, 512 points 233 against 281. (divrem, multieval; ab runs of the
// operations, the fast path forced on and off)
#ifndef GCD6_TUNE_FAST_TRANSFORMS_BELOW
#define GCD6_TUNE_FAST_TRANSFORMS_BELOW 512
#endif
constexpr long kFastTransformsBelow = GCD6_TUNE_FAST_TRANSFORMS_BELOW;
#ifndef GCD6_TUNE_DIV_NEWTON_MIN_NTT
#define GCD6_TUNE_DIV_NEWTON_MIN_NTT 160
#endif
constexpr int kDivNewtonMinNtt = GCD6_TUNE_DIV_NEWTON_MIN_NTT;
#ifndef GCD6_TUNE_INVERSE_NEWTON_MIN_NTT
#define GCD6_TUNE_INVERSE_NEWTON_MIN_NTT 64
#endif
constexpr long kInverseNewtonMinNtt = GCD6_TUNE_INVERSE_NEWTON_MIN_NTT;
#ifndef GCD6_TUNE_MULTI_EVAL_TREE_MIN_NTT
#define GCD6_TUNE_MULTI_EVAL_TREE_MIN_NTT 400
#endif
constexpr long kMultiEvalTreeMinNtt = GCD6_TUNE_MULTI_EVAL_TREE_MIN_NTT;

// polmultieval64s evaluates by subproduct trees from this degree + 1 and this
// many points on; below, Horner passes of kMultiEvalLanes points interleaved:
// at n = 1024 the tree took 1350 us against 1474, at 2048 3966 against 5264;
// eight lanes beat four by a fifth at n = 16..512. (multieval)
#ifndef GCD6_TUNE_MULTI_EVAL_TREE_MIN
#define GCD6_TUNE_MULTI_EVAL_TREE_MIN 1024
#endif
constexpr long kMultiEvalTreeMin = GCD6_TUNE_MULTI_EVAL_TREE_MIN;
#ifndef GCD6_TUNE_MULTI_EVAL_LANES
#define GCD6_TUNE_MULTI_EVAL_LANES 8
#endif
constexpr int kMultiEvalLanes = GCD6_TUNE_MULTI_EVAL_LANES;

// poly::mullow takes the transforms' full product from ntt::mul_min() and
// this length of the shorter operand on: below it the classical (from
// kPolMulKaratsubaMin, Karatsuba's) low product, which forms about half the
// full product, costs less. Set with
// bench/builds.cpp, taskset -c 6, Zen 5, p = 2^63 - 25, AVX-512 path (mul_min
// 80), the constant at 0, 96, 112, 128, 160: poltranslate64s (its one low
// product) at n = 80: 6.78, 4.79, 4.73, 4.86, 4.81 us; 88: 6.99, 5.46, 5.62,
// 5.61, 5.45; 96: 7.13, 7.27, 7.24, 7.12, 7.30; 112: 7.93, 8.08, 7.98, 8.55,
// 8.91; 128: 8.65, 8.60, 8.63, 8.54, 10.30; poldiv64s 2n by n at 160: 19.07,
// 17.39, 17.00, 16.83, 16.85, equal from 192 to 1024. (bench_builds taylor|div)
#ifndef GCD6_TUNE_MULLOW_TRANSFORM_MIN
#define GCD6_TUNE_MULLOW_TRANSFORM_MIN 96
#endif
constexpr long kMullowTransformMin = GCD6_TUNE_MULLOW_TRANSFORM_MIN;

// poly::mulmid forms its middle product by one dot product per coefficient
// (half the products of the full product) while the shorter of the operand
// b and the result has fewer than this many coefficients; from it on, by the
// transform's cyclic product (or the full product below ntt::mul_min()). Set
// with bench/builds.cpp, taskset -c 6, Zen 5, p = 2^63 - 25, on the AVX-512
// path: polmultieval64s at n points with the constant at 1 (never), 64, 128
// and 256, beside the tree's own dot products below 256 that it replaced
// (first): 640, 777, 691, 631, 661 us at 1024; 3454, 3997, 3734, 3494, 3597 at
// 4096; 17950, 20057, 18595, 17724, 18107 at 16384; poldiv64s 2n by n at 384
// (its Newton inverse): 47.0, 49.1, 46.7, 46.6, 58.6. (bench_builds eval|div)
#ifndef GCD6_TUNE_MULMID_DIRECT_MAX
#define GCD6_TUNE_MULMID_DIRECT_MAX 128
#endif
constexpr long kMulmidDirectMax = GCD6_TUNE_MULMID_DIRECT_MAX;

// poltranslate64s shifts by one convolution with factorials from this degree
// on (when d! is invertible mod p); below, the triangular scheme. Set with
// bench/builds.cpp as kMullowTransformMin above, triangular against
// convolution at n = d + 1 coefficients (two runs): 2.46 / 2.54 against 2.71 /
// 2.57 us at 64, 3.21 / 2.78 against 3.06 / 2.85 at 68, 3.13 / 3.58 against
// 2.99 / 3.30 at 72, 3.94 / 4.43 against 3.82 / 3.72 at 80, 8.51 / 6.38
// against 7.23 / 5.65 at 104. (bench_builds taylor)
#ifndef GCD6_TUNE_TRANSLATE_CONV_MIN
#define GCD6_TUNE_TRANSLATE_CONV_MIN 72
#endif
constexpr int kTranslateConvMin = GCD6_TUNE_TRANSLATE_CONV_MIN;

// ... and, when d! is not invertible, by divide and conquer from this degree
// on, on blocks of kTranslateBlock coefficients shifted by the triangular
// scheme. (taylor at a modulus with a small factor)
#ifndef GCD6_TUNE_TRANSLATE_DIVIDE_MIN
#define GCD6_TUNE_TRANSLATE_DIVIDE_MIN 256
#endif
constexpr int kTranslateDivideMin = GCD6_TUNE_TRANSLATE_DIVIDE_MIN;
#ifndef GCD6_TUNE_TRANSLATE_BLOCK
#define GCD6_TUNE_TRANSLATE_BLOCK 64
#endif
constexpr long kTranslateBlock = GCD6_TUNE_TRANSLATE_BLOCK;

// The half-GCD (poly/hgcd.cpp), set on the transform products with
// bench/builds.cpp, taskset -c 6, AMD EPYC Zen 5 (shared VM), g++ 12 -O2,
// p = 2^63 - 25, builds with the constants moved, interleaved (us per call).
// Below kHalfGcdBase the half-GCD takes the classical steps; with every call
// on the half-GCD, bases 100, 200, 256, 320, 400 gave polgcd64s 1029, 967,
// 951, 927, 925 at 1024, 7012, 6726, 6650, 6662, 6624 at 4096, 41525, 40773,
// 39732, 40155, 39938 at 16384; polgcdext64s 1913, 1862, 1839, 1815, 1841 at
// 1024 and 63352, 63141, 62016, 63975, 62427 at 16384; BerlekampMassey64s
// (base 256 against 100) 5685 against 5923 at 2048, 52654 against 53663 at
// 16384. polgcd64s takes the half-GCD when both degrees reach kGcdHalfMin:
// classical against half-GCD 524 against 563 at 704, 622 / 646 / 626 against
// 614 / 635 / 638 at 767 / 768 / 769, 1085 against 970 at 1024 (and the
// half-GCD's own loop stopping at 768 beat 1024 and 1200 by 2 to 7% from 2048
// to 16384). polgcdext64s from kGcdExtHalfMin: 331 against 347 at 320,
// 392 / 398 / 402 against 377 / 380 / 383 at 351 / 352 / 353, 471 against 429
// at 384. (bench_builds gcd|xgcd|bm)
#ifndef GCD6_TUNE_HALF_GCD_BASE
#define GCD6_TUNE_HALF_GCD_BASE 256
#endif
constexpr int kHalfGcdBase = GCD6_TUNE_HALF_GCD_BASE;
#ifndef GCD6_TUNE_GCD_HALF_MIN
#define GCD6_TUNE_GCD_HALF_MIN 768
#endif
constexpr int kGcdHalfMin = GCD6_TUNE_GCD_HALF_MIN;
#ifndef GCD6_TUNE_GCD_EXT_HALF_MIN
#define GCD6_TUNE_GCD_EXT_HALF_MIN 352
#endif
constexpr int kGcdExtHalfMin = GCD6_TUNE_GCD_EXT_HALF_MIN;
// The same two on the slower transform paths, whose products gain later (the
// constants above are the AVX-512 path's and the least of each): classical
// against half-GCD with GCD6_CPU=avx2, polgcd64s 1677 against 1665 at 1280,
// 1988 against 1874 at 1408, 1391 against 1498 at 1152; polgcdext64s 818
// against 816 at 512, 629 against 665 at 448, 1013 against 985 at 576; with
// GCD6_CPU=portable, polgcd64s 4839 against 4910 at 1792, 6335 against 5885
// at 2048; polgcdext64s 1832 against 1895 at 768, 3592 against 3451 at 896.
#ifndef GCD6_TUNE_GCD_HALF_MIN_AVX2
#define GCD6_TUNE_GCD_HALF_MIN_AVX2 1280
#endif
constexpr int kGcdHalfMinAvx2 = GCD6_TUNE_GCD_HALF_MIN_AVX2;
#ifndef GCD6_TUNE_GCD_EXT_HALF_MIN_AVX2
#define GCD6_TUNE_GCD_EXT_HALF_MIN_AVX2 512
#endif
constexpr int kGcdExtHalfMinAvx2 = GCD6_TUNE_GCD_EXT_HALF_MIN_AVX2;
#ifndef GCD6_TUNE_GCD_HALF_MIN_PORTABLE
#define GCD6_TUNE_GCD_HALF_MIN_PORTABLE 1920
#endif
constexpr int kGcdHalfMinPortable = GCD6_TUNE_GCD_HALF_MIN_PORTABLE;
#ifndef GCD6_TUNE_GCD_EXT_HALF_MIN_PORTABLE
#define GCD6_TUNE_GCD_EXT_HALF_MIN_PORTABLE 832
#endif
constexpr int kGcdExtHalfMinPortable = GCD6_TUNE_GCD_EXT_HALF_MIN_PORTABLE;

// Scaled Euclid passes (poly/euclid.hpp) of at least this many coefficients
// reduce by Montgomery's method (or, for p = 2, multiply by Shoup's); shorter
// ones do not repay converting their three factors. (bench/gcd.cpp, lengths 8
// to 32, thresholds 6 and 16.)
#ifndef GCD6_TUNE_FIXED_MIN
#define GCD6_TUNE_FIXED_MIN 6
#endif
constexpr int kFixedMin = GCD6_TUNE_FIXED_MIN;

// polpowmod64s takes sliding windows of 2 or 3 bits for a base of degree at
// least dM / 2 modulo a polynomial of degree at least kPowModWindowMinDegree,
// for exponents of at least these many bits (bench/flint3/fast_b.cpp powgen,
// taskset -c 7, Zen 5: a 63-bit exponent took 119 us at degree 32 against 245
// for the binary method, 1238 against 2606 at 128; even at 8 and 16 a tie).
// The bits: 2^(k-1) products for the odd powers against about bits / 2 -
// bits / (k + 1) saved.
#ifndef GCD6_TUNE_POW_MOD_WINDOW_MIN_DEGREE
#define GCD6_TUNE_POW_MOD_WINDOW_MIN_DEGREE 32
#endif
constexpr int kPowModWindowMinDegree = GCD6_TUNE_POW_MOD_WINDOW_MIN_DEGREE;
#ifndef GCD6_TUNE_POW_MOD_WINDOW2_BITS
#define GCD6_TUNE_POW_MOD_WINDOW2_BITS 8
#endif
constexpr int kPowModWindow2Bits = GCD6_TUNE_POW_MOD_WINDOW2_BITS;
#ifndef GCD6_TUNE_POW_MOD_WINDOW3_BITS
#define GCD6_TUNE_POW_MOD_WINDOW3_BITS 24
#endif
constexpr int kPowModWindow3Bits = GCD6_TUNE_POW_MOD_WINDOW3_BITS;

// The crossovers in force on the path in use.
inline bool fast_transforms() { return ntt::mul_min() < kFastTransformsBelow; }
inline int div_newton_min_divisor() {
  return fast_transforms() ? kDivNewtonMinNtt : kDivNewtonMinDivisor;
}
inline int div_newton_min_quotient() {
  return fast_transforms() ? kDivNewtonMinNtt : kDivNewtonMinQuotient;
}
inline long inverse_newton_min() {
  return fast_transforms() ? kInverseNewtonMinNtt : kInverseNewtonMin;
}
inline long multi_eval_tree_min() {
  return fast_transforms() ? kMultiEvalTreeMinNtt : kMultiEvalTreeMin;
}
// The half-GCD's crossovers on the transforms' code path, which is the one
// the dispatch chose (cpu_level(), as ntt/dispatch.cpp takes it).
inline int gcd_half_min() {
  switch (cpu_level()) {
    case CpuLevel::kAvx512:
      return kGcdHalfMin;
    case CpuLevel::kAvx2:
      return kGcdHalfMinAvx2;
    case CpuLevel::kPortable:
      break;
  }
  return kGcdHalfMinPortable;
}
inline int gcdext_half_min() {
  switch (cpu_level()) {
    case CpuLevel::kAvx512:
      return kGcdExtHalfMin;
    case CpuLevel::kAvx2:
      return kGcdExtHalfMinAvx2;
    case CpuLevel::kPortable:
      break;
  }
  return kGcdExtHalfMinPortable;
}

}  // namespace gcd6::poly
