#!/usr/bin/env bash
# Runs the test programs that use the private cupsd from a copy of the tree
# inside a folder only its owner may enter (as a clone in a `mktemp -d` folder
# or in root's home is), with TMPDIR in there too. cupsd runs its children as
# lp, so this shows that the fixture hands them nothing from such a folder.
#   run-in-closed-folder.sh SOURCE_DIR BIN_DIR [--env=NAME=VALUE ...] PROGRAM...
# Each --env applies to the program that follows it.
# Exits 77 (skipped) where the private cupsd cannot run; a skipped test inside
# a program counts as a failure here.
set -euo pipefail
src=$1 bin=$2
shift 2
if [ "$(id -u)" != 0 ] || [ ! -x /usr/sbin/cupsd ]; then
  echo "the private cupsd needs root and cupsd"
  exit 77
fi

closed=$(mktemp -d "${TMPDIR:-/tmp}/pelk-closed-XXXXXX")
trap 'rm -rf "$closed"' EXIT
chmod 0700 "$closed"
mkdir -p "$closed/src" "$closed/build/tests" "$closed/tmp"
chmod 0700 "$closed/tmp"
# The source tree without its history and build folders, and the built programs.
for entry in "$src"/* "$src"/.[!.]*; do
  [ -e "$entry" ] || continue
  [ "$(basename "$entry")" = .git ] && continue
  [ -f "$entry/CMakeCache.txt" ] && continue
  cp -a "$entry" "$closed/src/"
done
cp -a "$bin" "$closed/build/bin"
# Helper programs the tests start from beside themselves (probes, QML test hosts).
for helper in "$(dirname "$bin")"/tests/*; do
  [ -f "$helper" ] && [ -x "$helper" ] || continue
  case $(basename "$helper") in test_*) ;; *) cp "$helper" "$closed/build/tests/" ;; esac
done
if runuser -u lp -- test -x "$closed"; then
  echo "lp can enter $closed: this run would show nothing"
  exit 1
fi

failed=0
env_next=()
for program in "$@"; do
  case $program in
    --env=*) env_next+=("${program#--env=}"); continue ;;
  esac
  env_args=("${env_next[@]}")
  env_next=()
  name=$(basename "$program")
  cp "$program" "$closed/build/tests/$name"
  log=$closed/$name.log
  if (cd "$closed/build/tests" &&
      PELK_TEST_SOURCE_DIR=$closed/src PELK_TEST_BIN_DIR=$closed/build/bin TMPDIR=$closed/tmp \
        env "${env_args[@]}" timeout --kill-after=10 300 "./$name") >"$log" 2>&1; then
    if grep -q '^\[  SKIPPED \]' "$log"; then
      echo "$name: tests were skipped"
      cat "$log"
      failed=1
    else
      echo "$name: passed ($(grep -c '^\[       OK \]' "$log") tests)"
    fi
  else
    echo "$name: failed"
    cat "$log"
    failed=1
  fi
done
exit $failed
