// The greatest common divisor of two polynomials in several variables over Z, by sparse
// interpolation through the library's readers and toolkit.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "mpoly/mpoly.hpp"
#include "mpoly/pool.hpp"

namespace gcd6::app {

// The most variables A and B may have together (the readers' limit); the text reader checks it as
// each new name appears.
inline constexpr int kMaxVars = 32;

enum Stage {
  kStageLeading,     // the gcd of the leading coefficients and the content (nested gcds)
  kStageLayout,      // host objects laid out, one set per prime
  kStageProbes,      // evaluations through the readers (getsupport64s, evalnext64s, evaladd64s)
  kStageUnivariate,  // univariate gcds (polgcd64s)
  kStageBM,          // BerlekampMassey64s with its termination test
  kStageRoots,       // roots: split by the bits of their logarithms, or polroots64s
  kStageLogs,        // discrete logarithms and exponents
  kStageVander,      // Vander, at every prime
  kStageCRT,         // Chinese remaindering with GMP
  kStageCheck,       // primitive part and the exact division of A and B by G over Z
  kStages
};
const char* stage_name(int s);

struct GcdOptions {
  int threads = 1;
  std::uint64_t seed = 1;
  long shift = -1;        // first power of the point at the first prime; -1 draws it
  bool progress = false;  // stage and percent on standard error once a run passes a second
};

struct GcdStats {
  int primes = 0;       // primes of the top-level interpolation
  long probes = 0;      // evaluations of A and B there, at every prime
  long unlucky = 0;     // evaluations skipped: a leading coefficient vanished or the gcd too high
  int retries = 0;      // interpolations started again after a failed check
  long nested = 0;      // gcds of leading coefficients and contents, at every depth
  int main_var = -1;    // index of the main variable, -1 when none was needed
  int second_var = -1;  // index of the second one, kept dense in the images, or -1
  long terms_max = 0;   // most terms of one coefficient in the main variable
  double ms[kStages] = {};
};

// Input that the method cannot take (exit status 2), said plainly.
class GcdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Checks that a and b can be laid out as host objects (the readers' limits on variables and
// packed exponents); throws GcdError naming the problem.
void check_fits_host(const MPoly& a, const MPoly& b);

// G = gcd(a, b) with a positive leading coefficient; gcd(0, b) = b so normalised; gcd(0, 0) = 0.
// a and b normalised over the same variables, and accepted by check_fits_host.
MPoly gcd(const MPoly& a, const MPoly& b, Pool& pool, const GcdOptions& opt, GcdStats& stats);

}  // namespace gcd6::app
