#!/usr/bin/env bash
# Builds the programs and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (and the standard library's own bounds checks)
# in build-asan, then runs every test there. Any memory error, leak or
# undefined behaviour fails the test it happens in.
# Usage: scripts/sanitize.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-asan

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_SANITIZE=ON \
  -DKORVEX_BUILD_TESTS=ON -DKORVEX_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS "$@" >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# A memory ceiling or an address-space limit means nothing under ASan, whose
# shadow memory and quarantine multiply the resident size.
memory_ceiling_tests='StayWithinMemory|AddressSpace'
ctest --test-dir "$dir" --output-on-failure --parallel "${JOBS:-$(nproc)}" -E "$memory_ceiling_tests"
