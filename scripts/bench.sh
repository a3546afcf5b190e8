#!/usr/bin/env bash
# Times korvex on synthetic logs against grep looking for the rule phrases,
# and checks the speed and memory targets.
#
#   scripts/bench.sh [--quick] [--sizes LIST] [--runs N] [--stages] [--no-build]
#
# Builds build-bench (Release) if needed, writes the logs into bench/out/
# (kept and reused while their parameters stay the same) and prints, per log,
# the median wall time of korvex and of grep over N runs after one warm-up,
# their ratio, korvex's lines per second and its peak memory.
set -euo pipefail
shopt -s inherit_errexit
export LC_ALL=C
cd "$(dirname "$0")/.."

build="build-bench"
out=bench/out
runs=5
build_first=1
stages=0
# name:lines:players
all_cases="100k:100000:64 1M:1000000:64 10M:10000000:64 1M-5000p:1000000:5000"
cases=$all_cases

usage() {
  cat <<EOF
usage: scripts/bench.sh [--quick] [--sizes LIST] [--runs N] [--stages] [--no-build]
  --quick       only the 100k and 1M logs (64 players)
  --sizes LIST  comma-separated subset of: 100k,1M,10M,1M-5000p
  --runs N      timed runs per program and log, after one warm-up (default 5)
  --stages      afterwards, the time of each stage of one run on the 1M log
                (or the first log measured)
  --no-build    use the programs already in $build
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

while (($#)); do
  case $1 in
    --quick) pick_cases "100k,1M" ;;
    --sizes) pick_cases "${2:?--sizes needs a list}"; shift ;;
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --stages) stages=1 ;;
    --no-build) build_first=0 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "bench.sh: --runs needs a positive number" >&2; exit 2; }

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_programs() {
  [[ -f $build/build.ninja ]] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_BUILD_DESKTOP=OFF ||
    return 1
  cmake --build "$build" --target korvex korvex-genlog korvex-phrases korvex-stages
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

# Runs a command under GNU time; prints "microseconds peak-KiB". An exit
# status above max_ok counts as a failure. Output goes to a real file: GNU
# grep stops at the first match when its output is /dev/null.
run_timed() {
  local max_ok=$1 start end status=0
  shift
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/mem" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
  end=$EPOCHREALTIME
  if ((status > max_ok)); then
    echo "bench.sh: '$*' failed with status $status:" >&2
    cat "$work/stderr" >&2
    return 1
  fi
  echo "$((${end/./} - ${start/./})) $(tail -n 1 "$work/mem")"
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -A korvex_us grep_us peak_kib log_bytes

# Interleaves korvex and grep runs so that both see the same machine state.
measure() {
  local name=$1 log=$2 i k kmem g korvex_run grep_run
  local -a kt=() gt=()
  local peak=0
  for ((i = 0; i <= runs; i++)); do
    korvex_run=$(run_timed 0 "$build/korvex" --quiet --side-dir "$work" --output-dir "$work" "$log")
    grep_run=$(run_timed 1 grep -c -F -f "$out/phrases.txt" "$log")
    read -r k kmem <<<"$korvex_run"
    read -r g _ <<<"$grep_run"
    ((i == 0)) && continue
    kt+=("$k")
    gt+=("$g")
    ((kmem > peak)) && peak=$kmem
  done
  korvex_us[$name]=$(median "${kt[@]}")
  grep_us[$name]=$(median "${gt[@]}")
  peak_kib[$name]=$peak
}

for c in $cases; do
  IFS=: read -r name lines players <<<"$c"
  log=$out/log-$name.log
  ensure_log "$log" "$lines" "$players"
  log_bytes[$name]=$(stat -c %s "$log")
done

echo "korvex benchmark: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
revision=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
[[ -z $(git status --porcelain --untracked-files=no -- src app/cli 2>/dev/null) ]] || revision+=" with uncommitted changes in src/ or app/cli/"
echo "korvex at $revision; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs runs after one warm-up; $(wc -l <"$out/phrases.txt") phrases for grep -c -F -f"
echo
fmt='%-9s %9s %7s %8s %9s %8s %7s %10s %9s %10s %4s\n'
# shellcheck disable=SC2059
printf "$fmt" log lines players "log MiB" "korvex s" "grep s" ratio "lines/s" "peak MiB" "bound MiB" mem
for c in $cases; do
  IFS=: read -r name lines players <<<"$c"
  measure "$name" "$out/log-$name.log"
  awk -v name="$name" -v lines="$lines" -v players="$players" -v bytes="${log_bytes[$name]}" \
      -v k="${korvex_us[$name]}" -v g="${grep_us[$name]}" -v peak="${peak_kib[$name]}" -v fmt="$fmt" \
      'BEGIN {
         mib = bytes / 1048576; bound = 3 * mib + 64; used = peak / 1024
         printf fmt, name, lines, players, sprintf("%.1f", mib), sprintf("%.3f", k / 1e6),
                sprintf("%.3f", g / 1e6), sprintf("%.2f", k / g), sprintf("%.2fM", lines / k),
                sprintf("%.1f", used), sprintf("%.1f", bound), (used <= bound) ? "ok" : "OVER"
       }'
done

echo
echo "targets:"
target() {  # description, measured value, limit, unit
  awk -v d="$1" -v v="$2" -v l="$3" -v u="$4" \
      'BEGIN {printf "  %-44s %8.2f%s (limit %s%s)  %s\n", d, v, u, l, u, (v <= l) ? "met" : "NOT MET"}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }
has() { [[ -n ${korvex_us[$1]:-} ]]; }

if has 1M; then
  target "korvex <= 1.5 x grep at 1M/64" "$(ratio "${korvex_us[1M]}" "${grep_us[1M]}")" 1.5 " x"
else
  echo "  korvex <= 1.5 x grep at 1M/64: not measured"
fi
if has 1M && has 10M; then
  target "time(10M) <= 11 x time(1M)" "$(ratio "${korvex_us[10M]}" "${korvex_us[1M]}")" 11 " x"
else
  echo "  time(10M) <= 11 x time(1M): not measured (needs 1M and 10M)"
fi
if has 1M && has 1M-5000p; then
  target "time(1M/5000 players) <= 1.5 x time(1M/64)" \
    "$(ratio "${korvex_us[1M-5000p]}" "${korvex_us[1M]}")" 1.5 " x"
else
  echo "  time(1M/5000 players) <= 1.5 x time(1M/64): not measured (needs 1M and 1M-5000p)"
fi
worst=0
worst_name=""
for c in $cases; do
  name=${c%%:*}
  share=$(awk -v p="${peak_kib[$name]}" -v b="${log_bytes[$name]}" \
              'BEGIN {print 100 * (p / 1024) / (3 * b / 1048576 + 64)}')
  if awk -v s="$share" -v w="$worst" 'BEGIN {exit !(s > w)}'; then
    worst=$share
    worst_name=$name
  fi
done
awk -v s="$worst" -v n="$worst_name" \
    'BEGIN {printf "  %-44s %7.0f%% of the bound at %s  %s\n", "peak memory <= 3 x log size + 64 MiB",
            s, n, (s <= 100) ? "met" : "NOT MET"}'

if ((stages)); then
  first=${cases%% *}
  has 1M && first=1M
  echo
  echo "stages of one run on $out/log-${first%%:*}.log:"
  "$build/korvex-stages" --work-dir "$work" "$out/log-${first%%:*}.log" | sed 's/^/  /'
fi
