#!/usr/bin/env bash
# The shared object's dynamic symbol table holds exactly the names of the
# version script, both ways; and, given the public header, the header declares
# exactly those names (every declaration line starting with GCD6_API).
#   check_exports.sh libgcd6.so exports.map [gcd6.h]
set -euo pipefail
lib=$1 map=$2 hdr=${3:-}
status=0

# Lines of $2 (a sorted list) missing from $3, reported under the heading $1.
report() {
  local missing
  missing=$(comm -23 <(echo "$2") <(echo "$3"))
  if [ -n "$missing" ]; then
    echo "$1:"
    echo "$missing"
    status=1
  fi
}

want=$(grep -E '^[[:space:]]+[A-Za-z_][A-Za-z_0-9]*;' "$map" | tr -d ' \t;' | sort -u)
have=$(nm -D --defined-only "$lib" | awk '$2 != "A" {print $3}' | sed 's/@.*//' | sort -u)
report "listed but not exported" "$want" "$have"
report "exported but not listed" "$have" "$want"

if [ -n "$hdr" ]; then
  # The declared name is the last identifier before the parameter list, the
  # array bounds or the semicolon.
  decl=$(grep -E '^GCD6_API[[:space:]]' "$hdr")
  names=$(echo "$decl" | sed -E 's/[(\[;].*//' | grep -oE '[A-Za-z_][A-Za-z_0-9]*[[:space:]]*$' |
            tr -d ' \t')
  if [ "$(echo "$decl" | wc -l)" != "$(echo "$names" | wc -l)" ]; then
    echo "cannot read a name from every GCD6_API line of $hdr"
    status=1
  fi
  dups=$(echo "$names" | sort | uniq -d)
  if [ -n "$dups" ]; then
    echo "declared twice in the header:"
    echo "$dups"
    status=1
  fi
  names=$(echo "$names" | sort -u)
  report "listed but not declared in the header" "$want" "$names"
  report "declared in the header but not listed" "$names" "$want"
fi

n=$(echo "$want" | wc -l)
[ $status -eq 0 ] && echo "$n names exported, no others${hdr:+, all declared in the header}"
exit $status
