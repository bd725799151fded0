#!/usr/bin/env bash
# libgcd6mpoly exports exactly the functions gcd6_mpoly.h declares (each declaration starting
# with GCD6_MPOLY_API), both ways: the engine's C++ and the runtime's names stay local.
#   check_mpoly_exports.sh libgcd6mpoly.so gcd6_mpoly.h
set -euo pipefail
lib=$1 hdr=$2
have=$(nm -D --defined-only "$lib" | awk '$2 != "A" {print $3}' | sed 's/@.*//' | sort -u)
want=$(grep -E '^GCD6_MPOLY_API[[:space:]]' "$hdr" | grep -oE 'gcd6_mpoly_[a-z_]+\(' | tr -d '(' |
  sort -u)
status=0
extra=$(comm -23 <(echo "$have") <(echo "$want"))
missing=$(comm -13 <(echo "$have") <(echo "$want"))
[ -z "$extra" ] || { echo "exported but not declared:"; echo "$extra"; status=1; }
[ -z "$missing" ] || { echo "declared but not exported:"; echo "$missing"; status=1; }
[ $status -eq 0 ] && echo "libgcd6mpoly exports the $(echo "$want" | wc -l) functions of gcd6_mpoly.h"
exit $status
