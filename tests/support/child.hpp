// Runs a piece of code in a forked child and reports what it wrote to file
// descriptor 1 and how it ended, so tests can check printed lines and exit(1)
// stops exactly.
#pragma once

#include <functional>
#include <string>

namespace gcd6::test {

struct ChildResult {
  std::string out;     // everything written to fd 1
  int exit_code = -1;  // exit status when the child exited normally, else -1
  int signal = 0;      // the signal that ended it, else 0
  bool exited() const { return signal == 0 && exit_code >= 0; }
};

// Runs fn in a child process with fd 1 captured. When fn returns, the child
// flushes stdout and exits with status 0.
ChildResult run_in_child(const std::function<void()>& fn);

// Caps this process's address space at what it maps now plus extra bytes, so
// that any larger allocation fails (for a child of run_in_child). False when
// the cap could not be set.
bool cap_address_space(unsigned long extra);

// cap_address_space(extra), then what is left of the heap taken and kept, so
// that any later block of more than a few KiB cannot be had (a block freed
// earlier may otherwise be handed out again). Sanitizer builds map far more
// than they use and cannot run under it.
bool starve_heap(unsigned long extra);

}  // namespace gcd6::test
