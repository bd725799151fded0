// Exact division over Z in word arithmetic, for coefficients that fit words: the quotient of A by
// G and the proof that G divides A in one pass, with no prime and no bound to pass (exact_div.cpp).
#pragma once

#include "mpoly/mpoly.hpp"
#include "mpoly/pool.hpp"

namespace gcd6::mpoly::exactdiv {

enum class Result {
  kDivides,  // b divides a over Z; q holds a / b
  kNot,      // b does not divide a over Z
  kUnfit,    // the coefficients or monomials are too large for words: divide otherwise
};

// q = a / b over Z when b divides a. Pre: b nonzero; a, b normalised over the same variables.
// With a pool, the products of a block of quotient terms are spread over it (the result is the
// same at every thread count); the caller runs no other loop on the pool meanwhile.
// kUnfit when |a|_inf >= 2^120, when b's coefficients do not leave room for every sum of products
// in 127 bits, when a quotient coefficient reaches 2^62, or when the monomials of a do not
// number in a word; the caller then divides by other means.
// da: a's degrees, when the caller has them (read from a otherwise).
Result divide(const MPoly& a, const MPoly& b, MPoly& q, Pool* pool = nullptr,
              const std::vector<Exp>* da = nullptr);

// abar = A / G and bbar = B / G over Z, the two divisions side by side on the pool. kUnfit as
// for divide, and also when the packed division modulo primes (modcheck.hpp) is likely the
// faster: dense quotients whose products with G outnumber the packed length many times over.
// Pre: G nonzero, normalised; A, B normalised, either may be zero.
Result cofactors(const MPoly& A, const MPoly& B, const MPoly& G, MPoly& abar, MPoly& bbar,
                 Pool* pool = nullptr);

}  // namespace gcd6::mpoly::exactdiv
