#!/bin/sh
# Builds one libFuzzer target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it over a working copy of its seed corpus
# (the source tree is never written).
# Usage: fuzz_corpus.sh <clang++> <work folder> <name> <seed folder> <max_len> <runs> <compiler arguments...>
set -eu
CXX=$1
WORK=$2
NAME=$3
SEEDS=$4
MAXLEN=$5
RUNS=$6
shift 6
mkdir -p "$WORK"
"$CXX" -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined "$@" \
  -o "$WORK/fuzz_$NAME"
rm -rf "$WORK/corpus_$NAME"
mkdir -p "$WORK/corpus_$NAME"
cp "$SEEDS"/* "$WORK/corpus_$NAME/"
"$WORK/fuzz_$NAME" -runs="$RUNS" -max_len="$MAXLEN" -seed=1 -print_final_stats=1 \
  -artifact_prefix="$WORK/crash_$NAME-" "$WORK/corpus_$NAME"
