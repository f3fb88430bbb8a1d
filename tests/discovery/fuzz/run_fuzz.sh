#!/bin/sh
# The SNMP and mDNS reply readers under libFuzzer, each over its seed corpus.
# Usage: run_fuzz.sh <clang++> <source root> <work folder> [runs]
set -eu
SRC=$2
RUN="sh $SRC/tests/support/fuzz_corpus.sh $1 $3"
RUNS=${4:-20000}
HERE=$SRC/tests/discovery/fuzz
INC="-I$SRC/pelk -I$SRC/tests/discovery/common"
$RUN snmpv1 "$HERE/corpus/snmpv1" 1500 "$RUNS" $INC "$HERE/fuzz_snmpv1.cpp" "$SRC/pelk/discovery/snmpv1.cpp"
$RUN snmpv3_discover "$HERE/corpus/snmpv3_discover" 1500 "$RUNS" $INC "$HERE/fuzz_snmpv3_discover.cpp" \
  "$SRC/pelk/discovery/snmpv3_codec.cpp" -lcrypto
$RUN snmpv3_get "$HERE/corpus/snmpv3_get" 1500 "$RUNS" $INC "$HERE/fuzz_snmpv3_get.cpp" \
  "$SRC/pelk/discovery/snmpv3_codec.cpp" -lcrypto
$RUN mdns_walk "$HERE/corpus/mdns_walk" 1500 "$RUNS" $INC "$HERE/fuzz_mdns_walk.cpp" "$SRC/pelk/discovery/mdns_wire.cpp"
echo "fuzz corpus runs passed"
