// The greatest common divisor of two polynomials in several variables over Z, by sparse
// interpolation through the library's readers and toolkit.
#pragma once

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>

#include "mpoly/mpoly.hpp"
#include "mpoly/pool.hpp"

namespace gcd6::mpoly {

// The engine's limits (each is checked, and an input beyond one gets a LimitError that names it):
//   kMaxVars             variables of A and B together; each term holds one exponent per variable
//   exponents            any from 0 to kMaxExponent = 2^63 - 1 (mpoly.hpp), as the text reader
//                        and the C interface take them. They first come down by the monomial
//                        content (the smallest exponent of each variable) and by the gcd of
//                        each variable's exponents (deflation); the limits below are on what is
//                        left.
//   kMaxMainDegreeLimit  degree of A and B in the main variable (the dense univariate images).
//                        The main variable is one common to A and B of degree at most
//                        max(64, terms of A and B), when there is one; the others are
//                        substituted.
//   substituted          min(deg_v A, deg_v B) below 29 * 2^57 for each substituted variable v
//                        (the gcd's exponent in v is read as a logarithm modulo p0 - 1), any
//                        number of them: in one Kronecker substitution while the product of
//                        (bound + 1) fits p0 - 1, in groups of a staged substitution past it.
//                        Past the other input's degree, an exponent is only evaluated.
//   nested gcds          the gcds of the leading coefficients and contents in the main variable
//                        meet the same limits: one of polynomials in variables of degree past
//                        2^24 alone (after deflation) is refused. Where the inputs have such
//                        variables, the main variable is one whose leading coefficient in A or
//                        in B is free of them, when there is one.
//   terms                at most 2^30 in A and in B
// Inputs that a DAG_POLY holds (at most 32 variables, each exponent within the packed field of
// floor(64 / (n + 1)) bits) are read through DAG_POLYs; the others as term arrays.
inline constexpr int kMaxVars = 4096;
inline constexpr int kMaxMainDegreeLimit = 1 << 24;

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
  kStageCheck,       // primitive part and the certificate (G divides A and B over Z)
  kStageDense,       // the dense method's images (evaluations, polgcd64s, interpolation)
  kStages
};
const char* stage_name(int s);

struct GcdOptions {
  int threads = 1;
  std::uint64_t seed = 1;
  long shift = -1;        // first power of the point at the first prime; -1 draws it
  bool progress = false;  // stage and percent on standard error once a run passes a second
  // How A, B and Gamma are read: kAuto takes DAG_POLYs where they hold the input, term arrays
  // elsewhere; kTerms always term arrays (tests). group_bits < 57 cuts the groups of a staged
  // substitution smaller, and with stage forces one (tests).
  enum class Reader { kAuto, kTerms } reader = Reader::kAuto;
  int group_bits = 57;
  bool stage = false;
  // The method: chosen per input and subproblem by the cost model (choose.hpp), or the sparse
  // interpolation everywhere, or the dense method wherever it applies (it falls back to the
  // sparse one when it gives up).
  enum class Force { kChosen, kSparse, kDense } force = Force::kChosen;
  bool early = true;  // the early answers at the top (A = +-B, A | B, gcd 1, contents only)
  // The substituted variables whose degrees join the second main variable's in the images: -1
  // chooses them by the cost model, k >= 0 takes the first k candidates (tests).
  int graded = -1;
};

struct GcdStats {
  int primes = 0;       // primes of the top-level interpolation
  int lifted = 0;       // of them, those served by images taken once over Z (few terms open)
  long probes = 0;      // evaluations of A and B there, at every prime
  long unlucky = 0;     // evaluations skipped: a leading coefficient vanished or the gcd too high
  int retries = 0;      // interpolations started again after a failed check
  long nested = 0;      // gcds of leading coefficients and contents, at every depth
  int main_var = -1;    // index of the main variable, -1 when none was needed
  int second_var = -1;  // index of the second one, kept dense in the images, or -1
  int graded = 0;       // substituted variables whose degrees join the second one's (0: none)
  long terms_max = 0;   // most terms of one coefficient in the main variable
  bool terms = false;   // A and B read as term arrays (not DAG_POLYs) at the top
  int groups = 0;       // groups of the staged substitution at the top (0: one Kronecker)
  double ms[kStages] = {};
  std::string choice;  // the method chosen at the top and why (one line), or the early answer
  bool dense = false;  // the dense method gave G at the top
};

// Why a gcd has no answer. The kinds are types, and the program and the C interface map them to
// their exit statuses and status codes (kind() gives the same as a value, for a switch):
//   LimitError          the input is beyond what the method takes (variables, packed exponents,
//                       degrees, terms); said plainly, nothing is wrong with it as a polynomial
//   NoCertificateError  every interpolation failed its exact check: the method gave up
//   InternalError       a fault of the engine (an invariant broken); worth a report
// Bad text is a TextError (text.hpp), with its position; memory that cannot be had is
// std::bad_alloc.
enum class ErrorKind { kLimit, kNoCertificate, kInternal };

class GcdError : public std::runtime_error {
 public:
  explicit GcdError(const std::string& what, ErrorKind kind = ErrorKind::kLimit)
      : std::runtime_error(what), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};
class LimitError : public GcdError {
 public:
  explicit LimitError(const std::string& what) : GcdError(what, ErrorKind::kLimit) {}
};
class NoCertificateError : public GcdError {
 public:
  explicit NoCertificateError(const std::string& what)
      : GcdError(what, ErrorKind::kNoCertificate) {}
};
class InternalError : public GcdError {
 public:
  explicit InternalError(const std::string& what) : GcdError(what, ErrorKind::kInternal) {}
};

// The default thread count for A and B of `terms` terms together on a machine of `cores`
// (tuning_threads.hpp): one thread for small inputs, every core for large ones.
int default_threads(std::size_t terms, int cores);

// Checks a and b against the engine's limits above; throws LimitError naming the problem.
void check_fits_host(const MPoly& a, const MPoly& b);
// True when a DAG_POLY holds every term of a and b (the readers' variables and packed fields).
bool fits_dag(const MPoly& a, const MPoly& b);

// G = gcd(a, b) with a positive leading coefficient; gcd(0, b) = b so normalised; gcd(0, 0) = 0.
// a and b normalised over the same variables, and accepted by check_fits_host.
// Throws the errors above and std::bad_alloc. Calls on separate data from several threads at
// once are safe and give the results calls one at a time give (each call has its own pool).
MPoly gcd(const MPoly& a, const MPoly& b, Pool& pool, const GcdOptions& opt, GcdStats& stats);
// The same G, and abar = a / G, bbar = b / G: the quotients of the certificate's exact division
// (nothing is divided again). gcd(0, 0) = 0 has the cofactors 0 and 0; gcd(0, b) = +-b has 0
// and +-1.
MPoly gcd(const MPoly& a, const MPoly& b, Pool& pool, const GcdOptions& opt, GcdStats& stats,
          MPoly& abar, MPoly& bbar);

// The lock around the toolkit's process-wide generator (seed, mult: rand64s, polrand64s,
// polsplit64s, polroots64s), one for the whole process: every call of them from this library
// holds it.
std::mutex& toolkit_generator();

}  // namespace gcd6::mpoly
