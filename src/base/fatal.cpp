// The library's one fatal path: every stop comes through fatal(), which prints
// its line and exits; fatalf() and assert_fail() only format the line.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/base.hpp"

namespace gcd6 {

void fatal(const char* line) noexcept {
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
