// The embedding host's fatal handler: fatal() hands it the line before the
// library's own stop (print and exit(1)), which follows if the handler returns.
#include <atomic>

#include "gcd6.h"

namespace gcd6 {
namespace {

// Set once by the host before other threads call in; atomic so that a late
// setting is still a defined read, not a data race.
std::atomic<gcd6_fatal_handler_t> handler{nullptr};

}  // namespace

void run_fatal_handler(const char* line) noexcept {
  if (gcd6_fatal_handler_t h = handler.load(std::memory_order_acquire)) h(line);
}

}  // namespace gcd6

extern "C" gcd6_fatal_handler_t gcd6_set_fatal_handler(gcd6_fatal_handler_t h) {
  return gcd6::handler.exchange(h, std::memory_order_acq_rel);
}
