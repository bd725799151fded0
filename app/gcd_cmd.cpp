// gcd6 gcd: the gcd of two polynomials in several variables over Z.
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "commands.hpp"
#include "io.hpp"
#include "mgcd.hpp"
#include "mpoly/engine_base.hpp"  // detail::kMaxVars
#include "random.hpp"
#include "text.hpp"
#include "text_parallel.hpp"

namespace {

using namespace gcd6::app;
using namespace gcd6::mpoly;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: gcd6 gcd [options] [--] A B\n"
    "       gcd6 gcd [options] [--] @FILE     (A and B from one file: see below)\n"
    "       gcd6 gcd [options]                (random A and B: see below)\n"
    "\n"
    "The gcd G of two polynomials in several variables with integer coefficients, by sparse\n"
    "interpolation: A and B are laid out as host objects and read only through the library's\n"
    "readers; G has a positive leading coefficient (lexicographic order, variables in the order\n"
    "they first appear in A, then B); gcd(0, B) is B so normalised.\n"
    "\n"
    "Standard output carries the results alone, in the input syntax: G on one line, and with\n"
    "--cofactors A/G and B/G on the next two. The report, the stage table and progress go to\n"
    "standard error; --quiet silences them.\n"
    "\n"
    "A and B: the polynomial as text, or @FILE to read it from FILE, or - (or @-) for standard\n"
    "input. A single @FILE (or -) holds both: A and B on either side of a ';' if the text has\n"
    "one, otherwise on its two non-empty lines.\n"
    "  polynomial := [sign] product { sign product }     sign := '+' | '-'\n"
    "  product    := factor { '*' factor }\n"
    "  factor     := { sign } primary [ power exponent ]   power := '^' | '**'\n"
    "  primary    := integer | name | '(' polynomial ')'\n"
    "  name       := letter { letter | digit | '_' }\n"
    "  Integers have any number of digits, exponents are digits (at most 2^63 - 1); blanks and\n"
    "  line breaks may stand between tokens; -x^2 is -(x^2); products and powers of parenthesised\n"
    "  sums are multiplied out and like terms merged. Example: '3*x^2*y - (y - 2*z)**3 + 2'.\n"
    "  Refused: 3x (write 3*x), divisions and decimals, more than @MAXVARS@ variables in A and B, "
    "an\n"
    "  expansion forming more than 2^20 products of terms in one multiplication or 2^24 in all.\n"
    "\n"
    "Random input, when A and B are not given: G, Abar and Bbar with distinct random monomials,\n"
    "A = G*Abar, B = G*Bbar.\n"
    "  --vars N            variables x1..xN, at most @MAXVARS@ (default 8)\n"
    "  --degree D          partial degrees of G and of each cofactor at most D (default 15)\n"
    "  --gcd-terms T       terms of G (default 4000)\n"
    "  --cofactor-terms C  terms of Abar and of Bbar (default 100)\n"
    "  --coeff-bits B      coefficients 0 < |c| < 2^B (default 30)\n"
    "  --seed S            seed of the random input and of the method's choices (default 1)\n"
    "\n"
    "Options:\n"
    "  --threads N         threads for reading, layout and the gcd (default: by the size, up to "
    "all cores)\n"
    "  --cofactors         also print A/G and B/G\n"
    "  --output FILE       write G to FILE in place of standard output (- is standard output)\n"
    "  --cofactor-output FILE  write A/G and B/G to FILE, one a line (implies --cofactors)\n"
    "  --max-input BYTES   refuse an input file of more than BYTES bytes (default 1073741824;\n"
    "                      a suffix k, M or G multiplies by 2^10, 2^20, 2^30)\n"
    "  --quiet             no report and no progress on standard error\n"
    "  --shift K           first power of the point at the first prime (default: drawn)\n"
    "  --version           the version\n"
    "  --help              this text\n"
    "  --                  the end of the options: every later argument is A, B or @FILE\n"
    "\n"
    "Exit status: 0 with G found and checked (G divides A and B exactly over Z), 1 when no\n"
    "checked G was found, 2 for bad input, an input that cannot be read or a failed write (the\n"
    "message names the problem and its position), 3 when memory ran out (\"out of memory\").\n";

[[noreturn]] void bad(const std::string& msg) {
  std::fprintf(stderr, "gcd6 gcd: %s\n", msg.c_str());
  std::exit(kExitBadInput);
}

long number(const char* opt, const char* s, long lo, long hi) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi)
    bad(std::string(opt) + " wants a whole number from " + std::to_string(lo) + " to " +
        std::to_string(hi) + ", not '" + escaped(s) + "'");
  return v;
}

