#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzz.cpp, clang, ASan and UBSan) in
# build-fuzz/ and runs them side by side, each pinned to one core, the poly
# target once per CPU path; then prints per run the executions, coverage (cov),
# features (ft), corpus size and findings, and fails when any run found
# something, stopped early, or ran on another path than it was asked for.
set -euo pipefail
usage() {
  cat <<'TXT'
usage: scripts/fuzz.sh [SECONDS] [RUN...]
  Builds every fuzz target, then runs every one (or the named runs) for
  SECONDS each (default: GCD6_FUZZ_SECONDS, else 600), all at once, one core
  each. A run is a target (host, poly, text, wide) on the process's default
  code path, or poly.avx2 and poly.portable: the poly target with GCD6_CPU set
  to that path (the transforms and the vector kernels choose once per process).
  All runs by default. Each run starts from fuzz/seeds/<target>/ (inputs that
  once found a fault: the regression cases) and its corpus
  build-fuzz/corpus/<run>/ (kept between runs); logs in
  build-fuzz/logs/<run>.log, findings in build-fuzz/findings/<run>/ (inputs
  that crashed, leaked, ran out of memory or took over 300 s, a hang; slow
  ones, over 10 s, are kept there too but fail nothing; cleared at the
  start). Exit status 1 when a run found something, stopped before its time
  or ran on the wrong path; 2 on bad arguments or missing tools.
environment:
  GCD6_FUZZ_SECONDS  SECONDS when not given as the first argument
  GCD6_FUZZ_CORES    cores to pin the runs to, in turn (default: 0, 1, ...)
  GCD6_FUZZ_RSS_MB   memory limit per run in MiB (default 2048)
  GCD6_FUZZ_SEED     libFuzzer's seed for every run (default: a new one per run)
TXT
}
case "${1:-}" in -h|--help) usage; exit 0 ;; esac
secs=${GCD6_FUZZ_SECONDS:-600}
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then secs=$1; shift; fi
if ! [[ "$secs" =~ ^[0-9]+$ ]] || [ "$secs" -eq 0 ]; then
  echo "fuzz.sh: SECONDS must be a positive integer, not '$secs' (see --help)" >&2; exit 2
fi
cd "$(dirname "$0")/.."
root=$PWD

# clang with libFuzzer and the sanitizer runtimes, the peers the targets compare against.
pkgs=(cmake clang libclang-rt-14-dev libflint-dev libgmp-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "fuzz.sh: missing packages: ${missing[*]} (sudo apt-get install ${missing[*]})" >&2; exit 2
  fi
fi

all=()
for src in fuzz/*_fuzz.cpp; do all+=("$(basename "$src" _fuzz.cpp)"); done
runs_all=()
for t in "${all[@]}"; do
  runs_all+=("$t")
  [ "$t" != poly ] || runs_all+=(poly.avx2 poly.portable)
done
runs=("$@")
[ $# -gt 0 ] || runs=("${runs_all[@]}")
for r in "${runs[@]}"; do
  printf '%s\n' "${runs_all[@]}" | grep -qx -- "$r" ||
    { echo "fuzz.sh: no run '$r' (have: ${runs_all[*]})" >&2; exit 2; }
done

# Every target is built, whichever runs are asked for: none may rot unseen.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DGCD6_FUZZ=ON -DGCD6_WERROR=ON \
  -DGCD6_BUILD_TESTS=OFF -DGCD6_BUILD_BENCH=OFF -DGCD6_BUILD_EXAMPLES=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${all[@]/#/fuzz_}"

read -r -a cores <<< "${GCD6_FUZZ_CORES:-}"
[ ${#cores[@]} -gt 0 ] || read -r -a cores <<< "$(seq 0 $(( $(nproc) - 1 )) | tr '\n' ' ')"
rss=${GCD6_FUZZ_RSS_MB:-2048}
seed=${GCD6_FUZZ_SEED:-0}
mkdir -p build-fuzz/logs
pids=()
i=0
for r in "${runs[@]}"; do
  t=${r%%.*}
  path=
  [ "$r" = "$t" ] || path=${r#*.}
  core=${cores[$(( i % ${#cores[@]} ))]}
  mkdir -p "build-fuzz/corpus/$r" "build-fuzz/findings/$r" "fuzz/seeds/$t"
  find "build-fuzz/findings/$r" -mindepth 1 -delete
  echo "fuzz.sh: $r on core $core for ${secs}s, log build-fuzz/logs/$r.log"
  (cd "build-fuzz/findings/$r" &&
   if [ -n "$path" ]; then export GCD6_CPU=$path; else unset GCD6_CPU; fi &&
   exec taskset -c "$core" "$root/build-fuzz/fuzz/fuzz_$t" -max_total_time="$secs" \
     -rss_limit_mb="$rss" -timeout=300 -close_fd_mask=1 -print_final_stats=1 -seed="$seed" \
     "$root/build-fuzz/corpus/$r" "$root/fuzz/seeds/$t") > "build-fuzz/logs/$r.log" 2>&1 &
  pids+=($!)
  i=$((i + 1))
done

# Progress once a minute: the latest status line of each run.
start=$(date +%s)
next=60
while :; do
  alive=0
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
  [ $alive = 1 ] || break
  sleep 2
  now=$(( $(date +%s) - start ))
  [ $now -ge $next ] || continue
  next=$(( next + 60 ))
  line="fuzz.sh: ${now}s"
  for r in "${runs[@]}"; do
    last=$(grep -a -o -E '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "build-fuzz/logs/$r.log" | tail -1 |
           sed -E 's/^#([0-9]+).*(cov: [0-9]+ ft: [0-9]+)/\1 runs \2/')
    line+=" | $r ${last:-starting}"
  done
  echo "$line"
done

# The path a run is asked for is the one its transforms took (the poly target
# names it on its first line), when the processor has it.
path_ok() {
  local want=$1 log=$2
  [ -n "$want" ] || return 0
  grep -q avx2 /proc/cpuinfo || [ "$want" = portable ] || return 0
  grep -a -q "transform path $want\$" "$log"
}

status=0
i=0
for r in "${runs[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  t=${r%%.*}
  path=
  [ "$r" = "$t" ] || path=${r#*.}
  log="build-fuzz/logs/$r.log"
  execs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  final=$(grep -a -E '^#[0-9]+' "$log" | tail -1 | grep -o 'cov: [0-9]* ft: [0-9]* corp: [^ ]*' ||
          true)
  found=$(find "build-fuzz/findings/$r" -type f ! -name 'slow-unit-*' | wc -l)
  echo "fuzz.sh: $r: ${execs:-?} executions, ${final:-no coverage line}, $found finding(s), exit $rc"
  why=
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then why="found something (see $log)"
  elif [ -z "$execs" ] || [ "$execs" -eq 0 ]; then why="ran no input (see $log)"
  elif ! grep -a -q -E '^Done [0-9]+ runs in' "$log"; then why="stopped before its time"
  elif ! path_ok "$path" "$log"; then why="did not run on the $path path"
  fi
  if [ -n "$why" ]; then
    echo "fuzz.sh: $r $why" >&2
    find "build-fuzz/findings/$r" -type f ! -name 'slow-unit-*' -printf '  %p\n' >&2
    status=1
  fi
  i=$((i + 1))
done
exit $status
