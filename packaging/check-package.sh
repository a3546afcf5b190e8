#!/usr/bin/env bash
# Checks a built Debian package as a user would meet it: what it installs,
# its control fields, its metadata, and the programs run from it, unpacked
# into a scratch folder whose program folder cannot be written to.
# Usage: packaging/check-package.sh PACKAGE.deb
#        packaging/check-package.sh --build BUILD-DIR   (makes the package
#        from that build with cpack first, in a scratch folder)
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
usage="usage: check-package.sh PACKAGE.deb | --build BUILD-DIR"
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

case ${1:?$usage} in
  --build)
    build=$(readlink -f "${2:?$usage}")
    if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
      cat "$scratch/cpack.log" >&2
      exit 1
    fi
    debs=("$scratch"/package/korvex_*.deb)
    [[ -f ${debs[0]} ]] || { echo "check-package.sh: cpack made no korvex_*.deb" >&2; exit 1; }
    deb=${debs[0]}
    ;;
  *) deb=$1 ;;
esac
fixture=tests/fixtures/ctf-crlf
status=0
fail() { echo "$(basename "$deb"): $*"; status=1; }

root=$scratch/root
dpkg-deb -x "$deb" "$root"

# 1. Contents: exactly these files, nothing else.
icon=usr/share/icons/hicolor
expected=(
  usr/bin/korvex usr/bin/korvex-log-analyzer
  usr/share/man/man1/korvex.1.gz usr/share/man/man1/korvex-log-analyzer.1.gz
  usr/share/bash-completion/completions/korvex
  usr/share/zsh/vendor-completions/_korvex
  usr/share/fish/vendor_completions.d/korvex.fish
  usr/share/korvex/korvex-statistics.schema.json
  usr/share/applications/korvex-log-analyzer.desktop
  usr/share/metainfo/org.korvex.loganalyzer.metainfo.xml
  $icon/scalable/apps/korvex-log-analyzer.svg
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("$icon/${size}x$size/apps/korvex-log-analyzer.png"); done
diff_out=$(diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort)) ||
  fail "contents differ from the expected list (< missing, > unexpected):"$'\n'"$diff_out"
for size in "${sizes[@]}"; do
  png=$root/$icon/${size}x$size/apps/korvex-log-analyzer.png
  [[ -f $png ]] && ! file -b "$png" | grep -q "PNG image data, $size x $size," &&
    fail "${png#"$root"/} is not a $size x $size PNG: $(file -b "$png")"
done
for program in korvex korvex-log-analyzer; do
  [[ -x $root/usr/bin/$program ]] || fail "usr/bin/$program is not executable"
  file -b "$root/usr/bin/$program" | grep -q 'stripped$' && ! file -b "$root/usr/bin/$program" | grep -q 'not stripped' ||
    fail "usr/bin/$program is not stripped"
done

# 2. Control fields. The version is the one the program reports and the
#    AppStream release names.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == korvex ]] || fail "Package is '$(field Package)'"
version=$(field Version)
[[ $(basename "$deb") == "korvex_${version}_$(field Architecture).deb" ]] || fail "file name does not follow korvex_VERSION_ARCH.deb"
[[ $(field Depends) == *libqt6widgets6* ]] || fail "Depends does not name the Qt 6 libraries: $(field Depends)"
for name in Maintainer Section Priority Description; do
  [[ -n $(field "$name") ]] || fail "no $name field"
done
[[ -z $(field Homepage) ]] || fail "has a Homepage field"
# Debian's section games is for games, installed in /usr/games.
[[ $(field Section) != games || -d $root/usr/games ]] || fail "Section is games, but nothing is in /usr/games"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.korvex.loganalyzer.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"

# 3. The metadata validates as installed.
tests/packaging/metadata_valid.sh "$root/usr/share/applications/korvex-log-analyzer.desktop" \
  "$root/usr/share/metainfo/org.korvex.loganalyzer.metainfo.xml" \
  "$root"/usr/share/man/man1/*.1.gz || fail "the installed metadata does not validate"

# 4. The programs run from the package as an ordinary user whose program
#    folder is read-only: the side files go to ~/.local/share.
home=$scratch/home work=$scratch/work
mkdir -p "$home" "$work"
cp "$fixture"/logs/game.log "$work/"
chmod -R a-w "$root"
as_user=()
if (($(id -u) == 0)); then
  # Root writes anywhere; an ordinary user does not.
  chown -R 65534:65534 "$home" "$work"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run() {
  "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$@"
}
# The same in the background: the subshell becomes the program, so $! is
# the program itself and killing it leaves nothing behind.
start() {
  exec "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$@"
}
[[ $(run "$root/usr/bin/korvex" --version) == "korvex $version" ]] ||
  fail "korvex --version does not print 'korvex $version'"
if ! printed=$(run "$root/usr/bin/korvex" "$work/game.log" 2>"$scratch/stderr"); then
  fail "korvex failed on $fixture/logs/game.log: $(cat "$scratch/stderr")"
fi
[[ $printed == "$work/game.html" ]] || fail "korvex printed '$printed', not the report's path"
cmp -s "$fixture/expected/logs/game.html" "$work/game.html" || fail "the report differs from $fixture's"
side=$home/.local/share/korvex-log-analyzer
for file in "$fixture"/expected/side/*; do
  cmp -s "$file" "$side/${file##*/}" || fail "side file ${file##*/} missing or different in ~/.local/share/korvex-log-analyzer"
done
leftovers=$(find "$root" -type f -name '*.txt')
[[ -z $leftovers ]] || fail "side files were written next to the program: $leftovers"

# The desktop program starts (its libraries and the Qt platform load) and
# stays up until it is stopped.
start QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/.config" "$root/usr/bin/korvex-log-analyzer" \
  >"$scratch/desktop.log" 2>&1 &
desktop=$!
sleep 1
if kill -0 "$desktop" 2>/dev/null; then
  kill "$desktop"
  wait "$desktop" 2>/dev/null || true
else
  wait "$desktop" && code=0 || code=$?
  fail "korvex-log-analyzer ended by itself (status $code): $(head -n 5 "$scratch/desktop.log")"
fi

((status == 0)) && echo "$(basename "$deb"): contents, control fields, metadata and the installed programs are as expected"
exit $status
