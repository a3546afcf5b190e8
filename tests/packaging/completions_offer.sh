#!/usr/bin/env bash
# The bash, zsh and fish completions offer what belongs where: logs (*.log,
# *.log.gz) and folders for the LOG arguments, only folders after the options
# that take a folder, reports (*.html) after --report and JSON files after
# --json, in the form "--option VALUE" and "--option=VALUE".
# Usage: completions_offer.sh COMPLETIONS-DIR
set -euo pipefail
completions=$1
here=$(dirname "$(readlink -f "$0")")
export LC_ALL=C.UTF-8
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p maps/old reports
touch game.log cup.log.gz notes.txt game.html logs.log.txt stats.json maps/old/a.log

declare -A files=([bash]=korvex.bash [zsh]=_korvex [fish]=korvex.fish)
# line|what must be offered, space-separated; folders without their "/".
cases=(
  'korvex |cup.log.gz game.log maps reports'
  'korvex game.log |cup.log.gz game.log maps reports'
  'korvex -q g|game.log'
  'korvex -o |maps reports'
  'korvex --output-dir |maps reports'
  'korvex --output-dir=|maps reports'
  'korvex --side-dir r|reports'
  'korvex --side-dir=|maps reports'
  'korvex --csv |maps reports'
  'korvex --report |game.html maps reports'
  'korvex --json=|maps reports stats.json'
  'korvex --ver|--version'
)
status=0
for shell in bash zsh fish; do
  for case in "${cases[@]}"; do
    line=${case%%|*} want=${case#*|}
    # Shells differ in how they show a folder or a value after "=".
    got=$("$here/complete.sh" "$shell" "$completions/${files[$shell]}" "$line" |
      sed -e 's/^--[a-z-]*=//' -e 's|/$||' | sort -u | paste -sd' ')
    if [[ $got != "$want" ]]; then
      echo "$shell, '$line': offered '$got', expected '$want'"
      status=1
    fi
  done
done
((status == 0)) && echo "all ${#cases[@]} cases offer the same in bash, zsh and fish"
exit $status
