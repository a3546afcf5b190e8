# zsh -f zsh_complete.zsh COMPLETION-FILE LINE
# Prints what zsh's completion system offers for LINE, one match a line: an
# interactive zsh in a pseudo-terminal gets LINE and a Tab, and reports every
# match its completion functions add.
zmodload zsh/zpty || exit 2
local file=$1 line=$2 seen=''
local dir=${TMPDIR:-/tmp}/korvex-zsh-complete.$$
mkdir -p $dir/functions && cp -- $file $dir/functions/ || exit 2
trap 'rm -rf -- $dir; zpty -d shell 2>/dev/null' EXIT

# Reads what the shell prints until MARKER has come.
await() {
  local marker=$1 out deadline=$(( SECONDS + 20 ))
  while [[ $seen != *$marker* ]]; do
    (( SECONDS < deadline )) || { print -u2 "zsh_complete.zsh: no $marker from zsh"; exit 1 }
    if zpty -r -t shell out 2>/dev/null; then seen+=$out; else sleep 0.02; fi
  done
}

zpty shell zsh -f -i
# The completion system's own functions only: compinit reads every folder
# on fpath, and the rest would only slow it down.
zpty -w shell "PROMPT='' RPROMPT='' PS2=''"
zpty -w shell "fpath=($dir/functions \${(M)fpath:#*/Completion(|/Base|/Unix|/Zsh)})"
zpty -w shell "autoload -Uz compinit && compinit -u -d $dir/zcompdump"
# Every match that a completion function adds is printed, then added as usual.
zpty -w shell 'compadd() {
  local -a found
  builtin compadd -O found "$@"
  (( ${#found} )) && print -r -l -- "<""match>"${^found} >/dev/tty
  builtin compadd "$@"
}'
zpty -w shell 'report-done() { print -r -- "<""done>" >/dev/tty }; zle -N report-done'
zpty -w shell "zstyle ':completion:*' menu no; bindkey '^I' complete-word '^Y' report-done"
zpty -w shell "cd -- ${(q)PWD} && print -r -- '<''ready>'"
await '<ready>'
seen=''
zpty -n -w shell "$line"$'\t\C-y'
await '<done>'
print -r -- $seen | tr -d '\r' | sed -n 's/^.*<match>//p'
