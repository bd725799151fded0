// Products by a fixed field element, for loops that multiply many values by
// one factor (Horner steps, Taylor shifts): the factor w carries its scaled
// quotient w' = floor(w * 2^64 / p), so each product costs one high product,
// two low products and one conditional move, and no division.
//
// Defaults: p < 2^63; w in [0, p). Prepare once per factor (one division),
// then use freely; the record is a value.
#pragma once

#include "field/field.hpp"
#include "poly/dot.hpp"

namespace gcd6::poly {

struct Fixed {
  u64 w;   // the factor
  u64 wq;  // floor(w * 2^64 / p)
  u64 p;
};

// The record of the factor w modulo p. Pre: w < p, p < 2^63.
// SLACK: a factor at or above p is reduced first, so that the division below
// cannot overflow; p = 0 goes to recip1, which stops the process.
// Fatal: "division by zero" when p == 0 (through recip1).
inline Fixed fixed_prepare(u64 w, u64 p) {
  if (__builtin_expect(p == 0, 0)) {
    (void)recip1(0);
    return Fixed{0, 0, 0};
  }
  if (__builtin_expect(w >= p, 0)) w %= p;
  u64 r;
  return Fixed{w, field::div_2by1(w, 0, p, r), p};
}

// The same record from the reciprocal record R of p, without a hardware
// division: wq is the quotient of the two-word division of (w << s) * 2^64 by
// the normalised divisor. Pre: w < p, p < 2^63, R = recip_of(p).
inline Fixed fixed_prepare_recip(u64 w, u64 p, const recip_t& R) {
  u64 r;
  return Fixed{w, field::divrem_normalised(w << R.shift, 0, R, r), p};
}

// (a * f.w) mod p, in [0, p), for any a < 2^64. The estimated quotient
// floor(a * wq / 2^64) is the true one or one less, so a*w - q*p lies in [0, 2p).
inline u64 fixed_mul(u64 a, const Fixed& f) {
  const u64 q = static_cast<u64>((static_cast<u128>(a) * f.wq) >> 64);
  return csub(a * f.w - q * f.p, f.p);
}

}  // namespace gcd6::poly
