// The choice of a gcd method for one input (choose.cpp): the dense modular method (dense.hpp)
// or the sparse interpolation (mgcd.cpp), by a cost model on the shape of A and B.
#pragma once

#include <string>
#include <vector>

#include "mpoly/mpoly.hpp"

namespace gcd6::mpoly {

enum class Method { kSparse, kDense };

struct Choice {
  Method method = Method::kSparse;
  std::string reason;  // one line for the run report
};

// Dense when A and B have positive degree in at most tuning::kDenseMaxVars variables and their
// dense box is at most tuning::kDenseBoxPerTerm times their terms (and the packed certificate
// takes them); sparse otherwise. Pre: A, B nonzero, over the same variables.
Choice choose(const MPoly& A, const MPoly& B);
// The same, with the degrees of A and B in each variable given.
Choice choose(const MPoly& A, const MPoly& B, const std::vector<Exp>& dA,
              const std::vector<Exp>& dB);

}  // namespace gcd6::mpoly
