// The gcd past one DAG_POLY and one substitution, beside FLINT 3 (bench/mgcd_limits.hpp).
//
//   taskset -c 8-14 build/bench/flint3/bench_flint3_mgcd_limits [--rows family/name,...]
#include "mgcd_limits.hpp"

int main(int argc, char** argv) { return mgcd_limits::main_with(argc, argv, "FLINT 3"); }
