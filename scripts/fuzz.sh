#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp, clang) in build-fuzz/ and runs
# them side by side, each pinned to one core, then prints per target the
# executions, coverage (cov), features (ft) and findings.
set -euo pipefail
usage() {
  cat <<'TXT'
usage: scripts/fuzz.sh [SECONDS] [TARGET...]
  Runs every fuzz target (or the named ones: host, poly, wide, ...) for SECONDS
  each (default 600), all at once, one core each. Corpora are kept in
  build-fuzz/corpus/<target>, logs in build-fuzz/logs/<target>.log, findings
  in build-fuzz/findings/<target>/. Exit status 1 when a target found
  something, 2 on bad arguments.
environment:
  GCD6_FUZZ_CORES   cores to pin the targets to, in order (default: 0, 1, ...)
  GCD6_FUZZ_RSS_MB  memory limit per target in MiB (default 2048)
TXT
}
case "${1:-}" in -h|--help) usage; exit 0 ;; esac
secs=600
if [ $# -gt 0 ]; then
  if ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -eq 0 ]; then
    echo "fuzz.sh: SECONDS must be a positive integer, not '$1' (see --help)" >&2; exit 2
  fi
  secs=$1; shift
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

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DGCD6_FUZZ=ON -DGCD6_BUILD_TESTS=OFF \
  -DGCD6_BUILD_BENCH=OFF -DGCD6_BUILD_EXAMPLES=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
all=()
for src in fuzz/*_fuzz.cpp; do n=$(basename "$src" _fuzz.cpp); all+=("$n"); done
targets=("$@")
[ $# -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -f "fuzz/${t}_fuzz.cpp" ] || { echo "fuzz.sh: no target '$t' (have: ${all[*]})" >&2; exit 2; }
done
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

read -r -a cores <<< "${GCD6_FUZZ_CORES:-}"
rss=${GCD6_FUZZ_RSS_MB:-2048}
mkdir -p build-fuzz/logs
pids=()
i=0
for t in "${targets[@]}"; do
  core=${cores[$i]:-$(( i % $(nproc) ))}
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
  echo "fuzz.sh: $t on core $core for ${secs}s, log build-fuzz/logs/$t.log"
  (cd "build-fuzz/findings/$t" &&
   exec taskset -c "$core" "$root/build-fuzz/fuzz/fuzz_$t" -max_total_time="$secs" \
     -rss_limit_mb="$rss" -timeout=30 -close_fd_mask=1 -print_final_stats=1 \
     "$root/build-fuzz/corpus/$t") > "build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
  i=$((i + 1))
done

# Progress once a minute: the latest status line of each target.
start=$(date +%s)
next=60
while :; do
  alive=0
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
  [ $alive = 1 ] || break
  sleep 5
  now=$(( $(date +%s) - start ))
  [ $now -ge $next ] || continue
  next=$(( next + 60 ))
  line="fuzz.sh: ${now}s"
  for t in "${targets[@]}"; do
    last=$(grep -a -o -E '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "build-fuzz/logs/$t.log" | tail -1 |
           sed -E 's/^#([0-9]+).*(cov: [0-9]+ ft: [0-9]+)/\1 runs \2/')
    line+=" | $t ${last:-starting}"
  done
  echo "$line"
done

status=0
i=0
for t in "${targets[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  log="build-fuzz/logs/$t.log"
  execs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  final=$(grep -a -E '^#[0-9]+' "$log" | tail -1 | grep -o 'cov: [0-9]* ft: [0-9]*' || true)
  found=$(find "build-fuzz/findings/$t" -type f | wc -l)
  echo "fuzz.sh: $t: ${execs:-?} executions, ${final:-no coverage line}, $found finding(s), exit $rc"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then status=1; fi
  i=$((i + 1))
done
exit $status
