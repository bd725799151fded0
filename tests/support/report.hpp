// Failure reports that replay: the seed, iteration and modulus of a case, its
// inputs as comma lists, and the first index where two results differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gcd6::test {

// "name = [a0, a1, ...] (deg d)" and a newline.
std::string show(const char* name, const std::vector<long>& a);

// "seed s, iteration i, p = p" and a newline: GCD6_SEED=s repeats the case.
std::string replay(std::uint64_t seed, int iter, std::uint64_t p);

// "constant = k, size n" and a newline: the tuning constant a case runs beside.
std::string at_crossover(const char* constant, long k, long n);

// Index of the first difference of two vectors (or of their lengths), -1 if equal.
long first_diff(const std::vector<long>& x, const std::vector<long>& y);

}  // namespace gcd6::test
