// The text reader against FLINT's parser: random expressions with sums, products, signs, nested
// parentheses and powers of parenthesised sums read to the same polynomial as
// fmpz_mpoly_set_str_pretty makes of them, with '^' and with '**'; and what is read prints back
// to text that reads to the same polynomial.
#include "mpoly/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "mpoly/mpoly.hpp"
#include "peers/flint_mpoly.hpp"

namespace {

using namespace gcd6::mpoly;

const char* const kVars[] = {"x", "y", "z", "w"};

struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    s += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

std::string blank(Rng& r) { return r.below(3) == 0 ? " " : ""; }

// An expression in the syntax both parsers read; depth bounds the nesting of parentheses.
std::string expression(Rng& r, int depth) {
  std::string s;
  const int terms = 1 + r.below(3);
  for (int t = 0; t < terms; ++t) {
    const bool minus = r.below(2) == 0;
    if (t > 0 || minus) s += blank(r) + (minus ? "-" : "+") + blank(r);
    const int factors = 1 + r.below(3);
    for (int f = 0; f < factors; ++f) {
      if (f > 0) s += blank(r) + "*" + blank(r);
      const int kind = r.below(depth > 0 ? 4 : 3);
      if (kind == 0) {
        // Integers: small, or of 25 to 40 digits.
        if (r.below(4) == 0) {
          const int digits = 25 + r.below(16);
          s += std::to_string(1 + r.below(9));
          for (int d = 1; d < digits; ++d) s += std::to_string(r.below(10));
        } else {
          s += std::to_string(r.below(21));
        }
      } else if (kind <= 2) {
        s += kVars[r.below(4)];
        if (r.below(2) == 0) s += blank(r) + "^" + blank(r) + std::to_string(r.below(5));
      } else {
        s += "(" + blank(r) + expression(r, depth - 1) + blank(r) + ")";
        if (r.below(2) == 0) s += "^" + std::to_string(r.below(4));
      }
    }
  }
  return s;
}

// FLINT's parser takes no blanks: they are left out for it.
MPoly flint_read(std::string s, bool& ok) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  gcd6::test::FlintCtx ctx(4);
  fmpz_mpoly_t f;
  fmpz_mpoly_init(f, ctx.ctx);
  const char* names[4] = {kVars[0], kVars[1], kVars[2], kVars[3]};
  ok = fmpz_mpoly_set_str_pretty(f, s.c_str(), names, ctx.ctx) == 0;
  MPoly g = gcd6::test::from_flint(f, {"x", "y", "z", "w"}, ctx.ctx);
  fmpz_mpoly_clear(f, ctx.ctx);
  return g;
}

MPoly ours(const std::string& s) {
  std::vector<std::string> names = {"x", "y", "z", "w"};
  return parse_poly(s, names);
}

std::string with_stars(std::string s) {
  for (std::size_t i = 0; (i = s.find('^', i)) != std::string::npos; i += 2) s.replace(i, 1, "**");
  return s;
}

TEST(TextReader, MatchesFlintOnRandomExpressions) {
  const char* env = std::getenv("GCD6_SEED");
  const std::uint64_t seed = env ? std::strtoull(env, nullptr, 10) : 20270104;
  const char* sc = std::getenv("GCD6_TEST_SCALE");
  const int rounds = 2000 * (sc ? std::max(1, std::atoi(sc)) : 1);
  Rng r{seed};
  int refused = 0;
  for (int i = 0; i < rounds; ++i) {
    const std::string s = expression(r, 2);
    bool ok = false;
    const MPoly want = flint_read(s, ok);
    ASSERT_TRUE(ok) << "FLINT does not read it: seed " << seed << ", round " << i << ": " << s;
    for (const std::string& text : {s, with_stars(s)}) {
      MPoly got;
      try {
        got = ours(text);
      } catch (const TextError& e) {
        // An expansion past the limits is refused only where the answer is large.
        const bool limit = std::string(e.what()).rfind("the expansion is too large", 0) == 0;
        if (limit && want.size() > 2000) {
          ++refused;
          break;
        }
        FAIL() << "seed " << seed << ", round " << i << ": '" << text << "' refused at "
               << e.pos() + 1 << ": " << e.what() << " (FLINT: " << want.size() << " terms)";
      }
      ASSERT_TRUE(equal(got, want))
          << "seed " << seed << ", round " << i << ": " << text << "\n ours:  " << to_text(got)
          << "\n FLINT: " << to_text(want);
    }
    const MPoly back = ours(to_text(want));
    ASSERT_TRUE(equal(back, want)) << "printed text of round " << i << " reads differently";
  }
  EXPECT_LT(refused, rounds / 100) << "seed " << seed;
}

