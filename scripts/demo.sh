#!/usr/bin/env bash
# Builds the library and the gcd6 program, and runs its main job: with no arguments, the gcd of
# two random sparse polynomials (gcd6 gcd); `scripts/demo.sh interp ...` runs the recovery demo,
# and any other arguments go to gcd6 gcd.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target gcd6_program >/dev/null
case "${1:-}" in
  gcd | interp) exec ./build/gcd6 "$@" ;;
  *) exec ./build/gcd6 gcd "$@" ;;
esac
