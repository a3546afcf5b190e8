#!/usr/bin/env bash
# Builds everything and runs every test, then builds the Debian package and
# checks it (packaging/check-package.sh). On CI (CI=true) or with --full it
# then runs the test suite again under the sanitizers (scripts/sanitize.sh)
# and fuzzes the analysis for a minute (scripts/fuzz.sh 60).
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

# Builds the package afresh and checks what it installs and that the
# programs run from it.
package() {
  local dir=${BUILD_DIR:-build}
  rm -f "$dir"/korvex_*.deb
  if ! cmake --build "$dir" --target package >"$dir/package.log" 2>&1; then
    cat "$dir/package.log" >&2
    return 1
  fi
  packaging/check-package.sh "$dir"/korvex_*.deb
}

scripts/deps.sh
scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
stage "Debian package" package
if $full; then
  stage "sanitizer build and tests (build-asan)" scripts/sanitize.sh
  stage "fuzzing (build-fuzz)" scripts/fuzz.sh 60
fi
