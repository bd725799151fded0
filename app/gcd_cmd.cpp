// gcd6 gcd: the gcd of two polynomials in several variables over Z.
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "commands.hpp"
#include "mgcd.hpp"
#include "random.hpp"
#include "text.hpp"

namespace {

using namespace gcd6::app;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: gcd6 gcd [options] A B\n"
    "       gcd6 gcd [options]            (random A and B: see below)\n"
    "\n"
    "The gcd G of two polynomials in several variables with integer coefficients, by sparse\n"
    "interpolation: A and B are laid out as host objects and read only through the library's\n"
    "readers; G has a positive leading coefficient (lexicographic order, variables in the order\n"
    "they first appear in A, then B); gcd(0, B) is B so normalised.\n"
    "\n"
    "A and B: the polynomial as text, or @FILE to read it from FILE, or - for standard input.\n"
    "  polynomial := [sign] term { sign term }      sign := '+' | '-'\n"
    "  term       := factor { '*' factor }\n"
    "  factor     := integer | name [ '^' integer ]\n"
    "  name       := letter { letter | digit | '_' }\n"
    "  Integers have any number of digits; blanks and line breaks may stand between tokens;\n"
    "  like terms are merged. Example: '3*x^2*y - 5*y^7*z + 2'.\n"
    "\n"
    "Random input, when A and B are not given: G, Abar and Bbar with distinct random monomials,\n"
    "A = G*Abar, B = G*Bbar.\n"
    "  --vars N            variables x1..xN (default 8)\n"
    "  --degree D          partial degrees of G and of each cofactor at most D (default 15)\n"
    "  --gcd-terms T       terms of G (default 4000)\n"
    "  --cofactor-terms C  terms of Abar and of Bbar (default 100)\n"
    "  --coeff-bits B      coefficients 0 < |c| < 2^B (default 30)\n"
    "  --seed S            seed of the random input and of the method's choices (default 1)\n"
    "\n"
    "Options:\n"
    "  --threads N         threads for the evaluations and univariate gcds (default: all cores)\n"
    "  --cofactors         also print A/G and B/G\n"
    "  --output FILE       write G alone to FILE, in the syntax above\n"
    "  --quiet             no progress on standard error\n"
    "  --shift K           first power of the point at the first prime (default: drawn)\n"
    "  --help              this text\n"
    "\n"
    "Exit status: 0 with G found and checked (G divides A and B exactly over Z), 1 when no\n"
    "checked G was found, 2 for bad input (the message names the problem and its position).\n";

[[noreturn]] void bad(const std::string& msg) {
  std::fprintf(stderr, "gcd6 gcd: %s\n", msg.c_str());
  std::exit(2);
}

long number(const char* opt, const char* s, long lo, long hi) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi)
    bad(std::string(opt) + " wants a whole number from " + std::to_string(lo) + " to " +
        std::to_string(hi) + ", not '" + s + "'");
  return v;
}

int all_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

struct Options {
  std::vector<std::string> texts;
  RandomShape shape;
  bool random_given = false;
  int threads = 0;
  bool cofactors = false, quiet = false;
  long shift = -1;
  std::optional<std::string> output;
};

Options parse_args(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) bad(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--vars") {
      o.shape.vars = static_cast<int>(number("--vars", value(), 1, 32));
      o.random_given = true;
    } else if (a == "--degree") {
      o.shape.degree = static_cast<int>(number("--degree", value(), 0, 1 << 20));
      o.random_given = true;
    } else if (a == "--gcd-terms") {
      o.shape.gcd_terms = number("--gcd-terms", value(), 1, 10'000'000);
      o.random_given = true;
    } else if (a == "--cofactor-terms") {
      o.shape.cofactor_terms = number("--cofactor-terms", value(), 1, 10'000'000);
      o.random_given = true;
    } else if (a == "--coeff-bits") {
      o.shape.coeff_bits = static_cast<int>(number("--coeff-bits", value(), 1, 100'000));
      o.random_given = true;
    } else if (a == "--seed") {
      o.shape.seed = static_cast<std::uint64_t>(number("--seed", value(), 0, 0x7fffffffffffffffL));
    } else if (a == "--threads") {
      o.threads = static_cast<int>(number("--threads", value(), 1, 1024));
    } else if (a == "--shift") {
      o.shift = number("--shift", value(), 0, 1L << 60);
    } else if (a == "--cofactors") {
      o.cofactors = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--output") {
      o.output = value();
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      bad("unknown option " + a + " (gcd6 gcd --help lists them)");
    } else {
      o.texts.push_back(a);
    }
  }
  if (!o.texts.empty() && o.texts.size() != 2)
    bad("give two polynomials A and B, or none for random ones (" + std::to_string(o.texts.size()) +
        " given)");
  if (!o.texts.empty() && o.random_given) bad("give A and B or random options, not both");
  if (o.texts.size() == 2 && o.texts[0] == "-" && o.texts[1] == "-")
    bad("only one of A and B can come from standard input");
  if (o.threads == 0) o.threads = all_cores();
  return o;
}

