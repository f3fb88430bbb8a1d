#!/bin/sh
# The "STS:" decoder under libFuzzer, over its seed corpus.
# Usage: run_fuzz.sh <clang++> <source root> <work folder> [runs]
set -eu
SRC=$2
RUN="sh $SRC/tests/support/fuzz_corpus.sh $1 $3"
RUNS=${4:-20000}
HERE=$SRC/tests/status/fuzz
$RUN sts "$HERE/corpus" 2048 "$RUNS" -I"$SRC/pelk" "$HERE/fuzz_sts.cpp" "$SRC/pelk/status/stsrecord.cpp"
echo "fuzz corpus runs passed"
