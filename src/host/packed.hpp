// The packed-polynomial evaluation of host/packed.cpp that the expression
// evaluator (host/expr.cpp) shares.
#pragma once

#include "host/host.hpp"

namespace gcd6::host {

// Value of the DAG_POLY A at the point given by the tables P indexed like the
// words of X (length L). bound == nullptr: every exponent of A must lie inside
// its table (the host's contract for direct calls). Otherwise bound[k] is the
// last entry of P[k], vals[k] the reduced value of variable k, and a larger
// exponent is raised directly. Returns a value in [0, p), or -7 after the
// message of a variable missing from X.
long eval_poly(const UINT64* A, const UINT64* X, long L, long** P, const long* bound,
               const long* vals, field::Mod M);

}  // namespace gcd6::host
