// gcd6: the library's main jobs as one program.
//
//   gcd6 gcd [options] A B     the gcd of two polynomials in several variables over Z
//   gcd6 interp [options]      a sparse polynomial recovered from its values alone
#include <cstdio>
#include <cstring>

#include "commands.hpp"

namespace {

void usage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: gcd6 COMMAND [options]\n"
      "  gcd      the gcd of two sparse polynomials over Z by sparse interpolation\n"
      "           (gcd6 gcd --help for its options and the grammar of the input)\n"
      "  interp   recover a sparse polynomial from its values alone (gcd6 interp --help)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "gcd") == 0) return gcd_main(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "interp") == 0) return interp_main(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    usage(stdout);
    return 0;
  }
  std::fprintf(stderr, "gcd6: unknown command '%s'\n", argv[1]);
  usage(stderr);
  return 2;
}
