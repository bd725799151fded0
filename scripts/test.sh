#!/usr/bin/env bash
# Builds the library and the whole test suite, and runs it.
#   scripts/test.sh                  Release build in build/
#   GCD6_SANITIZE=1 scripts/test.sh  AddressSanitizer + UBSan build in build-asan/
#   GCD6_PORTABLE=1 scripts/test.sh  Release build of the portable word primitives
#                                    (no x86-64 assembly) in build-portable/
#   GCD6_CLANG=1 scripts/test.sh     Release build with clang in build-clang/
#   GCD6_TSAN=1 scripts/test.sh      ThreadSanitizer build of the library, the
#                                    threaded test and the gcd engine's thread-count
#                                    and concurrent-call tests and the C interface's
#                                    concurrent calls only, in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ "${GCD6_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGCD6_SANITIZE=ON -DGCD6_BUILD_BENCH=OFF)
elif [ "${GCD6_TSAN:-0}" = 1 ]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGCD6_TSAN=ON -DGCD6_BUILD_BENCH=OFF \
    -DGCD6_WERROR=ON >/dev/null
  cmake --build build-tsan -j "$(nproc)" --target test_threads test_mgcd test_api
  export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
  build-tsan/tests/test_threads
  build-tsan/tests/test_mgcd --gtest_filter='SparseGcd.SameResultAtEveryThreadCount:SparseGcd.EightCallsAtOnce:Certificate.PrimesOnThePool:Certificate.OneDivisionByBlocksOnThePool:DenseGcd.SameAtEveryThreadCount:ExactDiv.CofactorsAtEveryThreadCount'
  build-tsan/tests/test_api --gtest_filter='Api.EightCallsAtOnce'
  exit 0
elif [ "${GCD6_PORTABLE:-0}" = 1 ]; then
  dir=build-portable
  flags=(-DCMAKE_BUILD_TYPE=Release -DGCD6_PORTABLE=ON -DGCD6_BUILD_BENCH=OFF)
elif [ "${GCD6_CLANG:-0}" = 1 ]; then
  dir=build-clang
  export CC=clang CXX=clang++
  flags=(-DCMAKE_BUILD_TYPE=Release -DGCD6_BUILD_BENCH=OFF)
else
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=Release)
fi
cmake -S . -B "$dir" "${flags[@]}" -DGCD6_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc)"
cd "$dir" && ctest --output-on-failure -j "$(nproc)"
