// Thin adapter to FLINT's nmod_poly for differential tests and benchmarks:
// conversion between coefficient vectors (index i = coefficient of x^i, the
// zero polynomial empty) and nmod_poly_t, with RAII.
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

  // Sets f to a[0..d] (coefficients already reduced); d = -1 gives 0.
  void set(const long* a, int d) {
    nmod_poly_zero(f_);
    for (int i = d; i >= 0; --i) nmod_poly_set_coeff_ui(f_, i, static_cast<ulong>(a[i]));
  }
  void set(const std::vector<long>& a) { set(a.data(), static_cast<int>(a.size()) - 1); }

  // Degree, -1 for the zero polynomial.
  int degree() const { return static_cast<int>(nmod_poly_degree(f_)); }

  // Coefficients 0..degree().
  std::vector<long> coeffs() const {
    std::vector<long> out(static_cast<std::size_t>(degree() + 1));
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<long>(nmod_poly_get_coeff_ui(f_, static_cast<slong>(i)));
    return out;
  }

 private:
  nmod_poly_t f_;
};

}  // namespace gcd6::peers
