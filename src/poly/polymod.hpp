// A modulus polynomial and its reductions (poly/polymod.cpp): PolyMod, what
// every division by m reuses, and PowerModulus, m prepared for the powerings
// that reduce many squares by it (the powers modulo a polynomial, the root
// finder) by the precomputed inverse of its reversal.
//
// For a of degree e, m of degree dm <= e <= 2 dm - 2 and k = e - dm + 1, the
// quotient q = a div m satisfies rev(q) = rev_e(a) rev(m)^-1 mod x^k: one
// product gives q, a second the low dm coefficients of q m, and the remainder
// is a - q m there. Above the transforms' crossover the inverse and m are
// transformed once (ntt/ntt.hpp) and each reduction is two cyclic products:
// q from the low part of rev_e(a) times the inverse, and q m modulo
// x^N - 1, N >= dm + 1, whose one wrapped part is the top of a itself
// (q m = a - r agrees with a from degree dm on). Below, the products and the
// squares are Karatsuba's (poly/karatsuba.hpp). Results and layout are those of the classical steps
// (poly/div.hpp, poly/powmod.hpp): the remainder below dm, the quotient above.
//
// Defaults: p prime < 2^63; coefficients in [0, p); degrees trimmed.
#pragma once

#include "base/scratch.hpp"
#include "field/mod.hpp"
#include "ntt/ntt.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

// The modulus polynomial m of degree dm over Z/p with the inverse of its
// leading coefficient. The quotient coefficients are scaled by inv on the
// division's critical path, where Shoup's product is shorter than the
// reciprocal one.
struct PolyMod {
  const u64* m;
  int dm;
  field::Mod M;
  u64 inv;                 // m[dm]^-1 mod p
  field::Shoup inv_shoup;  // Shoup's record of inv
};

// The record of m, degree dm >= 0. Pre: m[dm] invertible. m is kept by
// address: it must outlive the record.
inline PolyMod polymod_prepare(const u64* m, int dm, field::Mod M) {
  const u64 inv = m[dm] == 1 ? 1 : field::inv(m[dm], M);
  return PolyMod{m, dm, M, inv, field::shoup_prepare(inv, M)};
}

// g[0 .. n - 1] = rev(m)^-1 mod x^n for the modulus m = P.m of degree P.dm
// (rev(m) has coefficients m[dm], m[dm - 1], ..., m[0], then zeros): one dot
// product per coefficient up to kInverseNewtonMin, Newton's iteration on the
// low products of poly/product.hpp beyond.
// Pre: n >= 1. Room: g holds n words. Scratch: s, 2n words (unused up to
// kInverseNewtonMin). Alias: none.
void inverse_rev(u64* g, long n, const PolyMod& P, u64* s);

// A modulus prepared for many reductions. Below kPowModInverseMin it holds
// nothing more than the PolyMod and every step is the classical one.
// Memory: the inverse and the scratch of the products, about 12 dm words, in
// a Scratch (base/scratch.hpp), and the transforms (about 9 dm words each for
// three primes), freed by the destructor. When memory cannot be had the
// steps are the classical ones (same results; no stop).
class PowerModulus {
 public:
  // P.m must outlive the object. Pre: P.dm >= 0, P.m[P.dm] invertible.
  explicit PowerModulus(const PolyMod& P);
  PowerModulus(const PowerModulus&) = delete;
  PowerModulus& operator=(const PowerModulus&) = delete;

  const PolyMod& modulus() const { return P_; }

  // Whether a product of degree e (dm <= e <= 2 dm - 2) is reduced faster by
  // the inverse than by the classical fused steps.
  bool pays(long e) const { return fast_ && e - P_.dm + 1 >= kPowModInverseMinQuotient; }

  // w := w^2 mod m in place, w of degree d < dm: square_mod(w, d, modulus()).
  // Room: w holds max(2d + 1, dm) words. Returns the degree of the remainder.
  int square(u64* w, int d);

  // w := a w mod m in place, a of degree da >= 0 and w of degree d >= 0, both
  // below dm, with pays(da + d): the product formed in full and then
  // reduced. Alias: a must not overlap w. Room: w holds max(da + d + 1, dm)
  // words. Returns the degree of the remainder.
  int mul(const u64* a, int da, u64* w, int d);

 private:
  // w[0..e] := the remainder below dm, the quotient above. Pre: pays(e).
  int reduce(u64* w, long e);

  // reduce() on the transforms. Pre: ntt_ and k >= ntt::mul_min().
  int reduce_ntt(u64* w, long e);

  PolyMod P_;
  bool fast_ = false;
  bool big_ = false;        // dm - 1 >= ntt::mul_min(): the products on the transforms
  bool ntt_ = false;        // the two below prepared (not when memory ran out)
  ntt::Transformed inv_t_;  // the inverse, for cyclic products of length >= 2 dm - 3
  ntt::Transformed m_t_;    // m, for cyclic products of length >= dm + 1
  u64* inv_ = nullptr;      // rev(m)^-1 mod x^(dm - 1), dm - 1 words
  u64* work_ = nullptr;     // the products' scratch
  Scratch mem_;
};

}  // namespace gcd6::poly
