#include "support/child.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace gcd6::test {

bool cap_address_space(unsigned long extra) {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return false;
  const bool ok = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  if (!ok) return false;
  const rlim_t cap =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
  const rlimit lim{cap, cap};
  return setrlimit(RLIMIT_AS, &lim) == 0;
}

ChildResult run_in_child(const std::function<void()>& fn) {
  ChildResult res;
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    fn();
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  char buf[4096];
  for (;;) {
    ssize_t k = read(fds[0], buf, sizeof buf);
    if (k <= 0) break;
    res.out.append(buf, static_cast<size_t>(k));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) res.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) res.signal = WTERMSIG(status);
  return res;
}

bool starve_heap(unsigned long extra) {
  if (!cap_address_space(extra)) return false;
  // Each block is taken and kept. The chain through the blocks keeps every
  // pointer live, so no compiler may drop the calls as unused allocations.
  void* chain = nullptr;
  for (void* b; (b = std::malloc(1 << 12)) != nullptr; chain = b) *static_cast<void**>(b) = chain;
  asm volatile("" : : "r"(chain) : "memory");
  return true;
}

}  // namespace gcd6::test
