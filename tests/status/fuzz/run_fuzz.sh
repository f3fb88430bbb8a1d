#!/bin/sh
# Builds the "STS:" decoder's libFuzzer target with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer and runs it over its seed corpus for a while.
# Usage: run_fuzz.sh <clang++> <source root> <work folder> [runs]
set -eu
CXX=$1
SRC=$2
WORK=$3
RUNS=${4:-20000}
HERE=$SRC/tests/status/fuzz
mkdir -p "$WORK"
FLAGS="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$SRC/pelk"
"$CXX" $FLAGS "$HERE/fuzz_sts.cpp" "$SRC/pelk/status/stsrecord.cpp" -o "$WORK/fuzz_sts"
# A working copy of the seeds, so the source tree is never written.
rm -rf "$WORK/corpus_sts"
mkdir -p "$WORK/corpus_sts"
cp "$HERE/corpus"/* "$WORK/corpus_sts/"
"$WORK/fuzz_sts" -runs="$RUNS" -max_len=2048 -seed=1 -print_final_stats=1 \
  -artifact_prefix="$WORK/crash_sts-" "$WORK/corpus_sts"
echo "fuzz corpus runs passed"
