#!/usr/bin/env bash
# Times korvex on synthetic logs against grep looking for the rule phrases,
# and checks the speed and memory targets.
#
#   scripts/bench.sh [--quick] [--sizes LIST] [--cores LIST]... [--runs N]
#                    [--stages] [--no-build]
#   scripts/bench.sh --worst [options of scripts/bench-worst.sh]
#
# Builds build-bench (Release) if needed, writes the logs into bench/out/
# (kept and reused while their parameters stay the same) and prints, per log,
# a row for each set of cores (taskset; both programs pinned the same way)
# and a row on all cores: the median wall time and CPU time (user + system)
# of korvex and of grep over N runs after one warm-up, their ratios,
# korvex's lines per second and its peak memory. A full run (no --quick,
# --sizes or --stages) ends with the worst cases of scripts/bench-worst.sh:
# hostile logs next to realistic ones of their size, on the same cores.
set -euo pipefail
shopt -s inherit_errexit
export LC_ALL=C
cd "$(dirname "$0")/.."

build="build-bench"
out=bench/out
runs=5
build_first=1
stages=0
worst_cases=1
core_sets=()
# name:lines:players. The two 1M logs are timed one after the other: after
# the 10M run has freed its hundreds of megabytes, a virtual machine may
# have handed them back to its host, and the next runs pay for fresh memory
# that the 1M/64 run did not.
all_cases="100k:100000:64 1M:1000000:64 1M-5000p:1000000:5000 10M:10000000:64"
cases=$all_cases

usage() {
  cat <<EOF
usage: scripts/bench.sh [--quick] [--sizes LIST] [--cores LIST]... [--runs N] [--stages] [--no-build]
  --quick       only the 100k and 1M logs (64 players)
  --sizes LIST  comma-separated subset of: 100k,1M,1M-5000p,10M
  --cores LIST  also run both programs pinned to these cores (a taskset list:
                0 for one core, 0,1 for two); may be given several times;
                default 0. Every log also gets a row on all cores.
  --runs N      timed runs per program and log, after one warm-up (default 5)
  --stages      afterwards, the time of each stage of one run on the 1M log
                (or the first log measured)
  --no-build    use the programs already in $build
  --worst       only the worst cases (scripts/bench-worst.sh --help); a full
                run ends with them
EOF
}

pick_cases() {
  local wanted=",$1," c picked=""
  for c in $all_cases; do
    [[ $wanted == *",${c%%:*},"* ]] && picked+="$c "
  done
  [[ -n $picked ]] || { echo "bench.sh: no known size in '$1'" >&2; exit 2; }
  cases=$picked
}

[[ ${1:-} == --worst ]] && { shift; exec scripts/bench-worst.sh "$@"; }
while (($#)); do
  case $1 in
    --quick) pick_cases "100k,1M"; worst_cases=0 ;;
    --sizes) pick_cases "${2:?--sizes needs a list}"; worst_cases=0; shift ;;
    --cores)
      [[ ${2:-} =~ ^[0-9]+([-,][0-9]+)*$ ]] || { echo "bench.sh: --cores needs a taskset list such as 0 or 0,1" >&2; exit 2; }
      core_sets+=("$2"); shift ;;
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --stages) stages=1; worst_cases=0 ;;
    --no-build) build_first=0 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "bench.sh: --runs needs a positive number" >&2; exit 2; }
