// Tuning constants of the engine's method choice (choose.cpp), each with the benchmark row that
// set it (bench/mgcd_bench.hpp, `bench_flint3_mgcd --rows ...`, one thread).
#pragma once

namespace gcd6::app::tuning {

// The dense method takes inputs in at most this many variables (those of positive degree):
// dense-v3-d50 runs 2.1x faster dense than sparse, the four-variable power (1 + x1 + ... + x4)^k
// runs slower dense (its box is 20 times its terms).
inline constexpr int kDenseMaxVars = 3;

// ... whose dense box, the product of (max(deg A, deg B) + 1) over those variables, is at most
// this many times the terms of A and B together: dense-v2-d150 has a box 2x its terms,
// dense-v3-d50 6x; sparse-v2-e200 (120x) goes faster sparse.
inline constexpr double kDenseBoxPerTerm = 32;

}  // namespace gcd6::app::tuning
