// Reduction modulo a fixed polynomial by the precomputed inverse of its
// reversal, for the powerings that reduce many squares by one modulus (the
// powers modulo a polynomial, the root finder).
//
// For a of degree e, m of degree dm <= e <= 2 dm - 2 and k = e - dm + 1, the
// quotient q = a div m satisfies rev(q) = rev_e(a) rev(m)^-1 mod x^k: one
// product gives q, a second the low dm coefficients of q m, and the remainder
// is a - q m there. Both products and the squares are Karatsuba's
// (poly/karatsuba.hpp). Results and layout are those of the classical steps
// of poly/steps.hpp: the remainder below dm, the quotient above it.
//
// Defaults: p prime < 2^63; coefficients in [0, p); degrees trimmed.
#pragma once

#include "field/field.hpp"
#include "poly/scratch.hpp"
#include "poly/steps.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

// g[0 .. n - 1] = rev(m)^-1 mod x^n for the modulus m = M.m of degree M.dm
// (rev(m) has coefficients m[dm], m[dm - 1], ..., m[0], then zeros): one dot
// product per coefficient up to kInverseNewtonMin, Newton's iteration on the
// low products of poly/product.hpp beyond.
// Pre: n >= 1. Room: g holds n words. Scratch: s, 2n words (unused up to
// kInverseNewtonMin). Alias: none.
void inverse_rev(u64* g, long n, const Modulus& M, u64* s);

// A modulus prepared for many reductions. Below kPowModInverseMin it holds
// nothing more than the Modulus and every step is the classical one.
// Memory: the inverse and the scratch of the products, about 12 dm words, in
// a Scratch (poly/scratch.hpp): inside the object (on the caller's stack) up
// to about degree 190, one heap block above, freed by the destructor.
// Fatal: "out of memory" when the heap block cannot be had.
class PowerModulus {
 public:
  // M.m must outlive the object. Pre: M.dm >= 0, M.m[M.dm] invertible.
  explicit PowerModulus(const Modulus& M);
  PowerModulus(const PowerModulus&) = delete;
  PowerModulus& operator=(const PowerModulus&) = delete;

  const Modulus& modulus() const { return M_; }

  // Whether a product of degree e (dm <= e <= 2 dm - 2) is reduced faster by
  // the inverse than by the classical fused steps.
  bool pays(int e) const { return fast_ && e - M_.dm + 1 >= kPowModInverseMinQuotient; }

  // w := w^2 mod m in place, w of degree d < dm: square_mod(w, d, modulus()).
  // Room: w holds max(2d + 1, dm) words. Returns the degree of the remainder.
  int square(long* w, int d);

  // w := a w mod m in place, a of degree da >= 0 and w of degree d >= 0, both
  // below dm, with pays(da + d): the product formed in full and then
  // reduced. Alias: a must not overlap w. Room: w holds max(da + d + 1, dm)
  // words. Returns the degree of the remainder.
  int mul(const long* a, int da, long* w, int d);

 private:
  // w[0..e] := the remainder below dm, the quotient above. Pre: pays(e).
  int reduce(long* w, int e);

  Modulus M_;
  bool fast_ = false;
  u64* inv_ = nullptr;   // rev(m)^-1 mod x^(dm - 1), dm - 1 words
  u64* work_ = nullptr;  // the products' scratch
  Scratch mem_;
};

}  // namespace gcd6::poly
