#!/usr/bin/env bash
# Builds the library and the gcd6 program, and nothing else, in build-demo/, and runs its main
# job: with no arguments, the gcd of two random sparse polynomials (gcd6 gcd); `scripts/demo.sh
# interp ...` runs the recovery demo, and any other arguments go to gcd6 gcd. The report comes on
# standard error; the results, one polynomial a line on standard output, are cut to 100 columns
# here (at a term, with the count of terms) so that a large G does not flood the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh program
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DGCD6_BUILD_TESTS=OFF -DGCD6_BUILD_BENCH=OFF \
  -DGCD6_BUILD_DOCS=OFF >/dev/null
cmake --build build-demo -j "$(nproc)" --target gcd6_program >/dev/null
cmd=gcd
case "${1:-}" in
  gcd | interp) cmd=$1 && shift ;;
esac
set +e
./build-demo/gcd6 "$cmd" "$@" | awk -v w=100 '
  length($0) <= w { print; next }
  {
    terms = gsub(/ [-+] /, "&") + 1
    s = substr($0, 1, w)
    for (i = w - 2; i > 1; i--)
      if (substr(s, i, 3) ~ /^ [-+] $/) { s = substr(s, 1, i - 1); break }
    printf "%s ... (%d terms in all)\n", s, terms
  }'
exit "${PIPESTATUS[0]}"
