// The interpolation command's view of a host polynomial: a packed DAG_POLY in n variables, laid out
// once and then only read by the library's evaluators. The layout itself is the host stand-in's
// (stub/).
#pragma once

#include <gcd6.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "mpoly/dag_builder.hpp"

struct HostTerm {
  std::vector<int> exps;  // exps[i] = exponent of variable i + 1
  std::int64_t coef;
};

class HostPoly {
 public:
  HostPoly(const std::vector<std::string>& vars, const std::vector<HostTerm>& terms) {
    const std::size_t n = vars.size();
    const unsigned w = static_cast<unsigned>(64 / (n + 1));
    // Room: every exponent below 2^w, the total degree in the top field with bit 63 clear.
    const std::uint64_t field_max = w >= 64 ? ~0ULL : (1ULL << w) - 1;
    const unsigned top_bits = static_cast<unsigned>(64 - n * w) - 1;
    for (const HostTerm& t : terms) {
      std::uint64_t total = 0;
      for (int e : t.exps) {
        if (static_cast<std::uint64_t>(e) > field_max) {
          std::fprintf(
              stderr,
              "gcd6 interp: the input does not fit the host's packed monomial: with %zu variables "
              "an exponent has %u bits (at most %" PRIu64 "), not %d\n",
              n, w, field_max, e);
          std::exit(2);
        }
        total += static_cast<std::uint64_t>(e);
      }
      if (top_bits < 63 && total >> top_bits != 0) {
        std::fprintf(
            stderr,
            "gcd6 interp: the input does not fit the host's packed monomial: total degree %" PRIu64
            " needs more than the %u bits left for it\n",
            total, top_bits);
        std::exit(2);
      }
    }
    // Variables, their sequence, then the polynomial, in the host stand-in's arena.
    std::vector<UINT64> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(dag_.variable());
    seq_ = dag_.sequence(v);
    std::vector<gcd6::stub::Term> st;
    st.reserve(terms.size());
    for (const HostTerm& t : terms)
      st.push_back({std::vector<long>(t.exps.begin(), t.exps.end()), static_cast<long>(t.coef)});
    try {
      poly_ = dag_.poly(seq_, st);
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "gcd6 interp: the host cannot lay out the input: %s\n", e.what());
      std::exit(2);
    }
  }
  HostPoly(const HostPoly&) = delete;
  HostPoly& operator=(const HostPoly&) = delete;

  const UINT64* poly() const { return gcd6::stub::ptr(poly_); }
  const UINT64* vars() const { return gcd6::stub::ptr(seq_); }
  long words() const { return getVorluLEN(poly()); }

 private:
  gcd6::stub::Dag dag_;
  UINT64 seq_ = 0, poly_ = 0;
};