std::string read_text(const std::string& arg, const char* which) {
  if (arg == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    return s.str();
  }
  if (!arg.empty() && arg[0] == '@') {
    std::ifstream in(arg.substr(1), std::ios::binary);
    if (!in)
      bad(std::string("cannot read ") + which + " from '" + arg.substr(1) +
          "': " + std::strerror(errno));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return arg;
}

// Prints f as "lead" followed by its text, wrapped at 100 columns.
void print_poly(const char* lead, const MPoly& f) {
  const std::string s = to_text(f);
  std::string line = lead;
  const std::size_t indent = line.size();
  std::size_t pos = 0;
  bool first = true;
  while (pos < s.size()) {
    // One term: up to the next " + " or " - ".
    std::size_t next = pos + 1;
    while (next < s.size() &&
           !(s[next] == ' ' && next + 1 < s.size() && (s[next + 1] == '+' || s[next + 1] == '-')))
      ++next;
    const std::string piece = s.substr(first ? pos : pos + 1, next - (first ? pos : pos + 1));
    if (!first && line.size() + 1 + piece.size() > 100) {
      std::printf("%s\n", line.c_str());
      line = std::string(indent, ' ') + piece;
    } else {
      line += (first ? "" : " ") + piece;
    }
    first = false;
    pos = next;
  }
  std::printf("%s\n", line.c_str());
}

std::string plural(long k, const char* noun) {
  return std::to_string(k) + " " + noun + (k == 1 ? "" : "s");
}

}  // namespace