// A byte count: digits and an optional k, M or G (binary multiples).
std::size_t bytes(const char* opt, const char* s) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(s, &end, 10);
  int shift = 0;
  if (end != s && *end != '\0' && end[1] == '\0') {
    shift = *end == 'k' || *end == 'K' ? 10 : *end == 'M' ? 20 : *end == 'G' ? 30 : -1;
    if (shift > 0) ++end;
  }
  if (errno != 0 || end == s || *end != '\0' || *s == '-' || shift < 0 || v == 0 ||
      v > (std::numeric_limits<unsigned long long>::max() >> 1 >> shift))
    bad(std::string(opt) + " wants a positive byte count (digits, optionally followed by k, M or " +
        "G), not '" + escaped(s) + "'");
  return static_cast<std::size_t>(v << shift);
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
  std::size_t max_input = kDefaultMaxInput;
  std::string output = "-";
  std::string cofactor_output = "-";
};

Options parse_args(int argc, char** argv) {
  Options o;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) bad(a + " needs a value");
      return argv[++i];
    };
    if (options_end) {
      o.texts.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--help" || a == "-h") {
      std::string text = kUsage;
      for (std::size_t at; (at = text.find("@MAXVARS@")) != std::string::npos;)
        text.replace(at, 9, std::to_string(detail::kMaxVars));
      std::exit(print_text(text));
    } else if (a == "--version") {
      std::exit(print_version());
    } else if (a == "--vars") {
      o.shape.vars = static_cast<int>(number("--vars", value(), 1, detail::kMaxVars));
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
    } else if (a == "--max-input") {
      o.max_input = bytes("--max-input", value());
    } else if (a == "--cofactors") {
      o.cofactors = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--output") {
      o.output = value();
    } else if (a == "--cofactor-output") {
      o.cofactor_output = value();
      o.cofactors = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      bad("unknown option " + escaped(a) + " (gcd6 gcd --help lists them)");
    } else {
      o.texts.push_back(a);
    }
  }
  const bool one_file = o.texts.size() == 1 && (o.texts[0] == "-" || o.texts[0].rfind('@', 0) == 0);
  if (!o.texts.empty() && o.texts.size() != 2 && !one_file)
    bad("give two polynomials A and B, one @FILE holding both, or none for random ones (" +
        std::to_string(o.texts.size()) + " given)");
  if (!o.texts.empty() && o.random_given) bad("give A and B or random options, not both");
  auto is_stdin = [](const std::string& t) { return t == "-" || t == "@-"; };
  if (o.texts.size() == 2 && is_stdin(o.texts[0]) && is_stdin(o.texts[1]))
    bad("only one of A and B can come from standard input");
  // threads 0: the default, which follows the work (default_threads, once the sizes are known).
  return o;
}

// The text of one argument: "-" or "@-" standard input, "@FILE" the file, otherwise itself.
std::string read_text(const std::string& arg, std::size_t limit, const char* what) {
  if (arg == "-") return read_input("-", limit, what);
  if (!arg.empty() && arg[0] == '@') return read_input(arg.substr(1), limit, what);
  return arg;
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A and B from one text: either side of its ';', or its two non-empty lines.
void split_pair(const std::string& text, const std::string& from, std::string& a, std::string& b) {
  const std::size_t semi = text.find(';');
  if (semi != std::string::npos) {
    if (text.find(';', semi + 1) != std::string::npos)
      bad(from + " holds more than one ';': give A; B");
    a = text.substr(0, semi);
    b = text.substr(semi + 1);
    return;
  }
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    const std::string_view line = std::string_view(text).substr(at, nl - at);
    if (!blank(line)) {
      if (lines.size() == 2)
        bad(from +
            " holds more than two non-empty lines: give A and B on one line each, or "
            "A; B");
      lines.emplace_back(line);
    }
    at = nl + 1;
  }
  if (lines.size() != 2)
    bad(from + " holds " + std::to_string(lines.size()) + " non-empty line" +
        (lines.size() == 1 ? "" : "s") + ": give A and B on one line each, or A; B");
  a = std::move(lines[0]);
  b = std::move(lines[1]);
}

