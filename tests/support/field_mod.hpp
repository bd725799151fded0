// The field handle for tests of the internal inline kernels. The library's own
// mod_prepare reaches its stop through a hidden symbol, which a test binary
// cannot link; this one takes the record from the exported recip1.
#pragma once

#include "field/mod.hpp"

namespace gcd6::test {

// The handle of p, 0 < p < 2^63.
inline field::Mod field_mod(u64 p) {
  return field::Mod{p, recip1(p), field::detail::inverse_word(p)};
}

}  // namespace gcd6::test
