// Scratch memory of the subquadratic steps: a bounded buffer inside the object
// (on the caller's stack) for small sizes, one heap block above that, freed
// when the object goes out of scope.
//
// Fatal: "out of memory" when the heap block cannot be had, as for the host
// objects.
#pragma once

#include <cstdlib>

#include "field/field.hpp"

namespace gcd6::poly {

// Words of the buffer inside a Scratch: 16 KiB of the caller's stack, modest
// enough for a host thread's stack; a heap block costs well under one per cent
// of the products that need more.
constexpr long kScratchStackWords = 2048;

class Scratch {
 public:
  // n >= 0 words, uninitialised.
  explicit Scratch(long n) {
    if (n > kScratchStackWords) {
      heap_ = static_cast<u64*>(std::malloc(static_cast<size_t>(n) * sizeof(u64)));
      if (heap_ == nullptr) fatal("out of memory");
    }
  }
  ~Scratch() { std::free(heap_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  u64* data() { return heap_ != nullptr ? heap_ : stack_; }

 private:
  u64* heap_ = nullptr;
  u64 stack_[kScratchStackWords];
};

}  // namespace gcd6::poly
