#!/usr/bin/env bash
# Installs every Debian package citeforge needs to build, test and benchmark.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-16 libclang-rt-16-dev
  libcli11-dev libtomlplusplus-dev nlohmann-json3-dev libpugixml-dev libre2-dev
  libicu-dev libcurl4 libcurl4-openssl-dev libssl-dev libfmt-dev libncurses-dev
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine libcpp-httplib-dev
  librust-blake3-dev time libvalijson-dev pandoc python3
  libdtl-dev tmux
  # the shells and roff formatter that read the generated completions and manual page
  zsh fish groff-base
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
