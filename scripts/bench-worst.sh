#!/usr/bin/env bash
# The worst cases of the benchmark: logs made to be hard for the analysis
# (player names chosen to slow it down, huge lines, caret runs, many logs in
# append mode), each timed next to a realistic log of the same size.
#
#   scripts/bench-worst.sh [--cases LIST] [--cores LIST]... [--runs N] [--no-build]
#
# Part of scripts/bench.sh (its full run ends with this table; bench.sh
# --worst runs only this). Builds build-bench if needed, writes the logs into
# bench/out/worst/ (kept while their parameters stay the same) and prints, per
# case, a row for each set of cores given (taskset) and one on all cores: the
# median wall time over N runs after one warm-up of korvex on the hostile
# log(s) and on the realistic one, their ratio, the hostile run's peak memory
# with the bound, and the realistic run's peak memory. Targets: every hostile run within 3 x the realistic one,
# and peak memory at most the log's size + 64 MiB.
set -euo pipefail
shopt -s inherit_errexit
export LC_ALL=C
cd "$(dirname "$0")/.."

build="build-bench"
out=bench/out/worst
runs=3
build_first=1
core_sets=()
# name:bytes (kind of korvex-hostile, or "append" for 250 logs of 10,000 lines)
all_cases="long-runs:4000000 letter-pairs:8000000 old-hash:4000000 carets:4000000
           long-lines:16000000 distinct-names:42000000 prefix-chains:4000000 append:0"
cases=$all_cases
append_logs=250
append_lines=10000

usage() {
  cat <<EOF
usage: scripts/bench-worst.sh [--cases LIST] [--cores LIST]... [--runs N] [--no-build]
  --cases LIST  comma-separated subset of: $(for c in $all_cases; do printf '%s ' "${c%%:*}"; done)
  --cores LIST  also run pinned to these cores (a taskset list: 0 for one
                core); may be given several times; default 0. Every case
                also gets a row on all cores.
  --runs N      timed runs per log, after one warm-up (default 3)
  --no-build    use the programs already in $build
EOF
}

