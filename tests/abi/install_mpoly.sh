#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the examples of examples/mpoly against it:
# the C program built through pkg-config (gcd6mpoly.pc), the CMake consumer (find_package(gcd6),
# gcd6::mpoly), and the Python script with SymPy on the installed module; each must print the
# gcd and the cofactors.
#   install_mpoly.sh BUILD_DIR SOURCE_DIR [PYTHON]
set -euo pipefail
build=$1 src=$(cd "$2" && pwd) python=${3:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
pc=$(ls -d "$tmp"/prefix/lib*/pkgconfig | head -1)
libdir=$(dirname "$pc")
status=0
expect() {  # expect WHAT OUTPUT WANTED
  if [ "$2" != "$3" ]; then
    printf '%s printed:\n%s\nnot:\n%s\n' "$1" "$2" "$3"
    status=1
  fi
}
want=$'x*y - y\nx + 1\nx - 1'
PKG_CONFIG_PATH="$pc" cc -std=c99 -Wall -Wextra -pedantic -Werror -o "$tmp/gcd_pc" \
  "$src/examples/mpoly/gcd.c" $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs gcd6mpoly)
expect "the pkg-config build" "$(LD_LIBRARY_PATH="$libdir" "$tmp/gcd_pc" 'x^2*y - y' \
  'x^2*y - 2*x*y + y' x y)" "$want"
cmake -S "$src/examples/mpoly" -B "$tmp/cm" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cm" >/dev/null
expect "the CMake consumer" "$(LD_LIBRARY_PATH="$libdir" "$tmp/cm/gcd" 'x^2*y - y' \
  'x^2*y - 2*x*y + y' x y)" "$want"
# A bad input: exit status 2, the library's message on standard error.
if LD_LIBRARY_PATH="$libdir" "$tmp/gcd_pc" 'x + * y' 'x' x y 2>"$tmp/err"; then
  echo "bad input accepted"; status=1
fi
grep -q "bad polynomial at position 5" "$tmp/err" || { cat "$tmp/err"; status=1; }
if [ -n "$python" ]; then
  out=$(cd "$tmp" && env -u GCD6_MPOLY_LIB PYTHONPATH="$libdir/python3/dist-packages" \
    "$python" "$src/examples/mpoly/sympy_gcd.py")
  echo "$out" | grep -q "^gcd6:   x\*\*3\*y - 5\*y\*z\*\*2 + 7$" || { echo "$out"; status=1; }
  loaded=$(cd "$tmp" && env -u GCD6_MPOLY_LIB PYTHONPATH="$libdir/python3/dist-packages" \
    "$python" -c "import gcd6; print(gcd6.library_path)")
  case $loaded in
    "$libdir"/*) ;;
    *) echo "the installed module loaded $loaded, not the installed library"; status=1 ;;
  esac
fi
[ $status -eq 0 ] && echo "examples/mpoly: C by pkg-config, CMake, Python with SymPy, on an install"
exit $status
