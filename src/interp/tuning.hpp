// Tuning constants of the interpolation toolkit, set with bench/interp.cpp on
// the development machine (AMD EPYC, Zen 2, under KVM; g++ 12 -O2),
// p = 2^63 - 25. A bench build overrides any of them with -DGCD6_TUNE_<NAME>.
#pragma once

namespace gcd6::interp {

// polLambda64s: below this many factors the product is built one linear factor
// at a time, from it on by halving.
#ifndef GCD6_TUNE_LAMBDA_ITERATIVE
#define GCD6_TUNE_LAMBDA_ITERATIVE 40
#endif
constexpr int kLambdaIterative = GCD6_TUNE_LAMBDA_ITERATIVE;

// evaladd64s: groups of this many terms or more are summed by the vector
// kernels in two words and reduced once; shorter ones by additions mod p.
// bench/interp.cpp evaladd_groups (built with GCD6_TUNE_EVALADD_SUM_MIN=1),
// taskset -c 1, Zen 5: the two-word sums overtake the additions between 8 and
// 12 terms per group on the AVX-512 path, near 8 on the portable one.
#ifndef GCD6_TUNE_EVALADD_SUM_MIN
#define GCD6_TUNE_EVALADD_SUM_MIN 12
#endif
constexpr int kEvaladdSumMin = GCD6_TUNE_EVALADD_SUM_MIN;

// evalinit64s: from this many exponents on, one table of alpha's powers by
// base-2^w digits serves them all; the width is chosen per call by
// kEvalinitTableWeight (what a product of the table's chain costs against a
// product per term; not swept), at most kEvalinitTableMaxWidth bits (2^8
// words per row). bench/interp.cpp evalinit (40-bit exponents, built with
// GCD6_TUNE_EVALINIT_TABLE_MIN=1), taskset -c 1, Zen 5: the table is slower
// at 4 exponents (800 ns against 560) and faster from 7 on, on the AVX-512
// and the portable path alike.
#ifndef GCD6_TUNE_EVALINIT_TABLE_MIN
#define GCD6_TUNE_EVALINIT_TABLE_MIN 6
#endif
constexpr int kEvalinitTableMin = GCD6_TUNE_EVALINIT_TABLE_MIN;
constexpr double kEvalinitTableWeight = 3;
constexpr int kEvalinitTableMaxWidth = 8;

// Vander: unknowns whose quotient passes run interleaved in one sweep, so that
// their chains of dependent products overlap.
#ifndef GCD6_TUNE_VANDER_LANES
#define GCD6_TUNE_VANDER_LANES 3
#endif
constexpr int kVanderLanes = GCD6_TUNE_VANDER_LANES;

// Vander: unknowns whose denominators share one inversion.
#ifndef GCD6_TUNE_VANDER_BATCH
#define GCD6_TUNE_VANDER_BATCH 48
#endif
constexpr int kVanderBatch = GCD6_TUNE_VANDER_BATCH;

// polLambda64s multiplies the halves by the products of poly/product.hpp
// from this many factors in the lower half on. (interp lambda)
#ifndef GCD6_TUNE_LAMBDA_PRODUCT_MIN
#define GCD6_TUNE_LAMBDA_PRODUCT_MIN 48
#endif
constexpr int kLambdaProductMin = GCD6_TUNE_LAMBDA_PRODUCT_MIN;

// Vander solves on the subproduct tree from this many unknowns on.
// (interp vander)
#ifndef GCD6_TUNE_VANDER_TREE_MIN
#define GCD6_TUNE_VANDER_TREE_MIN 256
#endif
constexpr int kVanderTreeMin = GCD6_TUNE_VANDER_TREE_MIN;

// BerlekampMassey64s: from this m = N'/2 on, the half-GCD of x^n and the
// reversed sequence (poly/hgcd.hpp). Remeasured on the transform products
// (libraries built with the half-GCD from m = 400 on and never; the third
// fastest of 31 calls, three interleaved runs, p = 2^63 - 25, taskset -c 5,
// Zen 5): classical 0.93, 1.20, 1.53, 1.85, 2.22, 2.63 ms at m = 700, 800,
// 900, 1000, 1100, 1200; half-GCD 0.93, 1.28, 1.46, 1.60, 1.91, 2.05 ms.
#ifndef GCD6_TUNE_BM_HALF_MIN
#define GCD6_TUNE_BM_HALF_MIN 900
#endif
constexpr int kBmHalfMin = GCD6_TUNE_BM_HALF_MIN;

// polroots64s, polsplit64s: for p = q 2^v + 1 with q odd, most roots come at
// once from the tangent Graeffe transform (interp/graeffe.hpp) and only the
// rest from the splitting by powers, from degree kGraeffeMin on and when
// q <= kGraeffeSpread d. The transform evaluates on a subgroup of order about
// s = max(q, kGraeffeSpread d) (the share of roots lost to collisions is about
// d / s), so q beyond kGraeffeSpread d costs time in proportion to q d.
// Measured with the libraries built with the transform from degree 2 on and
// never (bench-style medians, distinct random roots, taskset -c 5, Zen 5), in
// microseconds, transform / splitting:
//   q = 1 (65537):        d = 2: 1.3 / 1.0, 3: 2.2 / 1.7, 4: 2.6 / 2.9, 8: 4.6 / 7.5
//   q = 29 (29 2^57 + 1): d = 2: 6.0 / 9.4, 8: 17.6 / 45.6, 128: 574 / 2217
//   q = 119 (998244353):  d = 8: 17.3 / 14.0, 16: 37.2 / 48.6, 128: 377 / 855
//   q = 727, v = 52:      d = 32: 295 / 288, 48: 489 / 517, 128: 1389 / 2147
//   q = 927, v = 50:      d = 48: 571 / 528, 64: 768 / 820, 128: 1638 / 2128
#ifndef GCD6_TUNE_GRAEFFE_MIN
#define GCD6_TUNE_GRAEFFE_MIN 4
#endif
constexpr int kGraeffeMin = GCD6_TUNE_GRAEFFE_MIN;
#ifndef GCD6_TUNE_GRAEFFE_SPREAD
#define GCD6_TUNE_GRAEFFE_SPREAD 16
#endif
constexpr int kGraeffeSpread = GCD6_TUNE_GRAEFFE_SPREAD;

// ... and the longest transform, 2^kGraeffeMaxLog points.
constexpr int kGraeffeMaxLog = 26;

// The roots whose powers collide (about 1 in 19 at 10^5 roots and p = 29 2^57
// + 1) are sought again on the cofactor shifted by 1, 2, ..., in at most
// kGraeffeRounds rounds in all, while the cofactor's degree is at most
// kGraeffeShiftMax (set when the shift was the classical d^2 / 2 products; the
// shift is now poly::translate's). At 10^5 roots
// (taskset -c 5, Zen 5) the first round took 812 ms and the splitting of the
// 5324 roots left 322 ms.
#ifndef GCD6_TUNE_GRAEFFE_ROUNDS
#define GCD6_TUNE_GRAEFFE_ROUNDS 3
#endif
constexpr int kGraeffeRounds = GCD6_TUNE_GRAEFFE_ROUNDS;
#ifndef GCD6_TUNE_GRAEFFE_SHIFT_MAX
#define GCD6_TUNE_GRAEFFE_SHIFT_MAX 8192
#endif
constexpr int kGraeffeShiftMax = GCD6_TUNE_GRAEFFE_SHIFT_MAX;

}  // namespace gcd6::interp
