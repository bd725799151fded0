// The large operations beside current FLINT 3 (bench/fast_a.hpp).
//
//   taskset -c <core> build/bench/flint3/bench_flint3_fast_a [--ops ...] [--min N] [--max N]
#include "fast_a.hpp"

int main(int argc, char** argv) { return fast_a::main_with(argc, argv, "flint3"); }