int gcd_main(int argc, char** argv) {
  const Options opt = parse_args(argc, argv);
  const auto t_start = Clock::now();
  MPoly A, B;
  std::optional<RandomInput> rnd;
  std::string what;
  double ms_input = 0;
  if (opt.texts.size() == 2) {
    std::vector<std::string> names;
    const char* which[2] = {"A", "B"};
    MPoly* dst[2] = {&A, &B};
    for (int k = 0; k < 2; ++k) {
      const std::string text = read_text(opt.texts[static_cast<std::size_t>(k)], which[k]);
      try {
        *dst[k] = parse_poly(text, names);
      } catch (const TextError& e) {
        std::fprintf(stderr, "gcd6 gcd: bad polynomial %s at position %zu: %s\n%s\n", which[k],
                     e.pos() + 1, e.what(), show_position(text, e.pos()).c_str());
        return 2;
      }
    }
    widen(A, names);
    widen(B, names);
    what = "text, A of " + plural(static_cast<long>(A.size()), "term") + ", B of " +
           plural(static_cast<long>(B.size()), "term") + " in " + plural(A.n(), "variable");
  } else {
    try {
      rnd = random_input(opt.shape);
    } catch (const std::invalid_argument& e) {
      bad(e.what());
    }
    A = rnd->A;
    B = rnd->B;
    const RandomShape& s = opt.shape;
    what = std::string(opt.random_given ? "random" : "built-in random") + ": G of " +
           plural(s.gcd_terms, "term") + " times cofactors of " + plural(s.cofactor_terms, "term") +
           ", " + plural(s.vars, "variable") +
           ",\n           partial degrees <= " + std::to_string(s.degree) +
           " each, coefficients below 2^" + std::to_string(s.coeff_bits) + ", seed " +
           std::to_string(s.seed) + "\n           A of " +
           plural(static_cast<long>(A.size()), "term") + ", B of " +
           plural(static_cast<long>(B.size()), "term");
  }
  ms_input = std::chrono::duration<double, std::milli>(Clock::now() - t_start).count();
  try {
    check_fits_host(A, B);
  } catch (const GcdError& e) {
    bad(std::string("the input does not fit: ") + e.what());
  }

  Pool pool(opt.threads);
  GcdOptions gopt;
  gopt.threads = opt.threads;
  gopt.seed = opt.shape.seed;
  gopt.shift = opt.shift;
  gopt.progress = !opt.quiet;
  GcdStats st;
  MPoly G, qa, qb;
  const auto t0 = Clock::now();
  try {
    G = opt.cofactors ? gcd(A, B, pool, gopt, st, qa, qb) : gcd(A, B, pool, gopt, st);
  } catch (const GcdError& e) {
    std::fprintf(stderr, "gcd6 gcd: %s\n", e.what());
    return e.kind() == ErrorKind::kLimit ? 2 : 1;
  }
  const double ms_gcd = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

  std::printf("gcd6 gcd: the gcd of two polynomials over Z by sparse interpolation\n");
  std::printf("input      %s\n", what.c_str());
  std::printf("threads    %d\n", opt.threads);
  if (!st.choice.empty()) std::printf("choice     %s\n", st.choice.c_str());
  if (st.dense) {
    std::printf(
        "method     dense modular: images modulo %d %s, by evaluation and interpolation down to\n"
        "           univariate gcds (%ld points, %ld unlucky), joined by CRT\n",
        st.primes, st.primes == 1 ? "prime" : "primes", st.probes, st.unlucky);
  } else if (st.main_var >= 0) {
    const std::string second = st.second_var >= 0
                                   ? "s " + A.vars[static_cast<std::size_t>(st.main_var)] + ", " +
                                         A.vars[static_cast<std::size_t>(st.second_var)]
                                   : " " + A.vars[static_cast<std::size_t>(st.main_var)];
    std::printf(
        "method     main variable%s (dense); the others substituted by the powers of one point,\n"
        "           omega^(Kronecker weights) modulo p0 = 29*2^57 + 1 at the first prime\n",
        second.c_str());
    std::printf("primes     %d (p0 and %d further 63-bit %s, with the support known)\n", st.primes,
                st.primes - 1, st.primes - 1 == 1 ? "prime" : "primes");
    std::printf(
        "probes     %ld evaluations of A and B, %ld skipped (unlucky or a vanishing leading "
        "coefficient);\n           %ld nested gcds for the leading coefficients and contents\n",
        st.probes, st.unlucky, st.nested);
    if (st.retries) std::printf("retries    %d\n", st.retries);
  } else {
    std::printf("method     no variable common to A and B: G is the gcd of the contents\n");
  }
  std::printf("terms      G has %s", plural(static_cast<long>(G.size()), "term").c_str());
  if (st.terms_max)
    std::printf(" (at most %ld in one coefficient in the main variables)", st.terms_max);
  std::printf("\n");
  if (opt.output) {
    std::FILE* f = std::fopen(opt.output->c_str(), "w");
    if (!f || std::fprintf(f, "%s\n", to_text(G).c_str()) < 0 || std::fclose(f) != 0) {
      std::fprintf(stderr, "gcd6 gcd: cannot write '%s': %s\n", opt.output->c_str(),
                   std::strerror(errno));
      return 2;
    }
    std::printf("output     G written to %s\n", opt.output->c_str());
  } else {
    print_poly("G = ", G);
  }
  if (opt.cofactors) {
    print_poly("A/G = ", qa);
    print_poly("B/G = ", qb);
  }
  double total = 0;
  for (double m : st.ms) total += m;
  std::printf("stage                                        ms   share\n");
  for (int s = 0; s < kStages; ++s)
    std::printf("  %-38s %9.1f  %5.1f%%\n", stage_name(s), st.ms[s],
                total > 0 ? 100 * st.ms[s] / ms_gcd : 0.0);
  std::printf("  %-38s %9.1f\n", "other", std::max(0.0, ms_gcd - total));
  std::printf("  %-38s %9.1f\n", "total (the gcd)", ms_gcd);
  std::printf("  %-38s %9.1f\n",
              opt.texts.empty() ? "input (random, multiplied out)" : "input (read)", ms_input);
  std::printf(
      "check      G divides A and B exactly over Z (products modulo primes past a bound)\n");
  if (rnd) {
    MPoly q;
    MPoly g0 = rnd->G;
    make_leading_positive(g0);
    if (equal(G, g0))
      std::printf("result     equals the G built\n");
    else if (divide_exact(G, g0, q))
      std::printf("result     a multiple of the G built (the cofactors share a factor)\n");
    else
      std::printf("result     DIFFERS from the G built\n");
  }
  return 0;
}
