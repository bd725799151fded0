// The GCDs, the powering, Berlekamp-Massey and the roots beside FLINT 2.9 and NTL
// (bench/fast_b.hpp); bench/flint3/fast_b.cpp runs the same table beside FLINT 3.
//
//   taskset -c <core> build/bench/bench_fast_b [--ops ...] [--min N] [--max N]
#define GCD6_FAST_B_NTL
#include "fast_b.hpp"

int main(int argc, char** argv) { return fast_b::main_with(argc, argv, "flint2.9"); }
