// The embedding host's fatal handler: recovery by longjmp with the library still
// usable afterwards, the default stop when the handler returns or is cleared,
// and no C++ exception passing through the fatal path. Each case runs in a
// child process and reports what it saw on its standard output.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"
#include "support/child.hpp"

using gcd6::test::run_in_child;

namespace {

std::jmp_buf recover_to;
char last_line[128];
int stops = 0;

extern "C" void jump_back(const char* line) {
  std::snprintf(last_line, sizeof last_line, "%s", line);
  ++stops;
  std::longjmp(recover_to, 1);
}

// Runs call; "ok" when it returned, else the line the handler was given.
template <class F>
std::string stop_line(F call) {
  if (setjmp(recover_to) == 0) {
    call();
    return "ok";
  }
  return last_line;
}

// Value of a polynomial (degree d) at x mod p, for checking products.
long value_at(const std::vector<long>& a, int d, long x, long p) {
  return d < 0 ? 0 : poleval64s(a.data(), d, x, p);
}

TEST(FatalHandler, RecoversByLongjmpAndTheLibraryCarriesOn) {
  auto res = run_in_child([] {
    gcd6_set_fatal_handler(jump_back);
    const long p = 9223372036854775783L;  // 2^63 - 25
    std::printf("mul64s: %s\n", stop_line([] { mul64s(3, 4, 0); }).c_str());
    std::printf("mul64s again: %s\n", stop_line([] { mul64s(3, 4, 0); }).c_str());
    std::printf("div128: %s\n", stop_line([] {
                                  UINT64 x[2] = {5, 7};
                                  div128(x, 0);
                                }).c_str());
    std::printf("poldiv64s: %s\n", stop_line([&] {
                                     long a[3] = {1, 2, 3}, b[1] = {0};
                                     poldiv64s(a, b, 2, -1, p);
                                   }).c_str());
    std::printf("powmodPnew: %s\n", stop_line([&] {
                                      UINT64 T[64] = {0};
                                      powmodPnew(2, -1, T, recip1(static_cast<UINT64>(p)));
                                    }).c_str());
    // A host reader that stops after building its power tables (abandoned).
    gcd6::stub::Dag d;
    const UINT64 x1 = d.variable(), x2 = d.variable();
    const UINT64 f = d.poly(d.sequence({x1, x2}), {{{2, 1}, 3}, {{0, 1}, 5}, {{1, 0}, -1}});
    const UINT64 alpha[2] = {7, 2};
    std::vector<long> out(3);
    std::printf("evaldeg64s: %s\n", stop_line([&] {
                                      evaldeg64s(gcd6::stub::ptr(f), 3, out.data(), 1, alpha, 2, 1,
                                                 11);
                                    }).c_str());
    std::printf("evaldeg64s variables: %s\n", stop_line([&] {
                                                evaldeg64s(gcd6::stub::ptr(f), 3, out.data(), 2,
                                                           alpha, 3, 1, 11);
                                              }).c_str());

    // After the stops: the same calls on good input give the right results.
    std::printf("mul64s(3, 4, 7) = %lu\n", static_cast<unsigned long>(mul64s(3, 4, 7)));
    const int deg = evaldeg64s(gcd6::stub::ptr(f), 3, out.data(), 2, alpha, 2, 1, 11);
    std::printf("evaldeg64s = %d: %ld %ld %ld\n", deg, out[0], out[1], out[2]);
    // A product large enough to take heap scratch, checked at a point.
    const int n = 3000;
    std::vector<long> a(n + 1), b(n + 1), c(2 * n + 1);
    for (int i = 0; i <= n; ++i) {
      a[i] = (i * 7919L + 1) % p;
      b[i] = (i * 104729L + 3) % p;
    }
    const int dc = polmul64s(a.data(), b.data(), c.data(), n, n, p);
    const long x = 123456789;
    const UINT64 want = mul64s(static_cast<UINT64>(value_at(a, n, x, p)),
                               static_cast<UINT64>(value_at(b, n, x, p)), static_cast<UINT64>(p));
    const bool same = static_cast<UINT64>(value_at(c, dc, x, p)) == want;
    std::printf("polmul64s %d: %s\n", dc, same ? "right" : "WRONG");
    std::printf("stops %d\n", stops);
  });
  ASSERT_TRUE(res.exited()) << "signal " << res.signal << "\n" << res.out;
  EXPECT_EQ(res.exit_code, 0) << res.out;
  EXPECT_EQ(res.out,
            "mul64s: division by zero\n"
            "mul64s again: division by zero\n"
            "div128: division by zero\n"
            "poldiv64s: division by zero\n"
            "powmodPnew: powmod -ve\n"
            "evaldeg64s: dx too small\n"
            "evaldeg64s variables: evaldeg64s: input has 2 variables not 3\n"
            "mul64s(3, 4, 7) = 5\n"
            "evaldeg64s = 2: 10 10 6\n"
            "polmul64s 6000: right\n"
            "stops 7\n");
}

// An allocation that cannot be had (address space capped a little above what
// the child maps) stops mid-call; after the jump and with the cap lifted, a
// large product runs and is right. (The products themselves never stop: without
// scratch they run their classical method.) Sanitizer builds map far more
// than they use, so the cap would stop them first: they skip this.
TEST(FatalHandler, RecoversFromOutOfMemoryInAProduct) {
#if defined(GCD6_CHECKED)
  GTEST_SKIP() << "address-space cap not usable under the sanitizers";
#else
  auto res = run_in_child([] {
    gcd6_set_fatal_handler(jump_back);
    const long p = 4611686018427387847L;
    const int n = (1 << 18) - 1;
    std::vector<long> a(n + 1), b(n + 1), c(2 * n + 1);
    for (int i = 0; i <= n; ++i) {
      a[i] = (i * 7919L + 1) % p;
      b[i] = (i * 104729L + 3) % p;
    }
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr || std::fscanf(f, "%ld %ld", &pages, &resident) != 2) return;
    std::fclose(f);
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    const rlim_t cap =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{2} << 20);
    const rlimit lim{cap, old.rlim_max};
    if (setrlimit(RLIMIT_AS, &lim) != 0) return;
    std::printf("capped: %s\n", stop_line([] { std::free(array(long{1} << 24)); }).c_str());
    setrlimit(RLIMIT_AS, &old);
    const int dc = polmul64s(a.data(), b.data(), c.data(), n, n, p);
    const long x = 987654321;
    const UINT64 want = mul64s(static_cast<UINT64>(value_at(a, n, x, p)),
                               static_cast<UINT64>(value_at(b, n, x, p)), static_cast<UINT64>(p));
    std::printf("after: %d %s\n", dc,
                static_cast<UINT64>(value_at(c, dc, x, p)) == want ? "right" : "WRONG");
  });
  EXPECT_EQ(res.exit_code, 0);
  EXPECT_EQ(res.out, "capped: out of memory\nafter: 524286 right\n");
