#!/bin/sh
# Builds the DNS-SD module's reader target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it over its seed corpus for a short while.
# Usage: run_fuzz.sh <clang++> <source root> <work folder> [runs]
set -eu
CXX=$1
SRC=$2
WORK=$3
RUNS=${4:-20000}
HERE=$SRC/tests/scandrv/fuzz
mkdir -p "$WORK"
FLAGS="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$SRC/scandrv/common"
"$CXX" $FLAGS "$HERE/fuzz_mdns_records.cpp" "$SRC/scandrv/common/mdns_api.cpp" "$SRC/scandrv/common/driver_log.cpp" \
  -o "$WORK/fuzz_mdns_records"
for t in mdns_records; do
  # A working copy of the seeds, so the source tree is never written.
  rm -rf "$WORK/corpus_$t"
  mkdir -p "$WORK/corpus_$t"
  cp "$HERE/corpus/$t"/* "$WORK/corpus_$t/"
  "$WORK/fuzz_$t" -runs="$RUNS" -max_len=2048 -seed=1 -print_final_stats=1 \
    -artifact_prefix="$WORK/crash_$t-" "$WORK/corpus_$t"
done
echo "fuzz corpus runs passed"