// Refusals name their problem where it stands; the limits hold at their edges.
TEST(TextReader, RefusalsAndLimits) {
  struct Row {
    const char* text;
    std::size_t pos;  // 1-based
    const char* what;
  };
  const Row rows[] = {
      {"3x", 2, "a product needs '*': write 3*x"},
      {"x^2 / 4", 5, "the coefficients must be integers: '/' divides by 4"},
      {"1.5*x", 1, "the coefficients must be integers: 1.5 has the denominator 10 "},
      // Exponents to 2^63 - 1: past it in the digits, in like factors of a product, in a power
      // of a parenthesised power, in a power of a sum, and in an expansion's products.
      {"x^9223372036854775808", 3, "exponent too large (at most 9223372036854775807)"},
      {"x^99999999999999999999999", 3, "exponent too large"},
      {"y + x^9223372036854775807*x", 5, "exponent too large"},
      {"x^4611686018427387904*y*x^4611686018427387904", 1, "exponent too large"},
      {"(x^2)^4611686018427387904", 1, "exponent too large"},
      {"(x^4611686018427387904 + 1)^2", 1, "exponent too large"},
      {"(x + y)*(x^9223372036854775807 - 1)", 1, "exponent too large"},
      {"2^9223372036854775807*x", 1, "the powers make coefficients of more than"},
      // A parenthesis left open, or closed twice, is found before any product is multiplied out
      // (and before the limits of the expansions are looked at).
      {"(x+y+z+w+1)^9*(x+y+z+w+1)^9*(x+y+z+w+1)^9*(x - 1", 49,
       "expected ')' to close the '(' at position 43"},
      {"(x+y+z+w+1)^50*(x-1))", 21, "a ')' with no '(' before it"},
      {"(x+y+1)^9*(x+1)^9 + 3x*(y", 22, "a product needs '*': write 3*x"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> names;
    try {
      (void)parse_poly(row.text, names);
      ADD_FAILURE() << row.text << " was read";
    } catch (const TextError& e) {
      EXPECT_EQ(e.pos() + 1, row.pos) << row.text;
      EXPECT_EQ(std::string(e.what()).rfind(row.what, 0), 0u) << row.text << ": " << e.what();
    }
  }
  // One multiplication of 1024 by 1024 terms forms 2^20 products, the most allowed; of 1025 by
  // 1024 terms, one too many.
  auto sum = [](const char* v, int terms) {
    std::string t = "(1";
    for (int e = 1; e < terms; ++e) t += std::string(" + ") + v + "^" + std::to_string(e);
    return t + ")";
  };
  std::vector<std::string> names;
  EXPECT_EQ(parse_poly(sum("x", 1024) + "*" + sum("y", 1024), names).size(), 1024u * 1024u);
  const std::string over = "2*" + sum("x", 1025) + "*" + sum("y", 1024);
  try {
    (void)parse_poly(over, names);
    ADD_FAILURE() << "1025 * 1024 products were formed";
  } catch (const TextError& e) {
    EXPECT_EQ(e.pos(), 0u);
    EXPECT_EQ(std::string(e.what()).rfind("the expansion is too large: it would form more than "
                                          "1048576 products of terms in one multiplication",
                                          0),
              0u)
        << e.what();
  }
  // At the exponent limit: read, and printed back as it was.
  const std::pair<const char*, Exp> at[] = {
      {"x^9223372036854775807", kMaxExponent},
      {"(x^3)^3074457345618258602*y - 1", kMaxExponent - 1},
      {"x^4611686018427387904*x^4611686018427387903 + x", kMaxExponent}};
  for (const auto& [text, e] : at) {
    const MPoly f = parse_poly(text, names);
    EXPECT_EQ(f.exp(0)[0], e) << text;
    EXPECT_TRUE(equal(parse_poly(to_text(f), names), f)) << text;
  }
  EXPECT_EQ(to_text(parse_poly("1^9223372036854775807*x + 0^9223372036854775807", names)), "x");
  // The variable limit, at the name that passes it and not before.
  std::vector<std::string> vars;
  EXPECT_EQ(parse_poly("a + b", vars, 2).n(), 2);
  try {
    (void)parse_poly("a*b + c", vars, 2);
    ADD_FAILURE() << "a third variable was read";
  } catch (const TextError& e) {
    EXPECT_EQ(e.pos(), 6u);
    EXPECT_STREQ(e.what(), "too many variables: 3 (at most 2)");
  }
}

// Texts of many names met late and in any order, with like terms (some cancelling) and
// exponents that pack into one word, two words, or neither, read as FLINT's parser reads them
// over the same names.
TEST(TextReader, ManyNamesAnyOrderMatchFlint) {
  const char* env = std::getenv("GCD6_SEED");
  const std::uint64_t seed = env ? std::strtoull(env, nullptr, 10) : 20270105;
  Rng r{seed};
  for (const int vars : {3, 40, 64, 65, 150})
    for (const Exp top : {Exp{3}, Exp{1} << 20, Exp{1} << 40})
      for (int rep = 0; rep < 3; ++rep) {
        std::string s;
        const int terms = 1 + r.below(400);
        for (int t = 0; t < terms; ++t) {
          const bool minus = r.below(2) == 0;
          if (t > 0 || minus) s += minus ? " - " : " + ";
          s += std::to_string(r.below(4) == 0 ? 0 : 1 + r.below(1000));
          for (int f = r.below(6); f > 0; --f) {
            // Names from the whole range late in the text, from a few at its start.
            const int v = r.below(t < terms / 2 ? std::min(vars, 4) : vars);
            s += "*v" + std::to_string(v);
            if (r.below(2)) s += "^" + std::to_string(r.next() % (top + 1));
          }
          if (r.below(8) == 0) s += " - " + s.substr(s.rfind(minus ? '-' : '+') + 1);
        }
        // Once, every name given beforehand (as B is read after A), in reverse order.
        std::vector<std::string> names;
        if (rep == 1)
          for (int v = vars - 1; v >= 0; --v) names.push_back("v" + std::to_string(v));
        MPoly got;
        try {
          got = parse_poly(s, names);
        } catch (const TextError& e) {
          FAIL() << "seed " << seed << ": '" << s << "' refused at " << e.pos() + 1 << ": "
                 << e.what();
        }
        if (names.empty()) continue;  // FLINT wants a variable
        std::string flat = s;
        flat.erase(std::remove(flat.begin(), flat.end(), ' '), flat.end());
        gcd6::test::FlintCtx ctx(static_cast<int>(names.size()));
        fmpz_mpoly_t f;
        fmpz_mpoly_init(f, ctx.ctx);
        std::vector<const char*> cn;
        for (const std::string& n : names) cn.push_back(n.c_str());
        ASSERT_EQ(fmpz_mpoly_set_str_pretty(f, flat.c_str(), cn.data(), ctx.ctx), 0) << flat;
        const MPoly want = gcd6::test::from_flint(f, names, ctx.ctx);
        fmpz_mpoly_clear(f, ctx.ctx);
        ASSERT_TRUE(equal(got, want))
            << "seed " << seed << ", " << vars << " names, exponents to " << top << ": " << s
            << "\n ours:  " << to_text(got) << "\n FLINT: " << to_text(want);
      }
}

}  // namespace
