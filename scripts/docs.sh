#!/usr/bin/env bash
# Builds the reference pages (HTML) from include/gcd6.h and doc/*.md with Doxygen,
# and fails on any Doxygen warning (an undocumented entry point is one).
#   scripts/docs.sh            pages in build-docs/html (index.html is the landing page)
#   scripts/docs.sh OUTDIR     pages in OUTDIR/html
# Installs doxygen with apt-get when it is missing and this runs as root. The build
# (target gcd6_docs) runs it with GCD6_DOCS_LAX=1: warnings shown, not fatal.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
out=$(realpath -m "${1:-build-docs}")
case "${1:-}" in -h|--help) sed -n '2,/^set/p' "$0" | sed -n 's/^# \{0,1\}//p'; exit 0;; esac
if ! command -v doxygen >/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "docs: installing doxygen" >&2
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq doxygen >/dev/null
  else
    echo "docs: doxygen is missing (sudo apt-get install doxygen)" >&2
    exit 2
  fi
fi
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
version=$(sed -n 's/^#define GCD6_VERSION_STRING "\([^"]*\)".*/\1/p' include/gcd6.h)
mkdir -p "$out/gen"
rm -rf "$out/html"
"$python" scripts/docs/header.py mainpage include/gcd6.h >"$out/gen/mainpage.md"
GCD6_DOC_SRC=$src GCD6_DOC_OUT=$out GCD6_DOC_GEN=$out/gen GCD6_DOC_PYTHON=$python \
  GCD6_DOC_VERSION=$version doxygen scripts/docs/Doxyfile
# The notes' images (the benchmark plots), where the pages link them.
if compgen -G "doc/benchmarks/*.png" >/dev/null; then
  mkdir -p "$out/html/benchmarks" && cp doc/benchmarks/*.png "$out/html/benchmarks/"
fi
# The fatal handler's section names every function that can stop.
"$python" scripts/docs/header.py stops include/gcd6.h >>"$out/warnings.log" || true
if [ -s "$out/warnings.log" ]; then
  echo "docs: warnings:" >&2
  cat "$out/warnings.log" >&2
  [ "${GCD6_DOCS_LAX:-0}" = 1 ] || exit 1
fi
echo "docs: $out/html/index.html"
