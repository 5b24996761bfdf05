#!/usr/bin/env bash
# unload_cycles.sh HOST MODULE CYCLES: a host that scans in its own process loads and unloads the
# plug-in binary MODULE CYCLES times under valgrind, and nothing is definitely lost: whatever one
# load and unload kept would add up to CYCLES times its size.
set -uo pipefail
host=$1 module=$2 cycles=$3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99 \
  "$host" "$module" "$cycles" >"$log" 2>&1
status=$?
grep -E 'loads and unloads|definitely lost|no leaks are possible|ERROR SUMMARY|FAILED' "$log"
if [ "$status" -ne 0 ]; then
  echo "FAILED: exit status $status"
  cat "$log"
  exit 1
fi
