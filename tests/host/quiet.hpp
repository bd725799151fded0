// Sends file descriptor 1 to /dev/null while alive, for loops over readers
// that print a line per call.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace gcd6::test {

class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

}  // namespace gcd6::test
