// The one adapter to FLINT's nmod_poly for the differential tests: an RAII
// nmod_poly_t converting to and from the library's coefficient arrays (index i
// = coefficient of x^i; degree -1, an empty vector, is the zero polynomial).
#pragma once

#include <flint/nmod_poly.h>

#include <cstdint>
#include <vector>

namespace gcd6::peers {

class FlintPoly {
 public:
  explicit FlintPoly(std::uint64_t p) { nmod_poly_init(f_, p); }
  FlintPoly(const std::vector<long>& a, std::uint64_t p) : FlintPoly(p) { set(a); }
  FlintPoly(const long* a, int d, std::uint64_t p) : FlintPoly(p) { set(a, d); }
  FlintPoly(const FlintPoly&) = delete;
  FlintPoly& operator=(const FlintPoly&) = delete;
  ~FlintPoly() { nmod_poly_clear(f_); }

  nmod_poly_struct* get() { return f_; }
  const nmod_poly_struct* get() const { return f_; }
  operator nmod_poly_struct*() { return f_; }
  operator const nmod_poly_struct*() const { return f_; }

  // f = a[0..d] (coefficients already reduced, leading zeros allowed); d = -1
  // gives 0.
  void set(const long* a, int d) {
    nmod_poly_fit_length(f_, d + 1 > 0 ? d + 1 : 1);
    for (int i = 0; i <= d; ++i) f_->coeffs[i] = static_cast<mp_limb_t>(a[i]);
    f_->length = d + 1 > 0 ? d + 1 : 0;
    _nmod_poly_normalise(f_);
  }
  void set(const std::vector<long>& a) { set(a.data(), static_cast<int>(a.size()) - 1); }

  // Degree, -1 for the zero polynomial.
  int degree() const { return static_cast<int>(nmod_poly_degree(f_)); }

  // Coefficients 0..degree().
  std::vector<long> coeffs() const {
    return std::vector<long>(f_->coeffs, f_->coeffs + f_->length);
  }

 private:
  nmod_poly_t f_;
};

}  // namespace gcd6::peers
