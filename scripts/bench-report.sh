#!/usr/bin/env bash
# Runs every benchmark binary beside its peers (FLINT 2.9 and NTL; FLINT 3 where the build has
# it) pinned to one core, and writes doc/benchmarks.md, the plots in doc/benchmarks/ and the
# summary block of README.md from their JSON output.
#   scripts/bench-report.sh [options]
#     --flint3 PREFIX   also build and run bench/flint3 beside the FLINT 3 installed in PREFIX
#     --core N          the core to pin to (default: the least busy over one second); with
#                       --mgcd, also the core of its one-thread runs (it must be in CORES)
#     --build DIR       build directory (default: build-bench)
#     --filter REGEX    only the benchmarks whose names match (Google Benchmark's filter)
#     --min-time S      minimum time per repetition in seconds (default 0.02)
#     --repetitions K   interleaved repetitions, median taken (default 3)
#     --max-size N      largest size of the binaries that time their own rounds (default 4096)
#     --full            every size those binaries have (longer)
#     --skip REGEX      leave out the binaries whose names match (default:
#                       mgcd$|builds$|scaling$, the gcd6 program's multi-threaded
#                       benchmarks, which want several cores, the tool that times one operation across
#                       builds, and the scaling table to 2^24, which scripts/bench/scaling.sh
#                       runs on three paths and this report appends)
#     --no-readme       leave README.md as it is
#     --mgcd CORES      also run bench_flint3_mgcd (the multivariate gcd beside FLINT 3, from
#                       text, one thread on the first of CORES or on --core, and all of them;
#                       needs --flint3)
#                       under taskset -c CORES, and write its section of doc/benchmarks.md and
#                       doc/benchmarks/mgcd-ratio.png (a few minutes on 15 cores)
#     --mgcd-only       only that: no other binary, the rest of the page kept
# The default run takes a few minutes. Needs python3-matplotlib (installed with apt-get when
# missing and run as root) and the packages of scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set/p' "$0" | sed -n 's/^# \{0,1\}//p'; }
die() { echo "bench-report: $*" >&2; exit 2; }

flint3=${GCD6_FLINT3_PREFIX:-} core=auto build=build-bench filter=
min_time=0.02 reps=3 readme=README.md max_size=4096 skip='mgcd$|builds$|scaling$'
mgcd= mgcd_only=0 core_given=0
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --flint3) [ $# -ge 2 ] || die "--flint3 needs a prefix"; flint3=$2; shift ;;
    --core) [ $# -ge 2 ] || die "--core needs a number"; core=$2; core_given=1; shift ;;
    --build) [ $# -ge 2 ] || die "--build needs a directory"; build=$2; shift ;;
    --filter) [ $# -ge 2 ] || die "--filter needs a regular expression"; filter=$2; shift ;;
    --min-time) [ $# -ge 2 ] || die "--min-time needs seconds"; min_time=$2; shift ;;
    --repetitions) [ $# -ge 2 ] || die "--repetitions needs a count"; reps=$2; shift ;;
    --max-size) [ $# -ge 2 ] || die "--max-size needs a size"; max_size=$2; shift ;;
    --full) max_size= ;;
    --skip) [ $# -ge 2 ] || die "--skip needs a regular expression"; skip=$2; shift ;;
    --no-readme) readme= ;;
    --mgcd) [ $# -ge 2 ] || die "--mgcd needs a core list"; mgcd=$2; shift ;;
    --mgcd-only) mgcd_only=1 ;;
    *) usage >&2; die "unknown option $1" ;;
  esac
  shift
done
# The least busy core over one second (other work on a shared machine moves less often than that).
least_busy_core() {
  local a b
  a=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  b=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$a") <(echo "$b") | awk -v n="$(nproc)" '
    { c = substr($1, 4) + 0; h = NF / 2
      busy = ($(h+2) + $(h+3) + $(h+4)) - ($2 + $3 + $4)
      if (c < n && (best == "" || busy < bestbusy)) { best = c; bestbusy = busy } }
    END { print best }'
}
[ "$core" = auto ] || { [[ $core =~ ^[0-9]+$ ]] && [ "$core" -lt "$(nproc)" ]; } ||
  die "--core $core is not a core of this machine"
[[ $reps =~ ^[1-9][0-9]*$ ]] || die "--repetitions must be a positive count"
[ -z "$flint3" ] || [ -f "$flint3/include/flint/flint.h" ] || die "no FLINT 3 in $flint3"
[ -z "$mgcd" ] || [ -n "$flint3" ] || die "--mgcd needs --flint3"
[ "$mgcd_only" = 0 ] || [ -n "$mgcd" ] || die "--mgcd-only needs --mgcd"

python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
bash scripts/deps.sh >&2
if ! "$python" -c 'import matplotlib' 2>/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "bench-report: installing python3-matplotlib" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3-matplotlib >/dev/null
  else
    die "python3-matplotlib is missing (sudo apt-get install python3-matplotlib)"
  fi
fi

echo "bench-report: building the benchmarks in $build" >&2
flags=(-DCMAKE_BUILD_TYPE=Release -DGCD6_BUILD_TESTS=OFF -DGCD6_BUILD_BENCH=ON -DGCD6_BUILD_DOCS=OFF)
[ -n "$flint3" ] && flags+=(-DGCD6_FLINT3_PREFIX="$(realpath "$flint3")")
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

