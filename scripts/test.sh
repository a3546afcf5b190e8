#!/usr/bin/env bash
# Builds everything and runs every test (the check of the Debian package
# among them). On CI (CI=true) or with --full it then runs the test suite
# again under the sanitizers (scripts/sanitize.sh), the core tests under
# ThreadSanitizer with small inputs cut into pieces (scripts/tsan.sh), and
# fuzzes the analysis for a minute (scripts/fuzz.sh 60).
# Usage: scripts/test.sh [--full]
set -euo pipefail
cd "$(dirname "$0")/.."
full=false
[[ ${CI:-} == true || ${1:-} == --full ]] && full=true

stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name passed in $((SECONDS - start))s"
}

scripts/deps.sh
scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
if $full; then
  stage "sanitizer build and tests (build-asan)" scripts/sanitize.sh
  stage "thread sanitizer build and core tests (build-tsan)" scripts/tsan.sh
  stage "fuzzing (build-fuzz)" scripts/fuzz.sh 60
fi
