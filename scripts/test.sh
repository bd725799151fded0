#!/usr/bin/env bash
# Builds the library and the whole test suite, and runs it.
#   scripts/test.sh                 Release build in build/
#   GCD6_SANITIZE=1 scripts/test.sh AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ "${GCD6_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGCD6_SANITIZE=ON -DGCD6_BUILD_BENCH=OFF)
else
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=Release)
fi
cmake -S . -B "$dir" "${flags[@]}" -DGCD6_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc)"
cd "$dir" && ctest --output-on-failure -j "$(nproc)"
