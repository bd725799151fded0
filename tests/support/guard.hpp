// Arrays with guard words on both sides, to prove that a function writes only
// within the room its contract gives.
#pragma once

#include <cstddef>
#include <vector>

namespace gcd6::test {

class Guarded {
 public:
  static constexpr long kGuard = 0x5a5a5a5a5a5a5a5aL;
  static constexpr std::size_t kPad = 8;

  explicit Guarded(std::size_t n, long fill = 0x3c3c3c3c3c3c3c3cL)
      : n_(n), buf_(n + 2 * kPad, kGuard) {
    for (std::size_t i = 0; i < n; ++i) buf_[kPad + i] = fill;
  }
  long* data() { return buf_.data() + kPad; }
  const long* data() const { return buf_.data() + kPad; }
  long& operator[](std::size_t i) { return data()[i]; }
  std::size_t size() const { return n_; }
  // True when no guard word changed.
  bool intact() const {
    for (std::size_t i = 0; i < kPad; ++i)
      if (buf_[i] != kGuard || buf_[kPad + n_ + i] != kGuard) return false;
    return true;
  }

 private:
  std::size_t n_;
  std::vector<long> buf_;
};

}  // namespace gcd6::test
