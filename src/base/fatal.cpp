// The library's one fatal path: every stop comes through fatal(), which hands
// its line to the host's handler when one is set, then prints it and exits;
// fatalf() and assert_fail() only format the line.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/base.hpp"

namespace gcd6 {
namespace {

// Set by the host once, before other threads call in; atomic so that even a
// late setting is a defined read, not a data race.
std::atomic<gcd6_fatal_handler_t> handler{nullptr};

}  // namespace

void fatal(const char* line) noexcept {
  // The handler may leave by longjmp; nothing here holds a lock or a resource.
  if (gcd6_fatal_handler_t h = handler.load(std::memory_order_acquire)) h(line);
  std::puts(line);
  std::exit(1);
}

void fatalf(const char* format, ...) noexcept {
  char line[512];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  fatal(line);
}

void assert_fail(const char* cond, const char* file, int line) noexcept {
  fatalf("gcd6: precondition failed: %s (%s:%d)", cond, file, line);
}

}  // namespace gcd6

extern "C" gcd6_fatal_handler_t gcd6_set_fatal_handler(gcd6_fatal_handler_t h) {
  return gcd6::handler.exchange(h, std::memory_order_acq_rel);
}
