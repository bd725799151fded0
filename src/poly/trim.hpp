// The degree of a coefficient array after dropping zero leading coefficients:
// the one trimming step of the polynomial code (both subsystems).
#pragma once

namespace gcd6::poly {

// Largest j <= d with a[j] != 0, or -1. W is any integer word type. d is a
// long so that a product's degree is formed without overflow; the callers'
// contracts keep the result within an int.
// Pre: a[0..d] readable (nothing is read when d < 0).
template <class W>
inline int trim(const W* a, long d) {
  while (d >= 0 && a[d] == 0) --d;
  return static_cast<int>(d);
}

}  // namespace gcd6::poly
