// A small RAII holder of FLINT's nmod_poly_t, converting to and from the
// library's coefficient arrays (index i = coefficient of x^i, degree -1 = zero).
#pragma once

#include <flint/nmod_poly.h>

#include <cstdint>
#include <vector>

namespace gcd6::peers {

class Nmod {
 public:
  explicit Nmod(std::uint64_t p) { nmod_poly_init(f_, p); }
  Nmod(const long* a, int d, std::uint64_t p) : Nmod(p) { set(a, d); }
  Nmod(const std::vector<long>& a, std::uint64_t p) : Nmod(p) {
    set(a.data(), static_cast<int>(a.size()) - 1);
  }
  Nmod(const Nmod&) = delete;
  Nmod& operator=(const Nmod&) = delete;
  ~Nmod() { nmod_poly_clear(f_); }

  operator nmod_poly_struct*() { return f_; }
  operator const nmod_poly_struct*() const { return f_; }

  void set(const long* a, int d) {
    nmod_poly_zero(f_);
    nmod_poly_fit_length(f_, d + 1 > 0 ? d + 1 : 1);
    for (int i = 0; i <= d; ++i) f_->coeffs[i] = static_cast<mp_limb_t>(a[i]);
    f_->length = d + 1 > 0 ? d + 1 : 0;
    _nmod_poly_normalise(f_);
  }
  int degree() const { return static_cast<int>(nmod_poly_degree(f_)); }
  // Coefficients 0..degree(), empty for zero.
  std::vector<long> coeffs() const {
    return std::vector<long>(f_->coeffs, f_->coeffs + f_->length);
  }

 private:
  nmod_poly_t f_;
};

}  // namespace gcd6::peers
