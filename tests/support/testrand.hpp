// Seeded, biased random operands for tests. Seeds are fixed per test and
// overridable by GCD6_SEED; iteration counts scale with GCD6_TEST_SCALE.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace gcd6::test {

// The seed a test should use: GCD6_SEED when set, else the given default.
std::uint64_t test_seed(std::uint64_t fallback);

// n scaled by GCD6_TEST_SCALE (a positive number, default 1), at least 1.
int scaled(int n);

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : gen_(seed), seed_(seed) {}
  std::uint64_t seed() const { return seed_; }
  std::uint64_t word() { return gen_(); }
  // Uniform in [0, n), n > 0.
  std::uint64_t below(std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(gen_);
  }
  // Biased towards 0, 1, n-1, n/2, powers of two and their neighbours; in [0, n).
  std::uint64_t biased(std::uint64_t n);
  // A word with a random number of significant bits, biased to edge values.
  std::uint64_t biased_word();
  // d + 1 coefficients in [0, p): all random, or (with small odds) all p - 1, or sparse.
  std::vector<long> poly(int d, std::uint64_t p);

 private:
  std::mt19937_64 gen_;
  std::uint64_t seed_;
};

// "a0, a1, ..." for failure messages.
std::string join(const long* a, int n);
std::string join(const std::vector<long>& a);

// Primes the tests run over: 2^63 - 25, a prime just below 2^62, 2^61 - 1,
// 1000003, 101, 11 and 3.
const std::vector<std::uint64_t>& test_primes();

// The moduli of the randomised differential tests, drawn from seed as FLINT's
// tests draw theirs: the primes of bit size 2 (2 and 3; 3 alone when odd),
// one random prime of every bit size b = 3..63 (2^(b-1) <= p < 2^b), then
// 2^63 - 25, the largest prime below 2^63. Tests too costly to run at every
// size draw one of them per case.
std::vector<std::uint64_t> primes_every_size(std::uint64_t seed, bool odd = false);

// The largest prime below 2^b for every bit size b = 2..63 (3, 7, 13, ...):
// the largest coefficients, hence the largest sums, of each size.
const std::vector<std::uint64_t>& bit_size_primes();

}  // namespace gcd6::test
