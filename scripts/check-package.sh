#!/usr/bin/env bash
# Checks what `cmake --install` and `cpack -G DEB` deliver from a configured
# and built tree (default build/): the program, the manual page and the bash,
# zsh and fish completions, and a Debian package holding them under /usr.
# Not part of the test run: building the package takes a while.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/citeforge share/man/man1/citeforge.1 \
            share/bash-completion/completions/citeforge \
            share/fish/vendor_completions.d/citeforge.fish; do
  [ -f "$work/prefix/$file" ] || { echo "missing after install: $file" >&2; exit 1; }
done
ls "$work"/prefix/share/zsh/*/_citeforge >/dev/null
"$work/prefix/bin/citeforge" --version
MANPATH="$work/prefix/share/man" man -P cat citeforge 2>/dev/null | grep -q -- '--output-format'

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/citeforge_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/citeforge ./usr/share/man/man1/citeforge.1 \
            ./usr/share/bash-completion/completions/citeforge \
            ./usr/share/fish/vendor_completions.d/citeforge.fish; do
  grep -q " $file\$" <<<"$contents" || { echo "missing in package: $file" >&2; exit 1; }
done
grep -q '/_citeforge$' <<<"$contents" || { echo "missing in package: the zsh completion" >&2; exit 1; }
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
dpkg-deb -x "$deb" "$work/unpacked"
"$work/unpacked/usr/bin/citeforge" --version
echo "ok: $(basename "$deb")"