((${#core_sets[@]})) || core_sets=(0)
command -v taskset >/dev/null || { echo "bench.sh: taskset (util-linux) is needed" >&2; exit 1; }
for set in "${core_sets[@]}"; do
  taskset -c "$set" true 2>/dev/null || { echo "bench.sh: cannot run on cores $set" >&2; exit 1; }
done

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_programs() {
  [[ -f $build/build.ninja ]] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_BUILD_DESKTOP=OFF ||
    return 1
  cmake --build "$build" --target korvex korvex-genlog korvex-phrases korvex-stages korvex-hostile
}
if ((build_first)) && ! build_programs >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "bench.sh: the build in $build failed" >&2
  exit 1
fi
for program in korvex korvex-genlog korvex-phrases korvex-stages; do
  [[ -x $build/$program ]] || { echo "bench.sh: $build/$program is missing" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "bench.sh: GNU time (/usr/bin/time) is needed" >&2; exit 1; }

# The phrases come from the rule table itself, so the grep baseline looks for
# exactly what the rules look for.
"$build/korvex-phrases" >"$out/phrases.txt"
if grep -q $'\r' "$out/phrases.txt"; then
  echo "bench.sh: $out/phrases.txt contains a carriage return" >&2
  exit 1
fi

generator_hash=$(cat bench/gen_log.cpp bench/genlog/* | md5sum | cut -d' ' -f1)

# Writes the log of a case unless the one in bench/out/ has the same parameters.
ensure_log() {
  local log=$1 lines=$2 players=$3
  local params="lines=$lines players=$players seed=1 generator=$generator_hash"
  if [[ -f $log && -f $log.params && $(<"$log.params") == "$params" ]]; then return; fi
  echo "generating $log ($lines lines, $players players)" >&2
  "$build/korvex-genlog" --lines "$lines" --players "$players" --seed 1 -o "$log"
  echo "$params" >"$log.params"
}

# Runs a command (after the pinning words, if any); prints "wall-us cpu-us".
# An exit status above max_ok counts as a failure. Output goes to a real
# file: GNU grep stops at the first match when its output is /dev/null.
run_timed() {
  local max_ok=$1 status=0 TIMEFORMAT='%3R %3U %3S'
  shift
  { time "$@" >"$work/stdout" 2>"$work/stderr"; } 2>"$work/time" || status=$?
  if ((status > max_ok)); then
    echo "bench.sh: '$*' failed with status $status:" >&2
    cat "$work/stderr" >&2
    return 1
  fi
  awk '{printf "%d %d\n", $1 * 1e6, ($2 + $3) * 1e6}' "$work/time"
}

# The peak memory of one run of a command, in KiB (GNU time's maximum
# resident set size).
peak_of() {
  /usr/bin/time -f %M -o "$work/mem" "$@" >"$work/stdout" 2>"$work/stderr" || true
  tail -n 1 "$work/mem"
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Results by "log/cores" (cores: a taskset list, or "all").
declare -A korvex_us grep_us korvex_cpu grep_cpu peak_kib log_bytes
declare -A core_count

# Interleaves korvex and grep runs so that both see the same machine state.
measure() {
  local name=$1 log=$2 cores=$3 i k kc g gc timed
  local -a pin=() kt=() kct=() gt=() gct=()
  [[ $cores == all ]] || pin=(taskset -c "$cores")
  local -a korvex_cmd=("${pin[@]}" "$build/korvex" --quiet --side-dir "$work" --output-dir "$work" "$log")
  local -a grep_cmd=("${pin[@]}" grep -c -F -f "$out/phrases.txt" "$log")
  peak_kib[$name/$cores]=$(peak_of "${korvex_cmd[@]}")
  for ((i = 0; i <= runs; i++)); do
    timed=$(run_timed 0 "${korvex_cmd[@]}")
    read -r k kc <<<"$timed"
    timed=$(run_timed 1 "${grep_cmd[@]}")
    read -r g gc <<<"$timed"
    ((i == 0)) && continue
    kt+=("$k") kct+=("$kc") gt+=("$g") gct+=("$gc")
  done
  korvex_us[$name/$cores]=$(median "${kt[@]}")
  korvex_cpu[$name/$cores]=$(median "${kct[@]}")
  grep_us[$name/$cores]=$(median "${gt[@]}")
  grep_cpu[$name/$cores]=$(median "${gct[@]}")
}

for c in $cases; do
  IFS=: read -r name lines players <<<"$c"
  log=$out/log-$name.log
  ensure_log "$log" "$lines" "$players"
  log_bytes[$name]=$(stat -c %s "$log")
done

sets=("${core_sets[@]}" all)
for set in "${core_sets[@]}"; do
  core_count[$set]=$(taskset -c "$set" nproc)
done
core_count[all]=$(nproc)

echo "korvex benchmark: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
revision=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
[[ -z $(git status --porcelain --untracked-files=no -- src app/cli 2>/dev/null) ]] || revision+=" with uncommitted changes in src/ or app/cli/"
echo "korvex at $revision; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs runs after one warm-up, korvex and grep taking turns; $(wc -l <"$out/phrases.txt") phrases for grep -c -F -f"
echo "cores: the taskset list both programs ran on; cpu s: user + system time"
echo
fmt='%-9s %6s %9s %7s %7s %7s %6s %7s %7s %6s %8s %8s %9s %4s\n'
# shellcheck disable=SC2059
printf "$fmt" log cores lines "log MiB" "korvex" grep ratio "korvex" grep ratio "lines/s" "peak MiB" "bound MiB" mem
# shellcheck disable=SC2059
printf "$fmt" "" "" "" "" "wall s" "wall s" "" "cpu s" "cpu s" "" "" "" "" ""
for c in $cases; do
  IFS=: read -r name lines players <<<"$c"
  for set in "${sets[@]}"; do
    measure "$name" "$out/log-$name.log" "$set"
    key=$name/$set
    awk -v name="$name" -v cores="$set" -v lines="$lines" -v bytes="${log_bytes[$name]}" \
        -v k="${korvex_us[$key]}" -v g="${grep_us[$key]}" -v kc="${korvex_cpu[$key]}" \
        -v gc="${grep_cpu[$key]}" -v peak="${peak_kib[$key]}" -v fmt="$fmt" \
        'BEGIN {
           mib = bytes / 1048576; bound = mib + 64; used = peak / 1024
           printf fmt, name, cores, lines, sprintf("%.1f", mib), sprintf("%.3f", k / 1e6),
                  sprintf("%.3f", g / 1e6), sprintf("%.2f", k / g), sprintf("%.3f", kc / 1e6),
                  sprintf("%.3f", gc / 1e6), sprintf("%.2f", (gc > 0) ? kc / gc : 0),
                  sprintf("%.2fM", lines / k), sprintf("%.1f", used), sprintf("%.1f", bound),
                  (used <= bound) ? "ok" : "OVER"
         }'
  done
done

echo
echo "targets:"
target() {  # description, measured value, limit, unit
  awk -v d="$1" -v v="$2" -v l="$3" -v u="$4" \
      'BEGIN {printf "  %-50s %8.2f%s (limit %s%s)  %s\n", d, v, u, l, u, (v <= l) ? "met" : "NOT MET"}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }
has() { [[ -n ${korvex_us[$1]:-} ]]; }
# The first measured set of exactly n cores.
set_of() {
  local set
  for set in "${core_sets[@]}"; do
    ((core_count[$set] == $1)) && { echo "$set"; return; }
  done
}
one=$(set_of 1)
two=$(set_of 2)

if [[ -n $one ]] && has "1M/$one"; then
  target "one core ($one): korvex <= 1.5 x grep at 1M/64" \
    "$(ratio "${korvex_us[1M/$one]}" "${grep_us[1M/$one]}")" 1.5 " x"
else
  echo "  one core: korvex <= 1.5 x grep at 1M/64: not measured (needs 1M and --cores with one core)"
fi
if [[ -n $two ]] && has "1M/$two"; then
  target "two cores ($two): korvex <= 1.0 x grep at 1M/64" \
    "$(ratio "${korvex_us[1M/$two]}" "${grep_us[1M/$two]}")" 1.0 " x"
else
  echo "  two cores: korvex <= 1.0 x grep at 1M/64: not measured (needs 1M and --cores with two cores)"
fi
if has 1M/all; then
  if ((core_count[all] >= 8)); then
    target "all ${core_count[all]} cores: korvex wall <= 0.8 x grep at 1M/64" \
      "$(ratio "${korvex_us[1M/all]}" "${grep_us[1M/all]}")" 0.8 " x"
    target "all ${core_count[all]} cores: korvex CPU <= 2 x grep's CPU at 1M/64" \
      "$(ratio "${korvex_cpu[1M/all]}" "${grep_cpu[1M/all]}")" 2 " x"
  else
    echo "  all cores: the targets are for 8 cores or more; this machine has ${core_count[all]}"
  fi
fi
if [[ -n $one ]] && has "1M/$one" && has "10M/$one"; then
  target "one core: time(10M) <= 10.5 x time(1M)" \
    "$(ratio "${korvex_us[10M/$one]}" "${korvex_us[1M/$one]}")" 10.5 " x"
else
  echo "  one core: time(10M) <= 10.5 x time(1M): not measured (needs 1M, 10M and one core)"
fi
if [[ -n $one ]] && has "1M/$one" && has "1M-5000p/$one"; then
  target "one core: time(1M/5000 players) <= 1.3 x time(1M/64)" \
    "$(ratio "${korvex_us[1M-5000p/$one]}" "${korvex_us[1M/$one]}")" 1.3 " x"
else
  echo "  one core: time(1M/5000 players) <= 1.3 x time(1M/64): not measured (needs 1M, 1M-5000p and one core)"
fi
worst=0
worst_at=""
for c in $cases; do
  name=${c%%:*}
  for set in "${sets[@]}"; do
    share=$(awk -v p="${peak_kib[$name/$set]}" -v b="${log_bytes[$name]}" \
                'BEGIN {print 100 * (p / 1024) / (b / 1048576 + 64)}')
    if awk -v s="$share" -v w="$worst" 'BEGIN {exit !(s > w)}'; then
      worst=$share
      worst_at="$name on cores $set"
    fi
  done
done
awk -v s="$worst" -v n="$worst_at" \
    'BEGIN {printf "  %-50s %7.0f%% of the bound at %s  %s\n", "peak memory <= log size + 64 MiB",
            s, n, (s <= 100) ? "met" : "NOT MET"}'

if ((stages)); then
  first=${cases%% *}
  first=${first%%:*}
  [[ " $cases " == *" 1M:"* ]] && first=1M
  for set in "${sets[@]}"; do
    pin=()
    [[ $set == all ]] || pin=(taskset -c "$set")
    echo
    echo "stages of one run on $out/log-$first.log, cores $set:"
    "${pin[@]}" "$build/korvex-stages" --work-dir "$work" "$out/log-$first.log" | sed 's/^/  /'
  done
fi

if ((worst_cases)); then
  echo
  worst_cores=()
  for set in "${core_sets[@]}"; do worst_cores+=(--cores "$set"); done
  scripts/bench-worst.sh --no-build "${worst_cores[@]}"
fi
