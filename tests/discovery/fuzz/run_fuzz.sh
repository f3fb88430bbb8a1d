#!/bin/sh
# Builds the SNMP and mDNS reply readers' libFuzzer targets with clang under
# AddressSanitizer and runs each over its seed corpus for a short while.
# Usage: run_fuzz.sh <clang++> <source root> <work folder> [runs]
set -eu
CXX=$1
SRC=$2
WORK=$3
RUNS=${4:-20000}
HERE=$SRC/tests/discovery/fuzz
mkdir -p "$WORK"
FLAGS="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$SRC/pelk -I$SRC/tests/discovery/common"
"$CXX" $FLAGS "$HERE/fuzz_snmpv1.cpp" "$SRC/pelk/discovery/snmpv1.cpp" -o "$WORK/fuzz_snmpv1"
"$CXX" $FLAGS "$HERE/fuzz_snmpv3_discover.cpp" "$SRC/pelk/discovery/snmpv3_codec.cpp" -lcrypto -o "$WORK/fuzz_snmpv3_discover"
"$CXX" $FLAGS "$HERE/fuzz_snmpv3_get.cpp" "$SRC/pelk/discovery/snmpv3_codec.cpp" -lcrypto -o "$WORK/fuzz_snmpv3_get"
"$CXX" $FLAGS "$HERE/fuzz_mdns_walk.cpp" "$SRC/pelk/discovery/mdns_wire.cpp" -o "$WORK/fuzz_mdns_walk"
for t in snmpv1 snmpv3_discover snmpv3_get mdns_walk; do
  # A working copy of the seeds, so the source tree is never written.
  rm -rf "$WORK/corpus_$t"
  mkdir -p "$WORK/corpus_$t"
  cp "$HERE/corpus/$t"/* "$WORK/corpus_$t/"
  "$WORK/fuzz_$t" -runs="$RUNS" -max_len=1500 -seed=1 -print_final_stats=1 \
    -artifact_prefix="$WORK/crash_$t-" "$WORK/corpus_$t"
done
echo "fuzz corpus runs passed"
