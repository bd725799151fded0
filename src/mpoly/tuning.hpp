// Tuning constants of the engine's method choice (choose.cpp), each with the benchmark row that
// set it (bench/mgcd_bench.hpp, `bench_flint3_mgcd --rows ...`, one thread).
#pragma once

#include <cstddef>

namespace gcd6::mpoly::tuning {

// The dense method takes inputs in at most this many variables (those of positive degree):
// dense-v3-g50c20 runs 4.5x faster dense than sparse; the four-variable power-v4-k20 runs no
// faster dense (its certificate's packed box is 10 times its terms).
inline constexpr int kDenseMaxVars = 3;

// ... whose dense box, the product of (max(deg A, deg B) + 1) over those variables, is at most
// this many times the terms of A and B together: dense-v2-g150c150 has a box 1x its terms and
// runs 0.05 s dense, 0.12 s sparse; dense-v3-g50c20 3x, 0.11 s dense, 0.51 s sparse;
// few-v2-e200 1200x, 0.03 s dense, 0.002 s sparse.
inline constexpr double kDenseBoxPerTerm = 32;

// ... and at most this (two boxes of words, 128 MiB each, and the packed check's arrays).
inline constexpr double kDenseMaxBox = double(1 << 24);

// Mixed coefficient sizes in three variables: the box per term the dense method takes is cut by
// the ratio of the primes the largest coefficient of A and B needs to those all but this share
// of them need (the sparse method solves the few large terms alone at its later primes):
// mixed-v3-g300c30-one2000 (box 4.3 x its terms, 34 primes against 1) runs 0.28 s dense,
// 0.036 s sparse.
inline constexpr double kMixedShare = 0.1;

// Later primes of the sparse method (later_primes.cpp): once each degree in x of H has at most
// kLiftPoints terms still changing, and the primes so far have cost as many evaluations of A and
// B as the images over Z at that many points will, the open terms are solved from those images.
// Their cost per term is kLiftPointCost evaluations per point, and one more per word of the
// monomial values (whose points have coordinates below 2^kLiftBaseBits) times the point's power.
// mixed-v5-g2000c10-one5000: a full prime costs 2.6 ns per term and evaluation; the images at
// one point 91 ns per term (35 evaluations; the model says 24 + 20 words), with x2..x5 set and
// monomial values of up to 1280 bits; at 1-4 points with x3..x5 set (480 bits) 70, 140, 225
// and 340 ns.
inline constexpr int kLiftPoints = 4;
inline constexpr long kLiftPointCost = 24;
inline constexpr int kLiftBaseBits = 16;

// Grading substituted variables with the second main variable (engine.cpp): the sample of A's
// and B's terms the choice reads (and at most kGradeWork exponents), the candidates it tries,
// the exponent by which H's largest group follows the sample's, the gain that makes it grade,
// and the cost of a univariate gcd per (lower degree + 1)(sum of degrees + 2), in term
// evaluations. wide-v25-t4-g2000 grades 13 of 23 (3231 evaluations to 1387, the gcd 326 ms to
// 182); power-v4-k20 grades 1 at 0.95 of the cost of none (470 evaluations to 259, 816 ms to
// 719); sparse-v9d20g17000c90, whose groups are small and even, grades none (with the noise
// of the sample's counts left out it graded 1 and ran 15 % slower).
inline constexpr std::size_t kGradeSample = 16384;
inline constexpr std::size_t kGradeWork = std::size_t{1} << 22;
inline constexpr std::size_t kGradeCandidates = 256;
inline constexpr double kGradeShare = 0.6;
inline constexpr double kGradeGain = 0.97;
inline constexpr double kGradeGcdStep = 4;

}  // namespace gcd6::mpoly::tuning
