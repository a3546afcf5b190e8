#!/usr/bin/env bash
# Every option that `korvex --help` lists is documented in korvex(1) and
# offered by the bash, zsh and fish completions; and none of them names an
# option the program lacks. Whoever adds, renames or removes an option must
# update all four.
# Usage: options_documented.sh KORVEX MAN-PAGE COMPLETIONS-DIR
set -euo pipefail
korvex=$1 man_page=$2 completions=$3
here=$(dirname "$(readlink -f "$0")")
export LC_ALL=C.UTF-8
status=0

# The option words of lines such as "  -o,--output-dir DIR   ..." under Options:.
"$korvex" --help >/dev/null
help_options=$("$korvex" --help | sed -n '/^Options:/,$p' |
  sed -n 's/^  *\(-[^ ]*\).*/\1/p' | tr ',' '\n' | sort -u)
[[ -n $help_options ]] || { echo "no options found in korvex --help" >&2; exit 1; }

# NAME (a source) must name every option of the program.
names_all() {
  local missing
  missing=$(comm -23 <(echo "$help_options") <(echo "$2" | sort -u))
  [[ -z $missing ]] && return
  echo "$1 lacks option(s) that korvex --help lists:" $missing
  status=1
}

# NAME must name no option that the program lacks.
names_only_real() {
  local extra
  extra=$(comm -13 <(echo "$help_options") <(echo "$2" | sed '/^$/d' | sort -u))
  [[ -z $extra ]] && return
  echo "$1 names option(s) that korvex --help does not list:" $extra
  status=1
}

# The manual page as a reader sees it: the options are the tags of the
# OPTIONS section ("       -o, --output-dir DIR"), and any option the text
# mentions elsewhere must exist too.
page=$(MANWIDTH=200 man --nj --nh -l "$man_page" 2>/dev/null | col -b)
tags=$(echo "$page" | sed -n '/^OPTIONS$/,/^[A-Z]/p' | sed -n 's/^       \(-.*\)/\1/p' |
  awk '{for (i = 1; i <= NF; i++) {w = $i; sub(/,$/, "", w); if (w !~ /^-/) break; print w}}')
mentioned=$(echo "$page" | grep -o -E '(^|[][ (|,])--?[[:alpha:]][[:alnum:]-]*' | sed 's/^[^-]*//')
names_all "korvex(1), OPTIONS" "$tags"
names_only_real "korvex(1)" "$(printf '%s\n%s\n' "$tags" "$mentioned")"

# What each shell offers after "korvex -", and every long option its file names.
declare -A files=([bash]=korvex.bash [zsh]=_korvex [fish]=korvex.fish)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for shell in bash zsh fish; do
  file=$completions/${files[$shell]}
  offered=$(cd "$scratch" && "$here/complete.sh" "$shell" "$file" 'korvex -')
  names_all "the $shell completion" "$offered"
  names_only_real "the $shell completion" \
    "$(printf '%s\n%s\n' "$offered" "$(grep -o -E -- '--[[:alpha:]][[:alnum:]-]*' "$file")")"
done

((status == 0)) && echo "korvex --help, korvex(1) and the three completions name the same options"
exit $status
