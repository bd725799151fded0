// Transitional spellings of the field vocabulary (field/mod.hpp) for the code
// not yet moved onto it; removed once every layer is converted.
#pragma once

#include "base/base.hpp"
#include "field/mod.hpp"
#include "field/word.hpp"

namespace gcd6::field {

inline u64 addu(u64 a, u64 b, u64 p) { return add(a, b, p); }
inline u64 subu(u64 a, u64 b, u64 p) { return sub(a, b, p); }
inline i64 add(i64 a, i64 b, i64 p) {
  return static_cast<i64>(add(static_cast<u64>(a), static_cast<u64>(b), static_cast<u64>(p)));
}
inline i64 sub(i64 a, i64 b, i64 p) {
  return static_cast<i64>(sub(static_cast<u64>(a), static_cast<u64>(b), static_cast<u64>(p)));
}
using detail::divrem_normalised;
using detail::rem_normalised;
inline u64 mulrec_shifted(u64 a, u64 bs, const recip_t& R) {
  const u128 u = static_cast<u128>(a) * bs;
  return rem_normalised(static_cast<u64>(u >> 64), static_cast<u64>(u), R) >> R.shift;
}
inline u64 mulrec(u64 a, u64 b, const recip_t& R) { return mul(a, b, R); }

}  // namespace gcd6::field
