#!/usr/bin/env bash
# Installs the built library into a scratch prefix and builds a small consumer
# against it, once through find_package and once through pkg-config; then checks
# that the run-time version, the header's, the soname, the file name and both
# package files state one version.
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
cmake -S "$src/examples/consumer" -B "$tmp/cm" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cm" >/dev/null
LD_LIBRARY_PATH="$tmp/prefix/lib" "$tmp/cm/consumer"
pc=$(ls -d "$tmp"/prefix/lib*/pkgconfig | head -1)
libdir=$(dirname "$pc")
PKG_CONFIG_PATH="$pc" cc -o "$tmp/consumer_pc" "$src/examples/consumer/consumer.c" \
  $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs gcd6)
LD_LIBRARY_PATH="$libdir" "$tmp/consumer_pc"

# ---- One version everywhere ----
cc -o "$tmp/version" "$src/tests/abi/version.c" $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs gcd6)
v=$(LD_LIBRARY_PATH="$libdir" "$tmp/version")
major=${v%%.*}
status=0
fail() { echo "version: $*"; status=1; }
soname=$(readelf -d "$libdir/libgcd6.so" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
[ "$soname" = "libgcd6.so.$major" ] || fail "soname $soname, run time $v"
[ -f "$libdir/libgcd6.so.$v" ] || fail "no $libdir/libgcd6.so.$v"
pcv=$(PKG_CONFIG_PATH="$pc" pkg-config --modversion gcd6)
[ "$pcv" = "$v" ] || fail "gcd6.pc says $pcv, run time $v"
cat >"$tmp/ver.cmake" <<CM
set(PACKAGE_FIND_VERSION "$v")
set(PACKAGE_FIND_VERSION_MAJOR "$major")
include("$libdir/cmake/gcd6/gcd6ConfigVersion.cmake")
message("\${PACKAGE_VERSION} \${PACKAGE_VERSION_COMPATIBLE}")
CM
cmv=$(cmake -P "$tmp/ver.cmake" 2>&1)
[ "$cmv" = "$v TRUE" ] || fail "gcd6ConfigVersion.cmake says '$cmv', run time $v"
[ $status -eq 0 ] && echo "version $v: header, run time, soname $soname, gcd6.pc, gcd6ConfigVersion.cmake"

# ---- The documents: notes, licence, changelog, and the pages where the build made them ----
docdir=$tmp/prefix/share/doc/gcd6
for f in README.md CHANGELOG.md LICENSE NOTICE poly.md; do
  [ -f "$docdir/$f" ] || { echo "install: no share/doc/gcd6/$f"; status=1; }
done
if [ -f "$build/docs/html/index.html" ] && [ ! -f "$docdir/html/index.html" ]; then
  echo "install: the reference pages were built but not installed"; status=1
fi

# ---- The program and its page, where the build made the program ----
if [ -f "$build/gcd6" ]; then
  g=$("$tmp/prefix/bin/gcd6" gcd --quiet 'x**2 - 1' '(x - 1)^3') || { echo "install: bin/gcd6 fails"; status=1; }
  [ "$g" = "x - 1" ] || { echo "install: bin/gcd6 printed '$g', not 'x - 1'"; status=1; }
  [ -f "$tmp/prefix/share/man/man1/gcd6.1" ] || { echo "install: no share/man/man1/gcd6.1"; status=1; }
  if command -v man >/dev/null; then
    MANPATH="$tmp/prefix/share/man" man -P cat gcd6 2>/dev/null | grep -q "EXIT STATUS" ||
      { echo "install: MANPATH=PREFIX/share/man man gcd6 shows no page"; status=1; }
  fi
fi
exit $status
