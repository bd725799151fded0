// Scratch memory of the internal steps, from one helper: a bounded buffer
// inside the object (on the caller's stack) for small sizes, one heap block
// above that, freed when the object goes out of scope. In checked builds
// (GCD6_CHECKED, the sanitizer build) it is always a heap block of exactly the
// size asked for, so that a size formula a few words short is seen at once.
#pragma once

#include <cstdlib>
#include <new>

#include "base/base.hpp"

namespace gcd6 {

// Words of the buffer inside a Scratch: 16 KiB of the caller's stack, modest
// enough for a host thread's stack; a heap block costs well under one per cent
// of the products that need more.
constexpr long kScratchStackWords = 2048;

class Scratch {
 public:
  // n >= 0 words, uninitialised.
  // Fatal: "out of memory" when the heap block cannot be had.
  explicit Scratch(long n) {
    if (!take(n)) fatal("out of memory");
  }

  // The same, but without the stop: data() is null when the block cannot be had.
  Scratch(long n, std::nothrow_t) { (void)take(n); }

  ~Scratch() { std::free(heap_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  u64* data() { return data_; }

  // The block from word i on as words of another one-word type (signed words,
  // pointers): its storage is bytes, in which objects of such types begin as
  // they are written.
  template <class T>
  T* as(long i = 0) {
    static_assert(sizeof(T) == sizeof(u64) && alignof(T) <= alignof(u64));
    return reinterpret_cast<T*>(data_ + i);
  }

 private:
  bool take(long n) {
#if !defined(GCD6_CHECKED)
    if (n <= kScratchStackWords) {
      data_ = reinterpret_cast<u64*>(stack_);
      return true;
    }
#endif
    heap_ = static_cast<u64*>(std::malloc(static_cast<std::size_t>(n) * sizeof(u64)));
    data_ = heap_;
    return heap_ != nullptr || n == 0;
  }

  u64* data_ = nullptr;
  u64* heap_ = nullptr;
#if !defined(GCD6_CHECKED)
  alignas(u64) unsigned char stack_[kScratchStackWords * sizeof(u64)];
#endif
};

}  // namespace gcd6
