#!/usr/bin/env bash
# The shared object's dynamic symbol table holds exactly the names of the
# version script, both ways.
set -euo pipefail
lib=$1 map=$2
want=$(grep -E '^[[:space:]]+[A-Za-z_][A-Za-z_0-9]*;' "$map" | tr -d ' \t;' | sort -u)
have=$(nm -D --defined-only "$lib" | awk '$2 != "A" {print $3}' | sed 's/@.*//' | sort -u)
missing=$(comm -23 <(echo "$want") <(echo "$have"))
extra=$(comm -13 <(echo "$want") <(echo "$have"))
status=0
if [ -n "$missing" ]; then echo "listed but not exported:"; echo "$missing"; status=1; fi
if [ -n "$extra" ]; then echo "exported but not listed:"; echo "$extra"; status=1; fi
n=$(echo "$want" | wc -l)
[ $status -eq 0 ] && echo "$n names exported, no others"
exit $status
