#!/usr/bin/env bash
# Includes point down: every #include "layer/..." of src/<layer>/ names its own
# layer or one below it (doc/architecture.md), and nothing in src/ includes
# the tests, the benchmarks or the programs.
#   check_layers.sh SRC_DIR
set -euo pipefail
src=$1
declare -A allowed=(
  [base]="base"
  [field]="base field"
  [wide]="base field wide"
  [ntt]="base field ntt"
  [poly]="base field ntt poly"
  [host]="base field host"
  [interp]="base field ntt poly interp"
  [mpoly]="mpoly"
)
status=0
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  if [ -z "${allowed[$layer]+x}" ]; then
    echo "src/$layer: a layer without a place in the order (tests/abi/check_layers.sh)"
    status=1
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(echo "$line" | sed -E 's/.*#include "([^"]*)".*/\1/')
    case $inc in
      gcd6.h) continue ;;
      gcd6_mpoly.h) [ "$layer" = mpoly ] && continue ;;
      */*) to=${inc%%/*} ;;
      *) echo "${file#$src/}: includes \"$inc\", not under a layer"; status=1; continue ;;
    esac
    if [[ " ${allowed[$layer]} " != *" $to "* ]]; then
      echo "${file#$src/}: includes \"$inc\" ($layer may include: ${allowed[$layer]})"
      status=1
    fi
  done < <(grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir"*.hpp "$dir"*.cpp 2>/dev/null || true)
done
[ $status -eq 0 ] && echo "every include of src/ points down"
exit $status
