// The large operations beside FLINT 2.9 (bench/fast_a.hpp); bench/flint3/fast_a.cpp
// runs the same table beside FLINT 3.
//
//   taskset -c <core> build/bench/bench_fast_a [--ops ...] [--min N] [--max N]
#include "fast_a.hpp"

int main(int argc, char** argv) { return fast_a::main_with(argc, argv, "flint2.9"); }
