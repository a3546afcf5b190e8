#!/usr/bin/env bash
# What a shell's completion for korvex offers, one candidate a line, as a
# user pressing Tab at the end of LINE in the current folder would see it.
# Usage: complete.sh bash|zsh|fish COMPLETION-FILE LINE
set -euo pipefail
shell=$1 file=$2 line=$3
here=$(dirname "$(readlink -f "$0")")

case $shell in
  bash)
    # bash-completion's helpers, then the function, called as readline would.
    bash --norc --noprofile -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"
      line=$2
      read -ra COMP_WORDS <<<"$line"
      [[ $line == *" " ]] && COMP_WORDS+=("")
      COMP_LINE=$line COMP_POINT=${#line} COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _korvex korvex "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}"
    ' complete "$file" "$line" | sort -u
    ;;
  fish)
    fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$file" "$line" | cut -f1 | sort -u
    ;;
  zsh)
    zsh -f "$here/zsh_complete.zsh" "$file" "$line" | sort -u
    ;;
  *)
    echo "complete.sh: unknown shell $shell" >&2
    exit 2
    ;;
esac
