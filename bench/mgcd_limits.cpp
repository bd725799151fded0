// The gcd past one DAG_POLY and one substitution, beside FLINT 2.9 (bench/mgcd_limits.hpp).
//
//   taskset -c 8-14 build/bench/bench_mgcd_limits [--rows family/name,...] [--rounds R]
#include "mgcd_limits.hpp"

int main(int argc, char** argv) { return mgcd_limits::main_with(argc, argv, "FLINT 2.9"); }
