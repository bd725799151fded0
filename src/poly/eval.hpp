// The Taylor shift of the polynomial code (poly/eval.cpp), for other layers'
// callers; the exported evaluations are shims over the same file.
#pragma once

#include "base/base.hpp"

namespace gcd6::poly {

// c[0..d] = f(x + s) mod p: the triangular scheme, from kTranslateConvMin on a
// convolution with factorials when d! is invertible mod p, else from
// kTranslateDivideMin on divide and conquer (the same words either way).
// Pre: d >= 1; p >= 1; s in [0, p); c disjoint from f.
void translate(const u64* f, int d, u64 s, u64* c, u64 p);

}  // namespace gcd6::poly
