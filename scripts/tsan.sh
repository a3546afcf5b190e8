#!/usr/bin/env bash
# Builds the command-line program and the core test suite with
# ThreadSanitizer in build-tsan, with the minimum piece sizes divided so that
# even the tests' small logs are worked on in pieces on several threads, and
# runs every core test there. Any data race fails the test it happens in.
# (The desktop tests are left out: Qt itself is not built for the sanitizer.)
# Usage: scripts/tsan.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TSAN=ON \
  -DKORVEX_PIECE_MINIMUM_DIVISOR=16384 -DKORVEX_BUILD_TESTS=ON -DKORVEX_BUILD_DESKTOP=OFF \
  -DKORVEX_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# A memory ceiling or a small address-space limit means nothing under the
# sanitizer, whose shadow memory multiplies the resident size. One test of
# the single-threaded literal reference alone would take minutes under it
# and exercise no thread.
left_out='StayWithinMemory|AddressSpace|LargeLogsWithManyPlayers'
ctest --test-dir "$dir" --output-on-failure --parallel "${JOBS:-$(nproc)}" -E "$left_out"
