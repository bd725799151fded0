// What the gcd tests share: the seed, A and B read from text, and the failure message that shows
// an input beside both answers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "mpoly/mgcd.hpp"
#include "mpoly/text.hpp"

namespace gcd6::test {

// GCD6_SEED when set, else 1.
inline std::uint64_t base_seed() {
  const char* s = std::getenv("GCD6_SEED");
  return s ? std::strtoull(s, nullptr, 10) : 1;
}

// A and B from text over the same variables.
inline std::pair<app::MPoly, app::MPoly> texts(const char* a, const char* b) {
  std::vector<std::string> names;
  app::MPoly A = app::parse_poly(a, names), B = app::parse_poly(b, names);
  app::widen(A, names);
  app::widen(B, names);
  return {A, B};
}

// "\n  A = ...\n  B = ...\n  ours  = ...\n  FLINT = ..." for a gcd that differs from FLINT's.
inline std::string beside_flint(const app::MPoly& A, const app::MPoly& B, const app::MPoly& got,
                                const app::MPoly& want) {
  return "\n  A = " + app::to_text(A) + "\n  B = " + app::to_text(B) +
         "\n  ours  = " + app::to_text(got) + "\n  FLINT = " + app::to_text(want);
}

}  // namespace gcd6::test
