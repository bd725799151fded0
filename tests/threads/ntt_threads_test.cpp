// Two threads multiply at once at lengths no earlier test has used, so that
// both may be building the same tables of roots of unity; each checks its own
// results against the same call made alone first. (This file's tests run
// before the other threaded tests, and the test command runs them under
// ThreadSanitizer.)
#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

#include "gcd6.h"
#include "support/testrand.hpp"

namespace {

using gcd6::test::Rng;

TEST(NttThreads, TwoThreadsBuildingTheTablesAgree) {
  const long p = 9223372036854775783L;
  Rng r(gcd6::test::test_seed(120));
  std::vector<long> a = r.poly(40000, static_cast<std::uint64_t>(p));
  std::vector<long> b = r.poly(30000, static_cast<std::uint64_t>(p));
  std::vector<long> got[2], want[2];
  std::barrier start(2);
  auto work = [&](int t) {
    std::vector<long> c(a.size() + (t ? a.size() : b.size()));
    start.arrive_and_wait();
    const int d = t ? polsqr64s(a.data(), c.data(), 40000, p)
                    : polmul64s(a.data(), b.data(), c.data(), 40000, 30000, p);
    c.resize(static_cast<std::size_t>(d + 1));
    got[t] = c;
  };
  std::thread t0(work, 0), t1(work, 1);
  t0.join();
  t1.join();
  for (int t = 0; t < 2; ++t) {
    std::vector<long> c(a.size() + (t ? a.size() : b.size()));
    const int d = t ? polsqr64s(a.data(), c.data(), 40000, p)
                    : polmul64s(a.data(), b.data(), c.data(), 40000, 30000, p);
    c.resize(static_cast<std::size_t>(d + 1));
    want[t] = c;
  }
  EXPECT_EQ(got[0], want[0]) << "the product from thread 0 differs";
  EXPECT_EQ(got[1], want[1]) << "the square from thread 1 differs";
}

}  // namespace
