#!/usr/bin/env bash
# The map checks itself: doc/architecture.md's table "Where things are defined"
# names every file under src/ (whichever directories src/ has), each of its
# rows names at least one file, and every file it names exists; and inline
# assembly appears only in src/field/word.hpp, each piece inside the
# `#if GCD6_X86_64_ASM` branch of a guard. Prints what is wrong and fails.
#   check-map.sh [ROOT]      ROOT: the source tree, by default this script's
#                            parent directory. The CTest doc_map runs it.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
map=doc/architecture.md
status=0

# The table: the rows from the section's heading to the next heading, less the
# column names and the rule below them.
rows=$(awk '/^## Where things are defined/ { on = 1; next } /^## / { on = 0 } on && /^\|/' "$map" |
  tail -n +3)
[ -n "$rows" ] || { echo "$map: no table under \"## Where things are defined\""; exit 1; }

# A file of the map is a backquoted name with an extension, relative to src/
# (`poly/gcd.cpp`); a path that is neither under src/ nor from the top of the
# tree (`include/gcd6.h`) names a file that is gone.
files_of() { grep -oE '`[A-Za-z0-9_./-]+\.[a-z]+`' | tr -d '`' | sort -u; }
named=$(files_of <<<"$rows")

while IFS= read -r row; do
  found=0
  for f in $(files_of <<<"$row"); do [ -f "src/$f" ] && found=1; done
  if [ $found -eq 0 ]; then
    echo "$map: a row that names no file of src/: $row"
    status=1
  fi
done <<<"$rows"

for f in $named; do
  if [ ! -f "src/$f" ] && [[ $f == */* ]] && [ ! -e "$f" ]; then
    echo "$map: the table names src/$f, which does not exist"
    status=1
  fi
done

while IFS= read -r f; do
  if ! grep -qxF "${f#src/}" <<<"$named"; then
    echo "$map: $f is in no row of the table (add it, with what it holds)"
    status=1
  fi
done < <(find src -type f | sort)

# Assembly: nowhere in the library or the programs but the guarded header.
guarded=src/field/word.hpp
while IFS= read -r hit; do
  echo "$hit: inline assembly outside $guarded (move it there, with a portable fallback)"
  status=1
done < <(grep -rnE '(^|[^A-Za-z0-9_])(asm|__asm|__asm__)([^A-Za-z0-9_]|$)' \
  --include='*.hpp' --include='*.cpp' --include='*.h' --include='*.c' src app |
  grep -v "^$guarded:" || true)

# In the header, each asm statement lies in the first branch of an
# `#if GCD6_X86_64_ASM` (at any depth), never in its #else.
if ! awk -v f="$guarded" '
  /^[[:space:]]*#[[:space:]]*if/ { n++; g[n] = ($0 ~ /GCD6_X86_64_ASM/) ? 1 : 0; next }
  /^[[:space:]]*#[[:space:]]*el/ { if (g[n] == 1) g[n] = 2; next }
  /^[[:space:]]*#[[:space:]]*endif/ { n--; next }
  /(^|[^A-Za-z0-9_])(asm|__asm|__asm__)([^A-Za-z0-9_]|$)/ && !/^[[:space:]]*\/\// {
    ok = 0
    for (i = 1; i <= n; i++) if (g[i] == 1) ok = 1
    if (!ok) { print f ":" NR ": inline assembly outside #if GCD6_X86_64_ASM"; bad = 1 }
  }
  END { exit bad }' "$guarded"; then
  status=1
fi

[ $status -eq 0 ] && echo "the map names every file under src/; asm only in $guarded, guarded"
exit $status