bins=()
[ "$mgcd_only" = 1 ] && skip='.'
for b in "$build"/bench/bench_* "$build"/bench/flint3/bench_*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  [ -n "$skip" ] && [[ $(basename "$b") =~ $skip ]] && continue
  bins+=("$b")
done
[ ${#bins[@]} -gt 0 ] || [ "$mgcd_only" = 1 ] || die "no benchmark binaries in $build/bench (are Google Benchmark, FLINT and NTL installed?)"

[ "$core" = auto ] && core=$(least_busy_core)
json=$build/bench-json
rm -rf "$json" && mkdir -p "$json"
failed=()
k=0
start=$(date +%s)
for b in "${bins[@]}"; do
  k=$((k + 1))
  name=$(basename "$b")
  echo "bench-report: [$k/${#bins[@]}] $name on core $core ($(( $(date +%s) - start )) s so far)" >&2
  if "$b" --help 2>&1 | grep -q benchmark_filter; then
    # Google Benchmark: its JSON output.
    args=(--benchmark_min_time="$min_time" --benchmark_repetitions="$reps"
          --benchmark_enable_random_interleaving=true
          --benchmark_out="$json/$name.json" --benchmark_out_format=json)
    [ -n "$filter" ] && args+=(--benchmark_filter="$filter")
    out=$json/$name.txt
  else
    # A binary timing its own interleaved rounds: its table of times, up to --max-size.
    args=()
    help=$("$b" --help 2>&1 || true)
    if [ -n "$max_size" ]; then
      if grep -q -- --max <<<"$help"; then args+=(--max "$max_size")
      elif grep -q "\[max size" <<<"$help"; then args+=("$max_size")
      fi
    fi
    out=$json/$name.table
  fi
  if ! taskset -c "$core" "$b" ${args[@]+"${args[@]}"} >"$out" 2>"$json/$name.err"; then
    failed+=("$name")
    echo "bench-report: $name failed (its output: $out, $json/$name.err)" >&2
  fi
done

# The machine, the compiler and the peers, for the page.
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
isa=$(grep -m1 '^flags' /proc/cpuinfo | grep -o -w 'avx2\|fma\|avx512f\|avx512ifma' | tr '\n' ' ')
[ -n "$isa" ] && cpu="$cpu (${isa% })"
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
cxxv=$("$cxx" --version | head -1)
opt=$(sed -n 's/^GCD6_RELEASE_OPT:[A-Z]*=//p' "$build/CMakeCache.txt")
ntl=$(dpkg-query -W -f='${Version}' libntl-dev 2>/dev/null || echo unknown)
fl2=$(dpkg-query -W -f='${Version}' libflint-dev 2>/dev/null || echo unknown)
gmp=$(dpkg-query -W -f='${Version}' libgmp-dev 2>/dev/null || echo unknown)
fl3=
[ -n "$flint3" ] && fl3=$(sed -n 's/^#define FLINT_VERSION "\([^"]*\)".*/\1/p' "$flint3/include/flint/flint.h")
machine=$json/machine.txt
{
  echo "Machine: $cpu, $(nproc) cores seen, every binary pinned to core $core with taskset"
  echo "Compiler: $cxxv; Release build (${opt:--O2}), generic x86-64 (no -march)"
  echo "Peers: FLINT $fl2, NTL $ntl, GMP $gmp (Debian packages)${fl3:+; FLINT $fl3 (bench/flint3, its own binaries)}"
  echo "Run: $(date -u '+%Y-%m-%d %H:%M UTC'), $reps interleaved repetitions of at least $min_time s each, median taken${filter:+; filter $filter}"
  echo "Library: gcd6 $(sed -n 's/^#define GCD6_VERSION_STRING "\([^"]*\)".*/\1/p' include/gcd6.h), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
} >"$machine"

status=0
if [ -n "$mgcd" ]; then
  echo "bench-report: bench_flint3_mgcd on cores $mgcd" >&2
  one=() where="the first of cores $mgcd"
  # On a shared machine the first core of the set is often the busiest: --core names another.
  [ "$core_given" = 1 ] && one=(--one "$core") where="core $core of cores $mgcd"
  if taskset -c "$mgcd" "$build/bench/flint3/bench_flint3_mgcd" --tsv "$json/mgcd.tsv" "${one[@]}" \
      >/dev/null 2>"$json/mgcd.txt"; then
    cat "$json/mgcd.txt" >&2
    sed -i "s/every binary pinned to core $core with taskset/the one-thread runs pinned to $where, the all-core runs on all of them/" "$machine"
    "$python" scripts/bench/mgcd_report.py --tsv "$json/mgcd.tsv" --doc doc --machine "$machine" ||
      status=$?
  else
    failed+=(bench_flint3_mgcd)
  fi
fi
[ "$mgcd_only" = 1 ] && { echo "bench-report: wrote the multivariate gcd's section of doc/benchmarks.md" >&2; exit $status; }
"$python" scripts/bench/report.py --json "$json" --doc doc --machine "$machine" \
  --exports src/exports.map ${readme:+--readme "$readme"} || status=$?
echo "bench-report: wrote doc/benchmarks.md and doc/benchmarks/*.png in $(( $(date +%s) - start )) s" >&2
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench-report: failed: ${failed[*]}" >&2
  exit 1
fi
exit $status
