#!/usr/bin/env bash
# Configures and builds one flavour of citeforge into its own directory.
#   scripts/build.sh release   -> build/          (optimised, warnings are errors)
#   scripts/build.sh asan      -> build-asan/     (AddressSanitizer + UndefinedBehaviorSanitizer)
#   scripts/build.sh fuzz      -> build-fuzz/     (libFuzzer targets, clang)
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=$(nproc)
case "$flavour" in
  release)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCITEFORGE_WERROR=ON >/dev/null
    ninja -C build -j"$jobs" ;;
  asan)
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCITEFORGE_WERROR=ON \
      -DCITEFORGE_SANITIZE=ON -DCITEFORGE_BENCH=OFF >/dev/null
    ninja -C build-asan -j"$jobs" ;;
  fuzz)
    # clang 16 implements what libstdc++ 12's <expected> needs but does not
    # advertise it; the macro tells the header so. -O1: the fuzzing run is
    # capped by its number of inputs, so a quicker build matters more.
    CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCITEFORGE_FUZZ=ON -DCITEFORGE_TESTS=OFF -DCITEFORGE_BENCH=OFF -DCITEFORGE_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS="-O1 -D__cpp_concepts=202002L -Wno-macro-redefined -Wno-builtin-macro-redefined" >/dev/null
    ninja -C build-fuzz -j"$jobs" ;;
  *)
    echo "unknown build flavour: $flavour (release, asan or fuzz)" >&2
    exit 2 ;;
esac
