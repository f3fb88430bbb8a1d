#!/usr/bin/env bash
# One entry point for people and CI:
#   tools/build.sh run    install what is missing, build, start pelk
#   tools/build.sh test   install what is missing, build, run every test
#   tools/build.sh bench  build and run the benchmarks
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
jobs=${JOBS:-$(nproc)}

bash "$here/tools/setup-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j "$jobs"

case "${1:-test}" in
  run)
    exec "$build/bin/pelk" "${@:2}" ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 ;;
  bench)
    for b in "$build"/bench/*; do if [ -f "$b" ] && [ -x "$b" ]; then "$b"; fi; done ;;
  *)
    echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac
