// The text form of a polynomial, read and written by the program:
//
//   polynomial := [sign] product { sign product }
//   product    := factor { '*' factor }
//   factor     := { sign } primary [ power exponent ]
//   primary    := integer | name | '(' polynomial ')'
//   power      := '^' | '**'
//   exponent   := digits
//   name       := letter { letter | digit | '_' }      (letters include '_')
//   sign       := '+' | '-'
//
// Blanks (spaces, tabs, line breaks) may stand between any two tokens, but not inside '**'. A sign
// binds less tightly than a power: -x^2 is -(x^2). Integers have any number of digits; an exponent
// is at most kMaxExponent (2^63 - 1, mpoly.hpp), and so is each exponent of the result (of a
// product, a power of a parenthesised power, and like factors multiplied); a power of a power
// needs parentheses. Products of parenthesised sums and their powers are multiplied out; like terms
// are merged. Refused with a message: a product without '*' ("write 3*x"), a division or a decimal
// fraction (the message names the denominator), parentheses nested deeper than kMaxNesting, and an
// expansion past the limits below, each checked before the multiplication it would take. In a
// text whose parentheses do not balance, the first fault of its syntax is named before any product
// is multiplied out (so before any limit of the expansions).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mpoly/mpoly.hpp"

namespace gcd6::mpoly {

inline constexpr int kMaxNesting = 256;
// One multiplication of expanded factors forms at most this many products of terms (a product
// of a terms by b terms forms a*b; p^e is multiplied out as p*p*...*p and bounded beforehand by
// the terms each p^k can have); so the memory of an expansion stays within a few hundred bytes
// times this.
inline constexpr unsigned long kMaxExpansionTerms = 1UL << 20;
// All the expansions of one text form at most this many products of terms.
inline constexpr unsigned long kMaxExpansionWork = 1UL << 24;
// All the powers of one text (an integer's, or a parenthesised sum's, whose coefficients are
// bounded by (terms * largest coefficient)^e) make coefficients of at most this many bits.
inline constexpr unsigned long kMaxPowerBits = 1UL << 26;

// A reading error at byte `pos` (0-based) of the text.
class TextError : public std::runtime_error {
 public:
  TextError(std::size_t pos, const std::string& what) : std::runtime_error(what), pos_(pos) {}
  std::size_t pos() const { return pos_; }

 private:
  std::size_t pos_;
};

// Reads text into a polynomial over `names`, appending the names it meets that are not there yet;
// the result has every name of `names` (as extended) as its variables. A name that would make
// `names` longer than max_vars is refused where it stands ("too many variables: N"). Memory: the
// text is read once into the result's own form (a word per variable and term, up to half as many
// again while names are still being met) while it has at most 64 names, and past that into about
// 24 bytes per term and 12 per factor of the text beside the result; plus each term's integer.
// Throws TextError.
MPoly parse_poly(std::string_view text, std::vector<std::string>& names,
                 std::size_t max_vars = static_cast<std::size_t>(-1));

// The polynomial in the syntax above ("0" for zero): `c*x^e*y^f + ...`, one line.
std::string to_text(const MPoly& f);

// Text shown safely on a terminal: each control byte, DEL and each byte from 0x80 as an escape
// (\n, \t, \r, \0 or \xHH), a backslash doubled.
std::string escaped(std::string_view text);

// The text with a caret under byte pos, for error messages: two lines, each indented by two
// spaces, escaped as above; a long text is cut around pos.
std::string show_position(std::string_view text, std::size_t pos);

}  // namespace gcd6::mpoly
