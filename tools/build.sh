#!/usr/bin/env bash
# One entry point for people and CI:
#   tools/build.sh run       install what is missing, build, start pelk
#   tools/build.sh test      install what is missing, build, run every test
#   tools/build.sh sanitize  build into $BUILD_DIR-san under AddressSanitizer and
#                            UndefinedBehaviorSanitizer, run every test not labelled nosan
#   tools/build.sh bench     build and run the benchmarks
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
jobs=${JOBS:-$(nproc)}
mode=${1:-test}

bash "$here/tools/setup-deps.sh"
if [ "$mode" = sanitize ]; then
  build=$build-san
  # Debug keeps the assertions; the sanitizer flags add -O1 so the pass stays quick.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELK_SANITIZE=ON >/dev/null
else
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
fi
cmake --build "$build" -j "$jobs"

case "$mode" in
  run)
    exec "$build/bin/pelk" "${@:2}" ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 ;;
  sanitize)
    # The programs carry the same defaults (tools/sanitize/defaults.c.in) for children
    # that do not inherit this environment; here they are spelt out for people reading logs.
    supp=$here/tools/sanitize/lsan.supp
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # Mesa's GL driver hangs under AddressSanitizer: windows under Xvfb draw with Qt
    # Quick's software renderer in this pass.
    export QT_QUICK_BACKEND=software PELK_TEST_WINDOW_BACKEND=software
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -LE '^nosan$' ;;
  bench)
    for b in "$build"/bench/*; do if [ -f "$b" ] && [ -x "$b" ]; then "$b"; fi; done ;;
  *)
    echo "usage: $0 run|test|sanitize|bench" >&2; exit 2 ;;
esac
