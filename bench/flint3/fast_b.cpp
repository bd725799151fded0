// The GCDs, the powering, Berlekamp-Massey and the roots beside current FLINT 3
// (bench/fast_b.hpp).
//
//   taskset -c <core> build/bench/flint3/bench_flint3_fast_b [--ops ...] [--min N] [--max N]
#include "fast_b.hpp"

int main(int argc, char** argv) { return fast_b::main_with(argc, argv, "flint3"); }
