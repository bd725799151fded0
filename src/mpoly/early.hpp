// Early answers (early.cpp): the tests that settle the easy questions in time proportional to
// reading the input, before any method runs.
#pragma once

#include <cstdint>
#include <vector>

#include "mpoly/mpoly.hpp"
#include "mpoly/pool.hpp"
#include "mpoly/random.hpp"

namespace gcd6::mpoly::early {

// The images in x are dense: the early tests run while x's degree is at most this plus 16 times
// the terms of A and B (their images then cost about a pass over the terms).
inline constexpr std::uint64_t kEarlyDegree = 4096;

// +1 when a = b, -1 when a = -b, 0 otherwise (term by term: both normalised).
int same_up_to_sign(const MPoly& a, const MPoly& b);

// True when the images of a / x^ma and b / x^mb in variable x, at a random point modulo a word
// prime where both keep their degree in x, are coprime: then gcd(a / x^ma, b / x^mb) has degree
// 0 in x. False when they are not, or when no point in two draws keeps the degrees. ma, mb: the
// monomial contents (the smallest exponent of each variable), x a variable of positive degree
// in both. da, db: the degrees of a and b in each variable. The images are taken in slices of
// terms on the pool (the result does not depend on its threads).
bool coprime_in(const MPoly& a, const std::vector<Exp>& ma, const std::vector<Exp>& da,
                const MPoly& b, const std::vector<Exp>& mb, const std::vector<Exp>& db, int x,
                SplitMix& rng, Pool& pool);

// True when s may divide l: the degrees, the leading and trailing coefficients, and the images
// in x at a random point modulo a word prime (s's image dividing l's) allow it. False proves
// that s does not divide l. Pre: s and l nonzero, x a variable of positive degree in s; dl, ds
// their degrees in each variable.
bool may_divide(const MPoly& l, const std::vector<Exp>& dl, const MPoly& s,
                const std::vector<Exp>& ds, int x, SplitMix& rng, Pool& pool);

}  // namespace gcd6::mpoly::early
