#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz, replays the saved findings in
# fuzz/regressions/, then fuzzes both targets at once for SECONDS each
# (default 60), on half the cores each. Fails on any finding: a crash, a
# failed check, a sanitizer report (memory error, leak, undefined behaviour),
# a timeout or running out of memory; the input is kept in
# build-fuzz/artifacts/TARGET/.
# Usage: scripts/fuzz.sh [SECONDS]
# Environment: JOBS (build jobs, default nproc, as for the other sanitizer
#              scripts), FUZZ_JOBS (processes per target, default nproc/2),
#              FUZZ_TIMEOUT (seconds one input may take, default 10),
#              FUZZ_RSS_MB and FUZZ_MALLOC_MB (memory limits, default 2048 and
#              256: the sanitizers' own memory counts towards the first),
#              KORVEX_FUZZ_CXXFLAGS (extra compile flags for this build).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
targets=(pipeline_fuzzer append_fuzzer)
separator=$'\n=== NEXT LOG ===\n'  # as kLogSeparator in fuzz/append_fuzzer.cpp
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}
((jobs >= 1)) || jobs=1
# An input of at most 64 KB takes milliseconds and a few MB whatever it
# holds: one that takes seconds or a large block of memory is a finding
# (a path whose cost grows faster than the log), like a crash.
limits=(-timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb="${FUZZ_RSS_MB:-2048}"
        -malloc_limit_mb="${FUZZ_MALLOC_MB:-256}")

# The compile flags are given on every run so that none linger in the cache.
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEX_FUZZ=ON -DKORVEX_BUILD_DESKTOP=OFF -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="${KORVEX_FUZZ_CXXFLAGS:-}" >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}" --target "${targets[@]}"

# Seeds: every sample log in pieces of whole lines of about 8 KB (small
# inputs run many times faster; the fuzzer grows them up to -max_len), for
# the append target also each piece joined with the next; the hand-made
# seeds as they are. New inputs the fuzzer finds join the same folders.
shopt -s nullglob
make_corpus() {
  local pipeline=$dir/corpus/pipeline_fuzzer append=$dir/corpus/append_fuzzer pieces=$dir/pieces
  rm -rf "$pieces"
  mkdir -p "$pipeline" "$append" "$pieces"
  local log name
  for log in examples/*.log tests/fixtures/*/logs/*.log; do
    name=$(basename "$(dirname "$(dirname "$log")")")-$(basename "$log" .log)
    [[ $log == examples/* ]] && name=example-$(basename "$log" .log)
    split --line-bytes=8000 -d -a 3 --additional-suffix=.log "$log" "$pieces/$name-"
  done
  cp "$pieces"/* fuzz/seeds/*.log "$pipeline"/
  cp fuzz/seeds/*.log "$append"/
  local all=("$pieces"/*) i
  for ((i = 0; i + 1 < ${#all[@]}; i++)); do
    { cat "${all[i]}"; printf '%s' "$separator"; cat "${all[i + 1]}"; } >"$append/pair-$(basename "${all[i]}")"
  done
  rm -rf "$pieces"
}
make_corpus

# Each process makes its scratch folder here; a crashed run leaves its own.
export TMPDIR=$PWD/$dir/tmp
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in "${targets[@]}"; do
  saved=(fuzz/regressions/"$target"/*)
  ((${#saved[@]} == 0)) && continue
  if ! "$dir/$target" "${limits[@]}" "${saved[@]}" >"$dir/$target-regressions.txt" 2>&1; then
    echo "$target: a saved finding in fuzz/regressions/$target still fails:"
    grep -E 'Running:|runtime error|ERROR:|check failed|SUMMARY' "$dir/$target-regressions.txt" | tail -n 6
    status=1
  fi
done
((status == 0)) || exit 1

# Independent workers sharing one corpus folder (each reloads what the others
# add) beat -fork here: a fork job spends most of its short life replaying
# its share of the corpus. Each worker writes fuzz-N.log in the logs folder.
run_target() {
  local target=$1 root=$PWD
  local artifacts=$root/$dir/artifacts/$target logs=$root/$dir/logs/$target
  rm -rf "$artifacts" "$logs" && mkdir -p "$artifacts" "$logs"
  (cd "$logs" && "$root/$dir/$target" "$root/$dir/corpus/$target" -dict="$root/fuzz/korvex.dict" \
    -max_len=65536 -max_total_time="$seconds" "${limits[@]}" \
    -jobs="$jobs" -workers="$jobs" -artifact_prefix="$artifacts/" >main.txt 2>&1)
}

echo "Fuzzing ${targets[*]} for ${seconds}s each, $jobs processes per target"
pids=()
for target in "${targets[@]}"; do
  run_target "$target" & pids+=($!)
done
for i in "${!targets[@]}"; do
  target=${targets[i]}
  result=0
  wait "${pids[i]}" || result=$?
  found=("$dir/artifacts/$target"/*)
  worker_logs=("$dir/logs/$target"/fuzz-*.log)
  runs=$(cat "${worker_logs[@]}" /dev/null | awk '/^Done [0-9]+ runs/ {n += $2} END {print n + 0}')
  if ((result == 0 && ${#found[@]} == 0)); then
    echo "$target: $runs runs, nothing found"
  else
    status=1
    echo "$target: FINDING after $runs runs (exit $result); logs: $dir/logs/$target/"
    cat "${worker_logs[@]}" /dev/null |
      grep -E 'runtime error|ERROR: (Address|Leak|libFuzzer)|check failed|SUMMARY' | head -n 5
    if ((${#found[@]})); then
      echo "  ${#found[@]} input(s) in $dir/artifacts/$target/, first: ${found[0]}"
      echo "  replay: $dir/$target ${found[0]}; shrink: $dir/$target -minimize_crash=1 -runs=100000 ${found[0]}"
      echo "  keep the shrunk input in fuzz/regressions/$target/"
    fi
  fi
done
exit $status