while (($#)); do
  case $1 in
    --cases)
      wanted=",${2:?--cases needs a list},"; picked=""
      for c in $all_cases; do [[ $wanted == *",${c%%:*},"* ]] && picked+="$c "; done
      [[ -n $picked ]] || { echo "bench-worst.sh: no known case in '$2'" >&2; exit 2; }
      cases=$picked; shift ;;
    --cores)
      [[ ${2:-} =~ ^[0-9]+([-,][0-9]+)*$ ]] || { echo "bench-worst.sh: --cores needs a taskset list such as 0" >&2; exit 2; }
      core_sets+=("$2"); shift ;;
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --no-build) build_first=0 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "bench-worst.sh: --runs needs a positive number" >&2; exit 2; }
((${#core_sets[@]})) || core_sets=(0)
[[ -x /usr/bin/time ]] || { echo "bench-worst.sh: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
for set in "${core_sets[@]}"; do
  taskset -c "$set" true 2>/dev/null || { echo "bench-worst.sh: cannot run on cores $set" >&2; exit 1; }
done

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=(korvex korvex-genlog korvex-hostile)
if ((build_first)); then
  if ! { [[ -f $build/build.ninja ]] ||
         cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_BUILD_DESKTOP=OFF; } \
         >"$work/build.log" 2>&1 ||
     ! cmake --build "$build" --target "${programs[@]}" >>"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "bench-worst.sh: the build in $build failed" >&2
    exit 1
  fi
fi
for program in "${programs[@]}"; do
  [[ -x $build/$program ]] || { echo "bench-worst.sh: $build/$program is missing" >&2; exit 1; }
done

generators=$(cat bench/gen_log.cpp bench/genlog/* bench/hostile_log.cpp bench/hostile/* | md5sum | cut -d' ' -f1)

# Runs a generator unless the file has been made with the same parameters.
ensure() {
  local file=$1
  shift
  local params="$* generators=$generators"
  if [[ -f $file && -f $file.params && $(<"$file.params") == "$params" ]]; then return; fi
  [[ $file == */append-[2-9]*.log || $file == */append-1?*.log ]] || echo "generating $file" >&2
  "$@" -o "$file"
  echo "$params" >"$file.params"
}

# The logs of a case: the hostile ones (one, or the append series) and the
# realistic one of the same size.
declare -A hostile_logs realistic_log case_bytes
for c in $cases; do
  IFS=: read -r name bytes <<<"$c"
  if [[ $name == append ]]; then
    list=""
    # (Only the first of the series is named as it is made.)
    for ((i = 1; i <= append_logs; i++)); do
      log=$out/append-$i.log
      ensure "$log" "$build/korvex-genlog" --lines "$append_lines" --players 64 --seed "$i"
      list+="$log "
    done
    hostile_logs[$name]=$list
    # The same lines as one log.
    one=$out/append-as-one.log
    if [[ ! -f $one.params || $(<"$one.params") != "$append_logs x $append_lines $generators" ]]; then
      # shellcheck disable=SC2086
      cat $list >"$one"
      echo "$append_logs x $append_lines $generators" >"$one.params"
    fi
    realistic_log[$name]=$one
    case_bytes[$name]=$(stat -c %s "$one")
  else
    ensure "$out/$name.log" "$build/korvex-hostile" --kind "$name" --bytes "$bytes" --seed 1
    hostile_logs[$name]=$out/$name.log
    size=$(stat -c %s "$out/$name.log")
    ensure "$out/realistic-$size.log" "$build/korvex-genlog" --bytes "$size" --players 64 --seed 1
    realistic_log[$name]=$out/realistic-$size.log
    case_bytes[$name]=$size
  fi
done

# One run: prints "wall-us peak-KiB", or fails with what korvex said.
run_once() {
  local start end status=0
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/mem" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
  end=$EPOCHREALTIME
  if ((status != 0)); then
    echo "bench-worst.sh: '$*' failed with status $status:" >&2
    head -c 2000 "$work/stderr" >&2
    return 1
  fi
  echo "$((${end/./} - ${start/./})) $(tail -n 1 "$work/mem")"
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "korvex worst cases: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "korvex at $(git rev-parse --short HEAD 2>/dev/null || echo unknown); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs runs after one warm-up, hostile and realistic runs taking turns"
echo
fmt='%-15s %5s %8s %10s %12s %7s %9s %10s %10s  %s\n'
# shellcheck disable=SC2059
printf "$fmt" case cores "log MiB" "hostile s" "realistic s" ratio "peak MiB" "bound MiB" "(realistic)" result
failed=0
for c in $cases; do
  name=${c%%:*}
  read -r -a hostile <<<"${hostile_logs[$name]}"
  for cores in "${core_sets[@]}" all; do
    pin=()
    [[ $cores == all ]] || pin=(taskset -c "$cores")
    hostile_cmd=("${pin[@]}" "$build/korvex" --quiet --side-dir "$work" --output-dir "$work" "${hostile[@]}")
    realistic_cmd=("${pin[@]}" "$build/korvex" --quiet --side-dir "$work" --output-dir "$work" "${realistic_log[$name]}")
    ht=() rt=() peak=0 rpeak=0
    for ((i = 0; i <= runs; i++)); do
      read -r h hmem <<<"$(run_once "${hostile_cmd[@]}")"
      read -r r rmem <<<"$(run_once "${realistic_cmd[@]}")"
      ((i == 0)) && continue
      ht+=("$h") rt+=("$r")
      ((hmem > peak)) && peak=$hmem
      ((rmem > rpeak)) && rpeak=$rmem
    done
    line=$(awk -v name="$name" -v cores="$cores" -v bytes="${case_bytes[$name]}" \
               -v h="$(median "${ht[@]}")" -v r="$(median "${rt[@]}")" -v peak="$peak" -v rpeak="$rpeak" -v fmt="$fmt" \
      'BEGIN {
         mib = bytes / 1048576; bound = mib + 64; used = peak / 1024; ratio = h / r
         ok = (ratio <= 3 && used <= bound)
         printf fmt, name, cores, sprintf("%.1f", mib), sprintf("%.3f", h / 1e6), sprintf("%.3f", r / 1e6),
                sprintf("%.2f", ratio), sprintf("%.1f", used), sprintf("%.1f", bound),
                sprintf("%.1f", rpeak / 1024),
                ok ? "met" : "NOT MET:" (ratio > 3 ? " time" : "") (used > bound ? " memory" : "")
       }')
    echo "$line"
    [[ $line == *"NOT MET"* ]] && failed=$((failed + 1))
  done
done
echo
echo "targets: hostile time <= 3 x realistic time, peak memory <= log size + 64 MiB:" \
     "$( ((failed == 0)) && echo "all met" || echo "$failed row(s) NOT MET")"
