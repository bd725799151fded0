#!/usr/bin/env bash
# Runs bench_flint3_scaling on the three code paths (GCD6_CPU=default, avx2, portable), pinned
# to one core, and writes doc/benchmarks/scaling.md and scaling.png (scripts/bench/scaling.py),
# which scripts/bench-report.sh appends to doc/benchmarks.md.
#   scripts/bench/scaling.sh BUILD-DIR CORE [bench_flint3_scaling arguments for every path]
# BUILD-DIR is a Release build with -DGCD6_FLINT3_PREFIX. SCALING_ARGS_<PATH> (e.g.
# SCALING_ARGS_portable="--max 4194304") add arguments for one path.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$1 core=$2
shift 2
bin=$build/bench/flint3/bench_flint3_scaling
[ -x "$bin" ] || { echo "scaling.sh: no $bin (build with -DGCD6_FLINT3_PREFIX)" >&2; exit 2; }
out=$build/scaling
mkdir -p "$out" doc/benchmarks
for path in default avx2 portable; do
  extra=SCALING_ARGS_$path
  echo "scaling.sh: path $path on core $core" >&2
  if [ "$path" = default ]; then
    taskset -c "$core" "$bin" "$@" ${!extra:-} >"$out/scaling-$path.txt"
  else
    GCD6_CPU=$path taskset -c "$core" "$bin" "$@" ${!extra:-} >"$out/scaling-$path.txt"
  fi
done
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3  # the Debian python with python3-matplotlib
"$py" scripts/bench/scaling.py "$out" \
  "Machine: $cpu, $(nproc) cores seen (shared with other work), core $core; run $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD)."
echo "scaling.sh: wrote doc/benchmarks/scaling.md and scaling.png" >&2