std::string plural(long k, const char* noun) {
  return std::to_string(k) + " " + noun + (k == 1 ? "" : "s");
}

}  // namespace

int gcd_main(int argc, char** argv) {
  const Options opt = parse_args(argc, argv);
  if (opt.quiet) silence_library();
  std::FILE* rep = opt.quiet ? nullptr : stderr;
  const auto t_start = Clock::now();
  MPoly A, B;
  std::optional<RandomInput> rnd;
  std::string what;
  double ms_input = 0;
  int threads = 1;
  std::optional<Pool> pool;
  if (!opt.texts.empty()) {
    std::string text[2];
    try {
      if (opt.texts.size() == 1) {
        const std::string& t = opt.texts[0];
        split_pair(read_text(t, opt.max_input, "A and B"),
                   t == "-" || t == "@-" ? "standard input" : "'" + escaped(t.substr(1)) + "'",
                   text[0], text[1]);
      } else {
        for (int k = 0; k < 2; ++k)
          text[k] =
              read_text(opt.texts[static_cast<std::size_t>(k)], opt.max_input, k == 0 ? "A" : "B");
      }
    } catch (const ReadError& e) {
      bad(e.message);
    }
    // The texts are read on the threads the gcd will have: about 60 bytes to a term.
    threads = opt.threads ? opt.threads
                          : default_threads((text[0].size() + text[1].size()) / 60, all_cores());
    pool.emplace(threads);
    std::vector<std::string> names;
    const char* which[2] = {"A", "B"};
    MPoly* dst[2] = {&A, &B};
    for (int k = 0; k < 2; ++k) {
      try {
        *dst[k] = parse_poly_parallel(text[k], names, detail::kMaxVars, *pool);
      } catch (const TextError& e) {
        std::fprintf(stderr, "gcd6 gcd: bad polynomial %s at position %zu: %s\n%s\n", which[k],
                     e.pos() + 1, e.what(), show_position(text[k], e.pos()).c_str());
        return kExitBadInput;
      }
      std::string().swap(text[k]);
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
    A = std::move(rnd->A);  // rnd keeps G alone for the check below
    B = std::move(rnd->B);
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

  if (!pool) {
    threads = opt.threads ? opt.threads : default_threads(A.size() + B.size(), all_cores());
    pool.emplace(threads);
  }
  GcdOptions gopt;
  gopt.threads = threads;
  gopt.seed = opt.shape.seed;
  gopt.shift = opt.shift;
  gopt.progress = !opt.quiet;
  GcdStats st;
  MPoly G, qa, qb;
  const auto t0 = Clock::now();
  try {
    G = opt.cofactors ? gcd(A, B, *pool, gopt, st, qa, qb) : gcd(A, B, *pool, gopt, st);
  } catch (const GcdError& e) {
    std::fprintf(stderr, "gcd6 gcd: %s\n", e.what());
    return e.kind() == ErrorKind::kLimit ? kExitBadInput : 1;
  }
  const double ms_gcd = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

  // The results: G, then the cofactors, each on one line.
  std::string error;
  {
    Output out(opt.output);
    out.line(to_text(G));
    if (!out.close(error)) {
      std::fprintf(stderr, "gcd6 gcd: cannot write G to %s: %s\n", escaped(out.name()).c_str(),
                   error.c_str());
      return kExitBadInput;
    }
  }
  if (opt.cofactors) {
    Output out(opt.cofactor_output);
    out.line(to_text(qa));
    out.line(to_text(qb));
    if (!out.close(error)) {
      std::fprintf(stderr, "gcd6 gcd: cannot write the cofactors to %s: %s\n",
                   escaped(out.name()).c_str(), error.c_str());
      return kExitBadInput;
    }
  }
  if (rep == nullptr) return 0;

  std::fflush(stdout);  // the library's lines, if any, which share standard error
  std::fprintf(rep, "gcd6 gcd: the gcd of two polynomials over Z by sparse interpolation\n");
  std::fprintf(rep, "input      %s\n", what.c_str());
  std::fprintf(rep, "threads    %d%s\n", threads,
               opt.threads ? "" : " (the default for this size)");
  if (!st.choice.empty()) std::fprintf(rep, "choice     %s\n", st.choice.c_str());
  if (st.dense) {
    std::fprintf(
        rep,
        "method     dense modular: images modulo %d %s, by evaluation and interpolation down to\n"
        "           univariate gcds (%ld points, %ld unlucky), joined by CRT\n",
        st.primes, st.primes == 1 ? "prime" : "primes", st.probes, st.unlucky);
  } else if (st.main_var >= 0) {
    const std::string second = st.second_var >= 0
                                   ? "s " + A.vars[static_cast<std::size_t>(st.main_var)] + ", " +
                                         A.vars[static_cast<std::size_t>(st.second_var)]
                                   : " " + A.vars[static_cast<std::size_t>(st.main_var)];
    std::fprintf(
        rep,
        "method     main variable%s (dense); the others substituted by the powers of one point,\n"
        "           omega^(Kronecker weights) modulo p0 = 29*2^57 + 1 at the first prime\n",
        second.c_str());
    if (st.groups > 0)
      std::fprintf(rep,
                   "           staged: the others in %d groups, each read back by one more "
                   "sequence\n",
                   st.groups);
    if (st.graded > 0)
      std::fprintf(rep,
                   "           graded: %d of the others with %s, the images split by their total "
                   "degree\n",
                   st.graded, A.vars[static_cast<std::size_t>(st.second_var)].c_str());
    std::fprintf(rep, "reading    %s\n",
                 st.terms
                     ? "term arrays (evalinit64s, evalnext64s, evaladd64s): no DAG_POLY holds A, B"
                     : "DAG_POLYs, then evalnext64s and evaladd64s");
    std::fprintf(rep, "primes     %d (p0 and %d further 63-bit %s, with the support known)\n",
                 st.primes, st.primes - 1, st.primes - 1 == 1 ? "prime" : "primes");
    if (st.lifted)
      std::fprintf(rep, "           %d of them from images of A and B taken once over Z\n",
                   st.lifted);
    std::fprintf(
        rep,
        "probes     %ld evaluations of A and B, %ld skipped (unlucky or a vanishing leading "
        "coefficient);\n           %ld nested gcds for the leading coefficients and contents\n",
        st.probes, st.unlucky, st.nested);
    if (st.retries) std::fprintf(rep, "retries    %d\n", st.retries);
  } else {
    std::fprintf(rep, "method     no variable common to A and B: G is the gcd of the contents\n");
  }
  std::fprintf(rep, "terms      G has %s", plural(static_cast<long>(G.size()), "term").c_str());
  if (st.terms_max)
    std::fprintf(rep, " (at most %ld in one coefficient in the main variables)", st.terms_max);
  std::fprintf(rep, "\n");
  if (opt.output != "-")
    std::fprintf(rep, "output     G written to %s\n", escaped(opt.output).c_str());
  if (opt.cofactors && opt.cofactor_output != "-")
    std::fprintf(rep, "output     A/G and B/G written to %s\n",
                 escaped(opt.cofactor_output).c_str());
  double total = 0;
  for (double m : st.ms) total += m;
  std::fprintf(rep, "stage                                        ms   share\n");
  for (int s = 0; s < kStages; ++s)
    std::fprintf(rep, "  %-38s %9.1f  %5.1f%%\n", stage_name(s), st.ms[s],
                 total > 0 ? 100 * st.ms[s] / ms_gcd : 0.0);
  std::fprintf(rep, "  %-38s %9.1f\n", "other", std::max(0.0, ms_gcd - total));
  std::fprintf(rep, "  %-38s %9.1f\n", "total (the gcd)", ms_gcd);
  std::fprintf(rep, "  %-38s %9.1f\n",
               opt.texts.empty() ? "input (random, multiplied out)" : "input (read)", ms_input);
  std::fprintf(rep, "check      G divides A and B exactly over Z\n");
  if (rnd) {
    MPoly q;
    MPoly g0 = rnd->G;
    make_leading_positive(g0);
    if (equal(G, g0))
      std::fprintf(rep, "result     equals the G built\n");
    else if (divide_exact(G, g0, q))
      std::fprintf(rep, "result     a multiple of the G built (the cofactors share a factor)\n");
    else
      std::fprintf(rep, "result     DIFFERS from the G built\n");
  }
  return 0;
}
