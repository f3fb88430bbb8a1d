#!/bin/sh
# The DNS-SD module's readers under libFuzzer, over their seed corpus.
# Usage: run_fuzz.sh <clang++> <source root> <work folder> [runs]
set -eu
SRC=$2
RUN="sh $SRC/tests/support/fuzz_corpus.sh $1 $3"
RUNS=${4:-20000}
HERE=$SRC/tests/scandrv/fuzz
$RUN mdns_records "$HERE/corpus/mdns_records" 2048 "$RUNS" -I"$SRC/scandrv/common" \
  "$HERE/fuzz_mdns_records.cpp" "$SRC/scandrv/common/mdns_api.cpp" "$SRC/scandrv/common/driver_log.cpp"
echo "fuzz corpus runs passed"
