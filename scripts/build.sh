#!/usr/bin/env bash
# Configures and builds one flavour of citeforge into its own directory.
#   scripts/build.sh release   -> build/          (optimised, warnings are errors)
#   scripts/build.sh asan      -> build-asan/     (AddressSanitizer + UndefinedBehaviorSanitizer,
#                                                  clang: the tests and the libFuzzer targets)
#   scripts/build.sh tsan      -> build-tsan/     (ThreadSanitizer, clang: the tests of the
#                                                  threaded code, build-tsan/citeforge_thread_tests)
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=$(nproc)
case "$flavour" in
  release)
    # CITEFORGE_BENCH=OFF leaves out the benchmarks, CITEFORGE_TESTS=OFF the
    # tests (the test run builds and runs them in the sanitizer build).
    # Compiled in batches (a unity build): each header is parsed once per
    # batch, which halves the build time; the program is no slower for it.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCITEFORGE_WERROR=ON \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 \
      -DCITEFORGE_BENCH="${CITEFORGE_BENCH:-ON}" -DCITEFORGE_TESTS="${CITEFORGE_TESTS:-ON}" >/dev/null
    ninja -C build -j"$jobs" ;;
  asan)
    # One clang build serves the sanitizer tests and the fuzz targets: the
    # coverage instrumentation the fuzzer needs does not disturb the tests.
    # clang 16 implements what libstdc++ 12's <expected> needs but does not
    # advertise it; the macro tells the header so. -O1 keeps the sanitized
    # tests and the fuzzing run quick.
    # A directory configured with another compiler cannot switch; start afresh.
    if [ -f build-asan/CMakeCache.txt ] &&
      ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build-asan/CMakeCache.txt; then
      rm -rf build-asan
    fi
    # Compile time is most of CI's time: the sources are compiled in batches
    # (a unity build: each header is parsed once per batch, not per file),
    # the tests at -O0, and only line tables are kept for the stack traces.
    CC=clang-16 CXX=clang++-16 cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCITEFORGE_WERROR=ON -DCITEFORGE_SANITIZE=ON -DCITEFORGE_FUZZ=ON -DCITEFORGE_BENCH=OFF \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DCITEFORGE_TEST_OPT=-O0 \
      -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
      -DCMAKE_CXX_FLAGS="-O1 -D__cpp_concepts=202002L -Wno-macro-redefined -Wno-builtin-macro-redefined" >/dev/null
    ninja -C build-asan -j"$jobs" ;;
  tsan)
    # The online code runs many requests on threads at once; ThreadSanitizer
    # checks the client, the cache, the autosync engine and the online checks
    # for data races. Only the tests of that code are built, at -O0: they
    # wait on the network, not on the processor, and it halves the build.
    if [ -f build-tsan/CMakeCache.txt ] &&
      ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build-tsan/CMakeCache.txt; then
      rm -rf build-tsan
    fi
    CC=clang-16 CXX=clang++-16 cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCITEFORGE_WERROR=ON -DCITEFORGE_STATIC=OFF -DCITEFORGE_BENCH=OFF \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DCITEFORGE_TEST_OPT=-O0 \
      -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
      -DCMAKE_CXX_FLAGS="-O0 -fsanitize=thread -D__cpp_concepts=202002L -Wno-macro-redefined -Wno-builtin-macro-redefined" \
      -DCMAKE_C_FLAGS="-O0 -fsanitize=thread" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
    ninja -C build-tsan -j"$jobs" citeforge_thread_tests ;;
  *)
    echo "unknown build flavour: $flavour (release, asan or tsan)" >&2
    exit 2 ;;
esac
