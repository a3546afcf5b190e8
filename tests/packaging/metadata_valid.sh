#!/usr/bin/env bash
# The installed metadata passes the desktop's own validators without a
# single remark: the desktop entry (desktop-file-validate), the AppStream
# metadata (appstreamcli, offline, pedantic hints included) and the manual
# pages (man --warnings, every groff warning on).
# Usage: metadata_valid.sh DESKTOP-FILE METAINFO MAN-PAGE...
set -uo pipefail
desktop=$1 metainfo=$2
shift 2
export LC_ALL=C.UTF-8
status=0

for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/deps.sh" >&2; exit 1; }
done

# Runs a validator; any output or a failure counts against the file.
check() {
  local what=$1 out
  shift
  if ! out=$("$@" 2>&1) || [[ -n $out ]]; then
    echo "$what:"
    echo "$out" | sed 's/^/  /'
    status=1
  fi
}

check "$desktop" desktop-file-validate "$desktop"
# appstreamcli always prints a verdict; only its remarks count.
check "$metainfo" bash -c 'appstreamcli validate --no-net --pedantic "$1" | grep -v -e "^✔ Validation was successful" -e "^$"; exit "${PIPESTATUS[0]}"' _ "$metainfo"
for page in "$@"; do
  check "$page" bash -c 'MANWIDTH=80 man --warnings=all -l "$1" 2>&1 >/dev/null' _ "$page"
done
((status == 0)) && echo "the desktop entry, the AppStream metadata and $# manual page(s) validate cleanly"
exit $status
