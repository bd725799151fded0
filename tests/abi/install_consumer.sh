#!/usr/bin/env bash
# Installs the built library into a scratch prefix and builds a small consumer
# against it, once through find_package and once through pkg-config.
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
cmake -S "$src/examples/consumer" -B "$tmp/cm" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cm" >/dev/null
LD_LIBRARY_PATH="$tmp/prefix/lib" "$tmp/cm/consumer"
pc=$(ls -d "$tmp"/prefix/lib*/pkgconfig | head -1)
PKG_CONFIG_PATH="$pc" cc -o "$tmp/consumer_pc" "$src/examples/consumer/consumer.c" \
  $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs gcd6)
LD_LIBRARY_PATH="$(dirname "$pc")" "$tmp/consumer_pc"
