// The degree of a coefficient array after dropping zero leading coefficients:
// the one trimming step of the polynomial code (both subsystems).
#pragma once

namespace gcd6::poly {

// Largest j <= d with a[j] != 0, or -1. W is any integer word type.
// Pre: a[0..d] readable (nothing is read when d < 0).
template <class W>
inline int trim(const W* a, int d) {
  while (d >= 0 && a[d] == 0) --d;
  return d;
}

}  // namespace gcd6::poly
