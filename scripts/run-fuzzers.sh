#!/usr/bin/env bash
# run-fuzzers.sh BUILD_DIR SECONDS: runs every fuzz_* program in BUILD_DIR/fuzz for SECONDS each,
# starting from its committed seed corpus (fuzz/corpus/<name>/). New inputs go to a scratch copy,
# so the committed corpus only changes by hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 seconds=$2
passed=0 failed=0
for fuzzer in "$build"/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  echo "fuzzing $name for ${seconds}s"
  if "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$build/fuzz/$name-" \
      "$work" >"$build/fuzz/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    tail -n 40 "$build/fuzz/$name.log"
  fi
  rm -rf "$work"
done
echo "fuzzers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
