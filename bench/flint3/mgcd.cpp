// The multivariate gcd over Z beside current FLINT 3 (bench/mgcd_bench.hpp).
//
//   taskset -c 8-14 build/bench/flint3/bench_flint3_mgcd [--rows ...] [--rounds R] > /dev/null
#include "mgcd_bench.hpp"

int main(int argc, char** argv) { return mgcd_bench::main_with(argc, argv, "FLINT 3"); }
