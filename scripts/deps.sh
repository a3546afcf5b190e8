#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libcli11-dev
          nlohmann-json3-dev zlib1g-dev python3-jsonschema
          libbenchmark-dev qt6-base-dev fonts-liberation clang libclang-rt-14-dev time
          # The desktop program embeds its icon in the sizes rsvg-convert
          # draws. The Debian package and its checks: dpkg-shlibdeps, the
          # metadata validators, the shells whose completions ship.
          dpkg-dev file librsvg2-bin desktop-file-utils appstream man-db
          bash-completion zsh fish "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]}; run as root or install them: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