#endif
}

extern "C" void note_and_return(const char* line) { std::printf("handler: %s\n", line); }

TEST(FatalHandler, ReturningHandlerThenTheDefaultStop) {
  auto res = run_in_child([] {
    gcd6_set_fatal_handler(note_and_return);
    mul64s(3, 4, 0);
    std::printf("not reached\n");
  });
  EXPECT_EQ(res.exit_code, 1);
  EXPECT_EQ(res.out, "handler: division by zero\ndivision by zero\n");
}

TEST(FatalHandler, SetReturnsThePreviousAndNullRestoresTheDefault) {
  auto res = run_in_child([] {
    std::printf("%d", gcd6_set_fatal_handler(note_and_return) == nullptr);
    std::printf("%d", gcd6_set_fatal_handler(jump_back) == note_and_return);
    std::printf("%d\n", gcd6_set_fatal_handler(nullptr) == jump_back);
    std::fflush(stdout);
    UINT64 D[2] = {1, 0};
    recip2(D);
  });
  EXPECT_EQ(res.exit_code, 1);
  EXPECT_EQ(res.out, "111\ndivision by zero\n");
}

extern "C++" void throw_out(const char* line) { throw std::runtime_error(line); }

TEST(FatalHandler, AnExceptionDoesNotPassThroughTheFatalPath) {
  auto res = run_in_child([] {
    gcd6_set_fatal_handler(throw_out);
    try {
      mul64s(3, 4, 0);
    } catch (...) {
      std::printf("caught\n");
    }
    std::printf("returned\n");
  });
  EXPECT_EQ(res.signal, SIGABRT) << res.out;  // std::terminate
  EXPECT_EQ(res.out.find("caught"), std::string::npos) << res.out;
  EXPECT_EQ(res.out.find("returned"), std::string::npos) << res.out;
}

}  // namespace
