#!/usr/bin/env bash
# Internal code calls internal functions, never an exported one: the shared
# object has no PLT slot for a function of its own version script (such a call
# would go through the PLT and could be interposed by the host).
#   check_internal_calls.sh libgcd6.so
set -euo pipefail
lib=$1
calls=$(readelf -rW "$lib" | awk '/JUMP_SLOT/ {print $5}' | grep '@@GCD6_' || true)
if [ -n "$calls" ]; then
  echo "exported functions called from inside the library:"
  echo "$calls"
  exit 1
fi
echo "no exported function is called from inside the library"
