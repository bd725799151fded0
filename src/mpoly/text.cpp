// Reading and writing polynomials as text.
#include "mpoly/text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace gcd6::app {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Reader {
 public:
  Reader(std::string_view s, std::vector<std::string>& names) : s_(s), names_(names) {}

  MPoly read() {
    skip();
    if (at_end()) throw TextError(pos_, "empty polynomial");
    bool first = true;
    while (!at_end()) {
      bool negative = false;
      if (peek() == '+' || peek() == '-') {
        negative = peek() == '-';
        ++pos_;
        skip();
      } else if (!first) {
        throw TextError(pos_, "expected '+', '-', '*' or the end");
      }
      first = false;
      term(negative);
    }
    return build();
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }
  void skip() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }

  void term(bool negative) {
    mpz_class c = negative ? -1 : 1;
    const std::size_t first_factor = factors_.size();
    for (;;) {
      if (at_end()) throw TextError(pos_, "expected a number or a variable after the operator");
      if (is_digit(peek())) {
        const std::size_t start = pos_;
        while (!at_end() && is_digit(peek())) ++pos_;
        const std::string digits(s_.substr(start, pos_ - start));
        c *= mpz_class(digits, 10);
      } else if (is_letter(peek())) {
        const std::size_t start = pos_;
        while (!at_end() && (is_letter(peek()) || is_digit(peek()))) ++pos_;
        const std::string_view name = s_.substr(start, pos_ - start);
        auto it = std::find(names_.begin(), names_.end(), name);
        const auto v = static_cast<std::uint32_t>(it - names_.begin());
        if (it == names_.end()) names_.emplace_back(name);
        long e = 1;
        skip();
        if (!at_end() && peek() == '^') {
          ++pos_;
          skip();
          if (at_end() || !is_digit(peek()))
            throw TextError(pos_, "expected an exponent (digits) after '^'");
          const std::size_t estart = pos_;
          e = 0;
          while (!at_end() && is_digit(peek())) {
            e = e * 10 + (peek() - '0');
            if (e > kMaxExponent)
              throw TextError(estart,
                              "exponent too large (at most " + std::to_string(kMaxExponent) + ")");
            ++pos_;
          }
        }
        // The same variable twice in one term: the exponents add.
        bool merged = false;
        for (std::size_t k = first_factor; k < factors_.size(); ++k) {
          if (factors_[k].first != v) continue;
          factors_[k].second += static_cast<std::uint32_t>(e);
          if (factors_[k].second > static_cast<std::uint64_t>(kMaxExponent))
            throw TextError(start,
                            "exponent too large (at most " + std::to_string(kMaxExponent) + ")");
          merged = true;
        }
        if (!merged) factors_.push_back({v, static_cast<std::uint32_t>(e)});
      } else {
        throw TextError(pos_, "expected a number or a variable");
      }
      skip();
      if (at_end() || peek() != '*') break;
      ++pos_;
      skip();
    }
    starts_.push_back(first_factor);
    coefs_.push_back(std::move(c));
  }

  MPoly build() {
    MPoly f;
    f.vars = names_;
    const std::size_t n = names_.size();
    f.exps.assign(coefs_.size() * n, 0);
    starts_.push_back(factors_.size());
    for (std::size_t k = 0; k < coefs_.size(); ++k)
      for (std::size_t i = starts_[k]; i < starts_[k + 1]; ++i)
        f.exps[k * n + factors_[i].first] = factors_[i].second;
    f.coefs = std::move(coefs_);
    normalise(f);
    return f;
  }

  std::string_view s_;
  std::vector<std::string>& names_;
  std::size_t pos_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> factors_;  // (variable, exponent)
  std::vector<std::size_t> starts_;                               // first factor of each term
  std::vector<mpz_class> coefs_;
};

}  // namespace

MPoly parse_poly(std::string_view text, std::vector<std::string>& names) {
  return Reader(text, names).read();
}

std::string to_text(const MPoly& f) {
  if (f.is_zero()) return "0";
  std::string s;
  const int n = f.n();
  for (std::size_t k = 0; k < f.size(); ++k) {
    const mpz_class& c = f.coefs[k];
    const bool neg = sgn(c) < 0;
    if (k == 0) {
      if (neg) s += "-";
    } else {
      s += neg ? " - " : " + ";
    }
    const mpz_class a = abs(c);
    const std::uint32_t* e = f.exp(k);
    bool mono = false;
    std::string m;
    for (int i = 0; i < n; ++i) {
      if (e[i] == 0) continue;
      if (mono) m += "*";
      m += f.vars[static_cast<std::size_t>(i)];
      if (e[i] > 1) m += "^" + std::to_string(e[i]);
      mono = true;
    }
    if (!mono) {
      s += a.get_str();
    } else {
      if (a != 1) s += a.get_str() + "*";
      s += m;
    }
  }
  return s;
}

std::string show_position(std::string_view text, std::size_t pos) {
  constexpr std::size_t kWindow = 60;
  pos = std::min(pos, text.size());
  const std::size_t from = pos > kWindow ? pos - kWindow : 0;
  const std::size_t to = std::min(text.size(), pos + kWindow);
  std::string line(text.substr(from, to - from));
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  std::string out =
      "  " + std::string(from > 0 ? "..." : "") + line + (to < text.size() ? "..." : "") + "\n  ";
  out += std::string(pos - from + (from > 0 ? 3 : 0), ' ') + "^";
  return out;
}

}  // namespace gcd6::app
