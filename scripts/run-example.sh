#!/usr/bin/env bash
# Builds the programs and analyses the bundled example log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
mkdir -p build/example
cp examples/ctf-example.log build/example/
echo "Report written to:"
build/korvex --quiet --side-dir build/example build/example/ctf-example.log && ls build/example/ctf-example.html
echo "Side files (logoutput.txt, ignored.txt, chat.txt, unknown.txt) are in build/example/"
