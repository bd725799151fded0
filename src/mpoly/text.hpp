// The text form of a polynomial, read and written by the program:
//
//   polynomial := [sign] term { sign term }
//   term       := factor { '*' factor }
//   factor     := integer | name [ '^' integer ]
//   name       := letter { letter | digit | '_' }      (letters include '_')
//   sign       := '+' | '-'
//
// Blanks (spaces, tabs, line breaks) may stand between any two tokens. Integers have any number
// of digits; an exponent is at most kMaxExponent. Like terms are merged.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mpoly/mpoly.hpp"

namespace gcd6::app {

inline constexpr long kMaxExponent = 1L << 30;

// A reading error at byte `pos` (0-based) of the text.
class TextError : public std::runtime_error {
 public:
  TextError(std::size_t pos, const std::string& what) : std::runtime_error(what), pos_(pos) {}
  std::size_t pos() const { return pos_; }

 private:
  std::size_t pos_;
};

// Reads text into a polynomial over `names`, appending the names it meets that are not there yet;
// the result has every name of `names` (as extended) as its variables. Throws TextError.
MPoly parse_poly(std::string_view text, std::vector<std::string>& names);

// The polynomial in the syntax above ("0" for zero): `c*x^e*y^f + ...`, one line.
std::string to_text(const MPoly& f);

// The text with a caret under byte pos, for error messages: two lines, each indented by two
// spaces; a long text is cut around pos.
std::string show_position(std::string_view text, std::size_t pos);

}  // namespace gcd6::app
