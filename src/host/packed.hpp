// The packed-polynomial evaluation of host/packed.cpp that the expression
// evaluator (host/expr.cpp) shares.
#pragma once

#include "host/host.hpp"

namespace gcd6::host {

// The codes of evalrec, and of the evaluation that eval64s and the list
// evaluators run after their own tests; the numbers are the ABI's (gcd6.h).
// A value lies in [0, p), so a code is below every value.
struct EvalCode {
  enum : long {
    // A failing term or coefficient of a sum, a pair cut short by the length,
    // a non-immediate exponent, an object met again while it is being
    // evaluated (a cycle), an unknown type id (after "idfail=%d").
    kFailed = -1,
    kDivisionByZero = -2,  // a negative power of 0, after "division by zero"
    kNotInX = -4,          // a variable that is no word of X
    // A DAG_POLY without a variable sequence, or with a variable not in X
    // (after "poly is not fully evaluated").
    kPolyRejected = -7,
  };
};

// Value of the DAG_POLY A at the point given by the tables P indexed like the
// words of X (length L). bound == nullptr: every exponent of A must lie inside
// its table (the host's contract for direct calls). Otherwise bound[k] is the
// last entry of P[k], vals[k] the reduced value of variable k, and a larger
// exponent is raised directly. Returns a value in [0, p), or
// EvalCode::kPolyRejected.
long eval_poly(const UINT64* A, const UINT64* X, long L, long** P, const long* bound,
               const long* vals, field::Mod M);

}  // namespace gcd6::host
